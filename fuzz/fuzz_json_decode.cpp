// Feeds arbitrary text to the lenient JSON reader.
#include "core/common/value_helpers.h"
#include "platform/kelzo_exception.h"

#include <QtGlobal>
#include <cstdint>

static void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The static's initialiser installs the handler on the first input only; later calls skip it.
    static bool once = (qInstallMessageHandler(silence), true);
    (void)once;
    // Only KelzoException counts as a normal refusal; any other exception escapes and ends the
    // run.
    try {
        kelzo::jsonDecode(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const kelzo::KelzoException &) {
    }
    return 0;
}
