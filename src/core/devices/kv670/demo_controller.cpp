/*
 * Plays the controller's side of a telnet line from a JSON model. Received bytes gather in
 * m_partial until a line is whole; answer() then either prints a part of the model as a frame or
 * changes the model and returns nothing. Route and wall orders write to the same DemoMaps entries
 * that routes(), walls() and units() read, so a later poll shows the change. The maps are held by
 * reference and must outlive this object, while the partial line belongs to this endpoint alone.
 */
#include "core/devices/kv670/demo_controller.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv670/demo_maps.h"
#include "core/devices/kv670/device.h"
#include "core/devices/kv670/family.h"
#include "core/devices/kv670/kv670_framer.h"
#include "core/devices/kv670/parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv670 {

namespace {

// One line end separates lines inside a frame; the doubled one closes the last line and adds the
// empty line after it.
const QLatin1String kDemoLineEnd("\r\n");
const QLatin1String kDemoFrameEnd("\r\n\r\n");

// The entries as the controller holds them: the visibility is the application's.
Json withoutShowFlag(const Json &list)
{
    Json entries = Json::array();
    // A value that is not an array gives an empty list, so the reply still carries valid JSON.
    if (list.is_array())
        for (Json entry : list) {
            // The loop works on copies, so the model keeps its flags. The type is tested because
            // erasing by key throws on a value that is no object.
            if (entry.is_object())
                entry.erase("show");
            entries.push_back(std::move(entry));
        }
    return entries;
}

QString dumpedText(const Json &value)
{
    // Without an indent, dump() writes one line and escapes line breaks inside strings, so the
    // JSON cannot contain the empty line that ends a frame.
    return QString::fromStdString(value.dump());
}

} // namespace

DemoController::DemoController(DemoMaps &maps) : m_maps(maps) {}

std::unique_ptr<DemoEndpoint> DemoController::make(const DeviceItem &, const FamilyServices &services)
{
    return std::make_unique<DemoController>(demoMaps(services));
}

std::optional<QByteArray> DemoController::lineOpened(const Line &line)
{
    if (line.port != kTelnetPort)
        return std::nullopt;
    // Drops a half-received command from an earlier session, which would otherwise be glued to the
    // first command of this one.
    m_partial.clear();
    return (QString(kBanner) + kDemoLineEnd).toLatin1();
}

QByteArray DemoController::lineReceived(const Line &, const QByteArray &bytes)
{
    m_partial += bytes;
    QByteArray out;
    qsizetype end = 0;
    // Bytes may arrive cut anywhere: "matrix g" followed by "et\r\nvw get\r\n" gives the two
    // commands "matrix get" and "vw get". A rest without a line feed waits for the next call.
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QString command = QString::fromLatin1(m_partial.left(end)).trimmed();
        // The line feed must go with its line, or indexOf would find it again and the loop would
        // not end.
        m_partial.remove(0, end + 1);
        if (!command.isEmpty())
            out += answer(command).toLatin1();
    }
    return out;
}

QString DemoController::answer(const QString &command)
{
    // Names are runs without spaces, source first. "matrix set TX1 RX1" leaves the first capture
    // empty, which is read as the matrix mode below.
    static const QRegularExpression routeLine(QStringLiteral("^matrix(?: (video|audio))? set (\\S+) (\\S+)$"));
    static const QRegularExpression wallLine(QStringLiteral("^vw change (\\S+) (\\S+)$"));
    if (command == QLatin1String("matrix get"))
        return routes("matrix information:", "inputMatrix");
    if (command == QLatin1String("matrix audio get"))
        return routes("matrix audio information:", "inputAudio");
    if (command == QLatin1String("matrix video get"))
        return routes("matrix video information:", "inputVideo");
    if (command == QLatin1String("vw get"))
        return walls();
    if (command == QLatin1String("config get devicejsonstring"))
        return units();
    if (command == QLatin1String("config get scenejsonstring"))
        return QStringLiteral("scene json string:") + kDemoLineEnd + dumpedText(withoutShowFlag(m_maps.ports().value("scenes", Json::array())))
               + kDemoFrameEnd;
    if (command == QLatin1String("config get device status")) {
        const Json &settings = m_maps.settings();
        // The key is tested first because operator[] on a const Json must not be given a missing
        // key.
        const Json status = settings.contains("config get device status") ? settings["config get device status"] : Json::object();
        return QStringLiteral("devices status info:") + kDemoLineEnd + dumpedText(status) + kDemoFrameEnd;
    }
    if (const QRegularExpressionMatch match = routeLine.match(command); match.hasMatch()) {
        const QString mode = match.captured(1).isEmpty() ? QStringLiteral("matrix") : match.captured(1);
        route(mode, match.captured(2), match.captured(3));
    } else if (const QRegularExpressionMatch match = wallLine.match(command); match.hasMatch()) {
        wallSource(match.captured(1), match.captured(2));
    }
    // The controller answers no page command.
    return QString();
}

