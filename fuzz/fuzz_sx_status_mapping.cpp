// How the compact matrices map a status reply into what they show and store:
// for each family, the record its binary status reply reads as goes through
// the family's settings, port map, presets and names, and is stored as the
// record keeps it and opened again by the family's device object. The bytes
// are also taken as a stored state of their own. A reply or stored state that
// does not read leaves the defaults; nothing crashes.
#include "core/data/device_item.h"
#include "core/devices/kv633/device.h"
#include "core/devices/kv633/parser.h"
#include "core/devices/kv645/device.h"
#include "core/devices/kv645/parser.h"
#include "core/devices/kv676/device.h"
#include "core/devices/kv676/parser.h"
#include "core/devices/kv722/defaults.h"
#include "core/devices/kv722/device.h"
#include "core/devices/kv742/device.h"
#include "core/devices/kv742/parser.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"
#include "core/devices/kinds/status_matrix/status_record_json.h"
#include "platform/kelzo_exception.h"
#include "support/fuzz_services.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace kelzo;
using sxmatrix::SxFamily;
using sxmatrix::SxStatusRecord;

void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

DeviceItem recordOf(const char *kvId, const QString &saved)
{
    const Json map = {{"id", 7},           {"tag", "Matrix"},   {"ipaddr", "10.0.0.2"},  {"username", "admin"},
                      {"password", "admin"}, {"modelid", 0},      {"kvId", kvId},          {"kvIdAlt", ""},
                      {"displayName", "Matrix"}, {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", saved},
                      {"data", "{}"},      {"layoutData", ""},  {"listorder", 0}};
    return DeviceItem::fromMap(map);
}

// The family's device object opens a record that holds `saved`.
template <typename D>
void open(const char *kvId, const QString &saved)
{
    D device(fuzz::FuzzServices::instance());
    try {
        device.item = recordOf(kvId, saved);
        device.init();
    } catch (const KelzoException &) {
        // A stored state that does not hold together is refused.
    }
}

// What the family makes of a record a reply read, and the record stored.
QString mapped(SxFamily family, const SxStatusRecord &record)
{
    switch (family) {
    case SxFamily::kv633: {
        kv633::settingsOf(record);
        kv633::portsOf(record, kv633::defaultEdidSlots());
        kv633::presetsOf(record, Json::object());
        for (const char *key : {"inputs", "outputs", "presets"})
            kv633::statusNames(record, QString::fromLatin1(key), QStringLiteral("Port"));
        return QString::fromStdString(Json{{"binary", kv633::statusToJson(record)}}.dump());
    }
    case SxFamily::kv645:
        kv645::portsOf(record);
        kv645::presetsOf(record, Json::object());
        return QString::fromStdString(kv645::settingsOf(record).dump());
    case SxFamily::kv676:
    case SxFamily::kv684: {
        const SxStatusRecord taken = kv676::takenStatus(record);
        kv676::portsOf(taken);
        kv676::presetsOf(taken, kv676::storedPresets(QString()));
        kv676::statusNames(taken, QStringLiteral("inputs"), QStringLiteral("Input"), kv676::kPorts);
        return QString::fromStdString(sxmatrix::statusRecordToJson(taken).dump());
    }
    case SxFamily::kv722: {
        const Json settings = kv722::settingsOf(record);
        kv722::statusOf(settings);
        return QString::fromStdString(settings.dump());
    }
    case SxFamily::kv742: {
        const kv742::Status status = kv742::statusOf(record, kv742::defaultStatus());
        kv742::portsOf(status);
        kv742::presetsOf(status, Json::object());
        const Json settings = kv742::settingsOf(status, kv742::CliTransport::http);
        // Stored and read back, the status is the same.
        const std::optional<kv742::Status> back = kv742::statusFromSettings(settings);
        if (!back || !(*back == status))
            std::abort();
        return QString::fromStdString(settings.dump());
    }
    }
    return QString();
}

void openAll(SxFamily family, const char *kvId, const QString &saved)
{
    switch (family) {
    case SxFamily::kv633:
        open<kv633::Device>(kvId, saved);
        break;
    case SxFamily::kv645:
        open<kv645::Device>(kvId, saved);
        break;
    case SxFamily::kv676:
    case SxFamily::kv684:
        open<kv676::Device>(kvId, saved);
        break;
    case SxFamily::kv722:
        open<kv722::Device>(kvId, saved);
        break;
    case SxFamily::kv742:
        open<kv742::Device>(kvId, saved);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Text that reads as JSON is a stored state too.
    const bool stored = !bytes.isEmpty() && (bytes.front() == '{' || bytes.front() == '[');
    for (const sxmatrix::SxDialect &dialect : sxmatrix::allDialects()) {
        const sxmatrix::SxParseResult result = sxmatrix::parseStatus(dialect, bytes);
        if (result.record)
            openAll(dialect.family, dialect.kvId, mapped(dialect.family, *result.record));
        if (stored)
            openAll(dialect.family, dialect.kvId, QString::fromUtf8(bytes));
    }
    return 0;
}
