// Feeds a presentation system's arbitrary sharing replies to the input list
// reader and every gesture on what it read to the sharing engine. Before a
// line "--" is the web interface's reply of the connected devices (JSON);
// after it the command line's "button listsharing" lines. The first byte
// chooses the layout's pane count. A plan is a list of inputs and command
// lines that are one line each; a gesture it cannot carry out says why.
#include "core/devices/kv708/button_list.h"
#include "core/devices/kv708/sharing_engine.h"

#include <cstdint>
#include <cstdlib>

namespace {
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv708;
    static const bool quiet = (qInstallMessageHandler(silence), true);
    Q_UNUSED(quiet);
    if (size == 0)
        return 0;
    const int paneCount = 1 + data[0] % 4;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype cut = bytes.indexOf("\n--\n");
    Json web;
    try {
        web = parseJson(cut < 0 ? bytes : bytes.left(cut));
    } catch (const std::exception &) {
    }
    Json lines = Json::array();
    if (cut >= 0)
        for (const QByteArray &line : bytes.mid(cut + 4).split('\n'))
            lines.push_back(QString::fromUtf8(line));
    const Json settings = {{"/system/buttons", web}, {"queries", {{"button listsharing", lines}}}};
    const Json inputs = parseInputs(settings).value("inputs", Json());
    if (!inputs.is_array())
        std::abort();

    QList<std::optional<Json>> records{std::nullopt, Json{{"ip", ""}, {"sharing", false}, {"position", 1}}};
    for (const Json &input : inputs)
        if (records.size() < 6)
            records.append(input);
    for (const SharingOrigin origin : {SharingOrigin::layout, SharingOrigin::onlineDevices, SharingOrigin::input})
        for (const std::optional<Json> &dragged : records)
            for (const std::optional<Json> &target : records) {
                isSharingNoOp(origin, dragged, target);
                try {
                    const SharingPlan plan = planSharing(inputs, origin, dragged, target, paneCount);
                    if (!plan.inputs.is_array())
                        std::abort();
                    for (QString command : plan.batch) {
                        while (command.endsWith(u'\n') || command.endsWith(u'\r'))
                            command.chop(1);
                        if (command.contains(u'\n') || command.contains(u'\r'))
                            std::abort();
                    }
                } catch (const SharingError &error) {
                    if (error.message().isEmpty())
                        std::abort();
                }
            }
    return 0;
}
