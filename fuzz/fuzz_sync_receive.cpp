// Feeds arbitrary bodies to what a sync receiver does with a request: the
// payload reader, the clean-up and fingerprint of each record, and the merge
// of the received list with a local one (pairing data carried over, rows that
// cannot be read, list orders put right).
#include "core/sync/sync_merge.h"
#include "core/sync/sync_payload.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    using namespace kelzo;
    static const QList<Json> locals{
        Json::parse(R"({"id":1,"tag":"Rack","ipaddr":"10.0.0.1","modelid":719,"kvId":"719","listorder":0,)"
                    R"("data":"{\"pairToken\":\"t\",\"routing\":{\"1\":2}}"})"),
        Json::parse(R"({"id":2,"tag":"Desk","ipaddr":"10.0.0.2","modelid":-1,"kvId":"-2","listorder":1,"data":"[1]"})")};
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const SyncRequestPayload payload = SyncRequestPayload::fromUnknownJson(parseJson(body));
        SyncRequestPayload::fromUnknownJson(payload.toMap());
        QList<Json> cleaned;
        for (const Json &map : payload.devices) {
            cleaned.append(sanitizeDeviceMapForSync(map));
            syncContentFingerprint(map);
            stripSyncFingerprintFromData(jsonText(map, "data"));
            for (const Json &local : locals)
                mergeLocalData(jsonText(local, "data"), jsonText(map, "data"));
        }
        syncRowParseFailures(cleaned);
        QList<DeviceItem> merged = mergeLocalDataIntoIncoming(cleaned, locals);
        rectifyListOrdersIfNeeded(merged, false);
    } catch (const KelzoException &) {
    }
    return 0;
}
