// Feeds an arbitrary status stream of the audio matrix to the line counter
// and the status parser, for both model sizes, then builds every command
// from the port map it wrote. The parser refuses a reply as a whole or writes
// an entry for every port of the model; a command is one line at most.
#include "core/devices/kv746/commands.h"
#include "core/devices/kv746/status_reply.h"
#include "platform/kelzo_exception.h"

#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv746;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = statusLines(text);
    for (const MatrixSize model : {MatrixSize{16, 16}, MatrixSize{8, 8}}) {
        StatusCounter counter(model);
        for (const QString &line : lines)
            counter.count(line);
        Json ports = Json::object();
        try {
            applyStatus(lines, ports, model);
        } catch (const KelzoException &) {
            continue;
        }
        for (const char *side : {"inputs", "outputs"}) {
            const Json &map = ports.value(side, Json());
            const int count = std::string(side) == "inputs" ? model.inputs : model.outputs;
            if (!map.is_object() || int(map.size()) < count)
                std::abort();
        }
        for (int output = 0; output <= model.outputs; ++output)
            mixRow(ports, output);
        for (const char *kind : {"switch_source", "set_volume", "add_source", "remove_source"})
            for (const char *set : {"tcp", "rs232"})
                for (const QStringList &arguments : {QStringList{"1", "2"}, QStringList{"16", "100"}, QStringList{"0", "-1", "3"}}) {
                    try {
                        const QString command = generateCommand(ports, arguments, QString::fromLatin1(kind),
                                                                QString::fromLatin1(set));
                        if (command.count(u'\n') > 1)
                            std::abort();
                    } catch (const KelzoException &) {
                    }
                }
    }
    return 0;
}
