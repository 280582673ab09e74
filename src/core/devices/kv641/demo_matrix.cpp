/*
 * Answers for the unit from one settings map: the three state resources are written out as quoted
 * pairs, and posted commands change the "video.get" entry that the next read returns. A body is
 * split at each "#" and its commands are applied in turn until one is not known. Inputs count from
 * 1 in commands and from 0 in the kept routes.
 */
#include "core/devices/kv641/demo_matrix.h"

#include "core/devices/kv641/device.h"

#include <QRegularExpression>

namespace kelzo::kv641 {

DemoMatrix::DemoMatrix() : m_settings(defaultSettings())
{
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return text("{\"status\":\"0\"}"); });
    // The device appends a time to each of these paths, hence the trailing "*".
    for (const char *resource : {"video.get", "audio.get", "edid.get"}) {
        const std::string key = resource;
        serve("GET", QStringLiteral("/") + QLatin1String(resource) + QLatin1Char('*'),
              [this, key](const Request &) { return text(pairsText(m_settings[key])); });
    }
    serve("POST", QStringLiteral("/video.set"), [this](const Request &request) {
        return applyBody(m_settings["video.get"], QString::fromUtf8(request.body)) ? text("OK") : text("Bad Request", 400);
    });
}

QByteArray DemoMatrix::pairsText(const Json &entry)
{
    QByteArray out("{");
    for (const auto &[key, value] : entry.items()) {
        // The text starts as "{", so a length above 1 means a pair is already there and a comma is
        // due.
        if (out.size() > 1)
            out += ',';
        out += '"' + QByteArray::fromStdString(key) + "\":\""
               + QByteArray::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()) + '"';
    }
    return out + '}';
}

// Commands follow each other without a separator: "#video_d out2 matrix=3#mode:7".
bool DemoMatrix::applyBody(Json &video, const QString &body)
{
    static const QRegularExpression route(QStringLiteral("^#video_d out([1-4]) matrix=([1-4])$"));
    static const QRegularExpression name(QStringLiteral("^#port (in|out)(\\d) name=(.*)$"));
    static const QRegularExpression preset(QStringLiteral("^#preset:([1-8]) (exe=[01]|name=(.*))$"));
    static const QRegularExpression mode(QStringLiteral("^#mode:(\\d+)$"));
    for (const QString &part : body.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        const QString command = QLatin1Char('#') + part;
        if (const auto m = route.match(command); m.hasMatch()) {
            // "#video_d out2 matrix=3" is kept as "o2" = "2".
            video["o" + m.captured(1).toStdString()] = std::to_string(m.captured(2).toInt() - 1);
        } else if (const auto n = name.match(command); n.hasMatch()) {
            const bool input = n.captured(1) == QLatin1String("in");
            // Outputs are named under numbers raised by kOutputNameOffset; taking it off gives the
            // port for the "on" key. Input numbers are used as they come.
            const int port = n.captured(2).toInt() - (input ? 0 : Device::kOutputNameOffset);
            if (port < 1 || port > kPorts)
                return false;
            video[(input ? "i" : "on") + std::to_string(port)] = n.captured(3).toStdString();
        } else if (const auto p = preset.match(command); p.hasMatch()) {
            // An exe command is accepted without changing the state. The second test lets an empty
            // name through, whose third capture has no length either.
            if (p.capturedLength(3) > 0 || p.captured(2).startsWith(QLatin1String("name=")))
                video["s" + p.captured(1).toStdString()] = p.captured(3).toStdString();
        } else if (const auto k = mode.match(command); k.hasMatch() && k.captured(1).toInt() < 30) {
            // The layout number is kept on its own; the "o" routes change by "#video_d" commands.
            video["mode"] = k.captured(1).toStdString();
        } else {
            return false;
        }
    }
    return true;
}

} // namespace kelzo::kv641