// Writes the source before the output, as in "TX1 RX1". An output without a text under the key is
// left out, and with no pairs the frame is just its header and end.
QString DemoController::routes(const char *header, const char *key) const
{
    QStringList pairs;
    const Json &ports = m_maps.ports();
    if (ports.contains("outputs"))
        for (const Json &output : ports["outputs"])
            if (output.is_object() && output.contains(key) && output[key].is_string())
                pairs << jsonText(output, key) + QLatin1Char(' ') + jsonText(output, "aliasName");
    return QString(QLatin1String(header)) + kDemoLineEnd + pairs.join(kDemoLineEnd) + kDemoFrameEnd;
}

QString DemoController::walls() const
{
    QStringList lines;
    const Json &ports = m_maps.ports();
    if (ports.contains("videoWalls"))
        for (const Json &wall : ports["videoWalls"]) {
            if (!wall.is_object())
                continue;
            lines << jsonText(wall, "videoWallName") + QLatin1Char(' ') + jsonText(wall, "tx");
            // Row numbers start again at 1 for each wall. An entry that is no array still gets its
            // numbered line without names, so later rows keep their numbers.
            int row = 0;
            if (wall.contains("rx") && wall["rx"].is_array())
                for (const Json &rx : wall["rx"]) {
                    QStringList names;
                    if (rx.is_array())
                        for (const Json &name : rx)
                            if (name.is_string())
                                names << QString::fromStdString(name.get<std::string>());
                    lines << QStringLiteral("Row %1: ").arg(++row) + names.join(QLatin1Char(' '));
                }
        }
    return QStringLiteral("Video wall information:") + kDemoLineEnd + lines.join(kDemoLineEnd) + kDemoFrameEnd;
}

QString DemoController::units() const
{
    const Json &ports = m_maps.ports();
    Json devices = withoutShowFlag(ports.value("inputs", Json::array()));
    // Inputs come first and the outputs follow in the same list. Moving them is harmless, as
    // withoutShowFlag() returned copies.
    for (Json &output : withoutShowFlag(ports.value("outputs", Json::array())))
        devices.push_back(std::move(output));
    return QStringLiteral("device json string:") + kDemoLineEnd + dumpedText(devices) + kDemoFrameEnd;
}

void DemoController::route(const QString &mode, const QString &tx, const QString &rx)
{
    Json &ports = m_maps.ports();
    if (!ports.contains("outputs"))
        return;
    // The alias wins over the true name when both could match. An output found under neither
    // leaves the model as it was.
    Json *output = entryNamed(ports["outputs"], "aliasName", rx);
    if (!output)
        output = entryNamed(ports["outputs"], "trueName", rx);
    if (!output)
        return;
    // A matrix route sets all three sources, a video route the video and matrix ones, an audio
    // route the audio alone. Device::holdRoute holds the same sets.
    if (mode != QLatin1String("audio")) {
        (*output)["inputVideo"] = tx;
        (*output)["inputMatrix"] = tx;
    }
    if (mode != QLatin1String("video"))
        (*output)["inputAudio"] = tx;
    refreshGroupMembers(ports);
}

// A wall name that is not in the model changes nothing.
void DemoController::wallSource(const QString &wall, const QString &tx)
{
    Json &ports = m_maps.ports();
    if (ports.contains("videoWalls"))
        if (Json *entry = entryNamed(ports["videoWalls"], "videoWallName", wall))
            (*entry)["tx"] = tx;
}

} // namespace kelzo::kv670
