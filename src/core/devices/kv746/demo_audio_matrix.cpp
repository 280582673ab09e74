/*
 * Plays the matrix's end of a connection from a port map held in memory. make takes size and map
 * from the record, the constructor completes the map, and opening a line sends it out as status
 * text. Received commands change the same map, so a change shows in the status of the next line
 * opened. Text waits in one buffer until a whole command is there.
 */
#include "core/devices/kv746/demo_audio_matrix.h"

#include "core/common/value_helpers.h"
#include "core/data/device_item.h"
#include "core/devices/kv746/commands.h"
#include "core/devices/kv746/family.h"

#include <QRegularExpression>
#include <algorithm>

namespace kelzo::kv746 {

namespace {

// A port's own volume sits at its own place in its own list: index 3 reads element 3 of "vol"
// under key "4". Anything missing or not a whole number reads as 0.
int volumeAt(const Json &ports, const char *side, int index)
{
    const std::string key = std::to_string(index + 1);
    if (!ports.contains(side) || !ports[side].contains(key) || !ports[side][key].is_object())
        return 0;
    const Json &entry = ports[side][key];
    if (!entry.contains("vol") || !entry["vol"].is_array() || size_t(index) >= entry["vol"].size()
        || !entry["vol"][size_t(index)].is_number_integer())
        return 0;
    return entry["vol"][size_t(index)].get<int>();
}

} // namespace

DemoAudioMatrix::DemoAudioMatrix(MatrixSize size, Json ports) : m_size(size), m_ports(std::move(ports))
{
    // make passes an object already, but the constructor is public and checks for itself.
    if (!m_ports.is_object())
        m_ports = Json::object();
    // Every port the model has, as the parser makes the ones a reply leaves out.
    applyStatus({}, m_ports, m_size);
}

std::unique_ptr<DemoEndpoint> DemoAudioMatrix::make(const DeviceItem &record)
{
    // An unset or other model id gets the 16 by 16 size.
    const MatrixSize size = record.kvId.isSet() && record.kvId.get() == QLatin1String(k737) ? MatrixSize{8, 8}
                                                                                            : MatrixSize{16, 16};
    Json ports;
    if (record.portnamelist.isSet()) {
        try {
            ports = jsonDecode(record.portnamelist.get());
        } catch (const std::exception &) {
            // A stored map that cannot be read: a new matrix.
        }
    }
    // This also catches a failed decode, which leaves `ports` null. A map with only one of the two
    // sides is dropped whole.
    if (!ports.is_object() || !ports.contains("inputs") || !ports.contains("outputs"))
        ports = Json::object();
    return std::make_unique<DemoAudioMatrix>(size, std::move(ports));
}

std::optional<QByteArray> DemoAudioMatrix::lineOpened(const Line &)
{
    // The matrix has one port, whichever number the device object was given.
    m_partial.clear();
    return status();
}

// Mix rows come first, then the input volumes, then the output volumes. Inputs are numbered from 0
// and outputs from 100, so the fourth input is 3 and the fourth output 103.
QByteArray DemoAudioMatrix::status() const
{
    QString text;
    for (int o = 0; o < m_size.outputs; ++o)
        text += mixRow(m_ports, o) + QStringLiteral("\r\n");
    for (int i = 0; i < m_size.inputs; ++i)
        text += QStringLiteral("<HLevCtrl no=\"%1\">%2</HLevCtrl>\r\n").arg(i).arg(volumeAt(m_ports, "inputs", i));
    for (int o = 0; o < m_size.outputs; ++o)
        text += QStringLiteral("<HLevCtrl no=\"%1\">%2</HLevCtrl>\r\n").arg(100 + o).arg(volumeAt(m_ports, "outputs", o));
    return text.toUtf8();
}

QByteArray DemoAudioMatrix::lineReceived(const Line &, const QByteArray &bytes)
{
    static const QRegularExpression shortCommand(
        QStringLiteral("^s out (\\d+) (?:hit in (\\d+) lvl (-?\\d+)|remove in (\\d+))!"));
    m_partial += QString::fromUtf8(bytes);
    // One delivery may hold several commands or only part of one. Short commands end in "!"
    // without a line feed, so they are tried before the search for a line end; an unfinished text
    // stays for the next bytes.
    while (!m_partial.isEmpty()) {
        if (const QRegularExpressionMatch match = shortCommand.match(m_partial); match.hasMatch()) {
            // Group 2 is filled only by the "hit" form. "s out 3 hit in 1 lvl -10!" becomes output
            // 2, input 0, level -10; "s out 3 remove in 1!" becomes the same ports without a
            // level.
            const bool hit = !match.captured(2).isEmpty();
            takeShortCommand(match.captured(1).toInt() - 1, (hit ? match.captured(2) : match.captured(4)).toInt() - 1,
                             hit ? std::optional<int>(match.captured(3).toInt()) : std::nullopt);
            m_partial.remove(0, match.capturedLength());
            continue;
        }
        const qsizetype end = m_partial.indexOf(QLatin1Char('\n'));
        if (end < 0)
            break;
        // A mix row or a volume element: read as the device object reads the status.
        try {
            applyStatus(statusLines(m_partial.left(end)), m_ports, m_size);
        } catch (const std::exception &) {
            // A command the matrix cannot read changes nothing.
        }
        // The line is removed even when reading it threw; otherwise the loop would meet it again
        // without end.
        m_partial.remove(0, end + 1);
    }
    return QByteArray();
}

void DemoAudioMatrix::takeShortCommand(int output, int input, std::optional<int> level)
{
    // This must come before the lookup below, since operator[] would create an entry for a port
    // the model lacks.
    if (output < 0 || output >= m_size.outputs || input < 0 || input >= m_size.inputs)
        return;
    Json &entry = m_ports["outputs"][std::to_string(output + 1)];
    QList<int> inputs;
    if (entry.contains("in") && entry["in"].is_array())
        for (const Json &value : entry["in"])
            if (value.is_number_integer() && value.get<int>() != input)
                inputs << value.get<int>();
    // The test asks whether a level was given, so level 0 still adds the input. It was filtered
    // out above, so a repeated hit only changes the level: [0, 3] with input 1 gives [0, 1, 3]
    // however often it is sent. A removal leaves the stored level alone.
    if (level) {
        inputs << input;
        if (entry.contains("routingVol") && entry["routingVol"].is_array() && size_t(input) < entry["routingVol"].size())
            entry["routingVol"][size_t(input)] = *level;
    }
    std::sort(inputs.begin(), inputs.end());
    Json list = Json::array();
    for (const int value : std::as_const(inputs))
        list.push_back(value);
    entry["in"] = std::move(list);
}

} // namespace kelzo::kv746
