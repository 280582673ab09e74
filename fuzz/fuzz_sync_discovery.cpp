// Feeds arbitrary datagrams to both ends of sync discovery: the responder's
// test for a request and the scanner's reading of a reply.
#include "core/sync/sync_payload.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    kelzo::sync::isDiscoveryRequest(datagram);
    if (const auto recipient = kelzo::sync::parseDiscoveryReply(datagram))
        kelzo::sync::parseDiscoveryReply(kelzo::sync::discoveryReplyDatagram(recipient->host, recipient->port));
    return 0;
}
