// Feeds arbitrary command line output of a presentation system, cut into
// reads of varying size, through the line assembler and the button list
// parser, as a poll does; the input list must come out whole and the lines
// must not depend on how the stream was cut.
#include "core/common/line_assembler.h"
#include "core/devices/kv708/button_list.h"

#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo;
    using namespace kelzo::kv708;
    if (size == 0)
        return 0;
    // The first byte chooses the read size; the rest is the stream.
    const qsizetype step = 1 + data[0] % 17;
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    LineAssembler cut;
    QStringList lines;
    for (qsizetype at = 0; at < stream.size(); at += step)
        lines += cut.feed(stream.sliced(at, std::min(step, stream.size() - at)));
    if (const std::optional<QString> tail = cut.finish())
        lines << *tail;

    LineAssembler whole;
    QStringList once = whole.feed(stream);
    if (const std::optional<QString> tail = whole.finish())
        once << *tail;
    if (once != lines)
        std::abort();

    Json connected = Json::array();
    Json sharing = Json::array();
    for (const QString &line : std::as_const(lines)) {
        const Json button = parseButtonData(line);
        if (!button.is_object())
            std::abort();
        sharing.push_back(line);
        if (!button.empty())
            connected.push_back(Json{{"ip", qint32(QHostAddress(button.value("ip", QString())).toIPv4Address())},
                                     {"name", button.value("name", QString())},
                                     {"connected", true},
                                     {"sharing", false}});
    }
    const Json settings = {{"/system/buttons", {{"connectedDevs", connected}}},
                           {"queries", {{"button listsharing", sharing}}}};
    const Json inputs = parseInputs(settings).value("inputs", Json());
    if (!inputs.is_array())
        std::abort();
    for (const Json &record : inputs) {
        const Json position = record.value("position", Json());
        if (record.value("sharing", false) != position.is_number_integer())
            std::abort();
    }
    return 0;
}
