// Feeds arbitrary bytes to what the scanner reads from hosts and from its own
// store: a web page's title, a service banner, the kernel's ARP table and the
// stored last-scan record.
#include "core/tools/network_scanner/arp_table.h"
#include "core/tools/network_scanner/host_enrichment_probes.h"
#include "core/tools/network_scanner/http_metadata_parser.h"
#include "core/tools/network_scanner/scanner_session_store.h"

#include <QDateTime>
#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo::scanner;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    HttpMetadataParser::parseTitle(text);
    HostEnrichmentProbes::firstBannerLine(bytes);
    ArpTable::macFromTable(text, QStringLiteral("10.0.0.1"));
    ArpTable::macFromTable(text, text.section(QLatin1Char(' '), 0, 0));
    ScannerSessionStore::decode(text, QDateTime::fromSecsSinceEpoch(0));
    return 0;
}
