// Feeds arbitrary bodies to the readers of web configuration requests: form
// fields, the submitted device list, and hiding and restoring its secrets.
#include "core/web_config/web_config_forms.h"
#include "core/web_config/web_config_redaction.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        kelzo::webconfig::decodeForm(body);
    } catch (const kelzo::KelzoException &) {
    }
    try {
        const Json list = kelzo::webconfig::parseSubmitBody(body);
        QHash<qint64, Json> stored;
        for (const Json &map : list)
            stored.insert(0, kelzo::webconfig::redactDeviceMap(map));
        kelzo::webconfig::restoreRedactedWithStored(list, stored);
    } catch (const kelzo::KelzoException &) {
    }
    return 0;
}
