// A KV-752 controller's answers to a run of commands, each a block whose
// first line is the command and the rest its reply, blocks cut apart by lines
// "--". Each is filed into the controller's settings as the console files it:
// a status replaces the units but keeps what the user named and set of each,
// a search completes the known units, a unit's own status enriches its unit,
// a wall status replaces the walls. The settings stay a map whose unit list,
// when there is one, is a list.
#include "core/devices/kv752/device.h"
#include "support/fuzz_services.h"

#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv752;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    Device device(fuzz::FuzzServices::instance());
    qsizetype from = 0;
    for (int block = 0; block < 16 && from <= text.size(); ++block) {
        qsizetype cut = text.indexOf(QLatin1String("\n--\n"), from);
        const QString part = text.mid(from, cut < 0 ? -1 : cut - from);
        const qsizetype newline = part.indexOf(QLatin1Char('\n'));
        device.processKvyResponse(part.left(newline).trimmed(), newline < 0 ? QString() : part.mid(newline + 1));
        if (!device.settings.is_object())
            std::abort();
        const Json &units = device.settings.value("config get devicejsonstring", Json::object());
        if (units.is_object() && units.contains("response") && !units["response"].is_array())
            std::abort();
        if (cut < 0)
            break;
        from = cut + 4;
    }
    return 0;
}
