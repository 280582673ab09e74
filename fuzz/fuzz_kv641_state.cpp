// What a KV-641 matrix answers to its three reads, cut apart by lines "--":
// "video.get", "audio.get" and "edid.get", pages of quoted key/value pairs.
// Their pairs become the matrix's settings as a poll keeps them, which the
// matrix reads back as the record keeps them into its routes, presets and the
// state the pages show. Four outputs and eight presets always; an output is
// fed by one of the four inputs or none.
#include "core/common/value_helpers.h"
#include "core/devices/kv641/device.h"
#include "support/fuzz_services.h"

#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv641;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Json settings = defaultSettings();
    qsizetype from = 0;
    for (const char *resource : {"video.get", "audio.get", "edid.get"}) {
        const qsizetype cut = bytes.indexOf("\n--\n", from);
        const QMap<QString, QString> pairs = extractKeyValuePairs(QString::fromUtf8(bytes.mid(from, cut < 0 ? -1 : cut - from)));
        if (!pairs.isEmpty()) {
            Json entry = Json::object();
            for (auto it = pairs.cbegin(); it != pairs.cend(); ++it)
                entry[it.key().toStdString()] = it.value().toStdString();
            settings[resource] = entry;
        }
        if (cut < 0)
            break;
        from = cut + 4;
    }

    Device device(fuzz::FuzzServices::instance());
    device.item.savemodelist = jsonEncode(settings);
    device.init();
    const Json presets = device.parsePresets(device.settings);
    if (presets.size() != size_t(kPresets))
        std::abort();
    const MatrixState &state = device.state();
    if (state.outputs.size() != kPorts || state.inputs.size() != kPorts)
        std::abort();
    for (const MatrixPort &output : state.outputs)
        if (output.feed != -1 && (output.feed < 1 || output.feed > kPorts))
            std::abort();
    return 0;
}
