/*
 * Plays a KV-722 by keeping one settings map that starts as the demo settings. Command posts go
 * through take to apply, which parses one line and writes the value into the map; a status request
 * encodes the same map through statusOf. A change that was accepted therefore shows in the next
 * status answer.
 */
#include "core/devices/kv722/demo_matrix.h"

#include "core/devices/kv722/defaults.h"

#include <QRegularExpression>

namespace kelzo::kv722 {

DemoMatrix::DemoMatrix() : m_settings(demoSettings())
{
    serve("GET", QStringLiteral("/binary*"), [this](const Request &) {
        return reply(200, sxmatrix::statusReply(sxmatrix::dialect(sxmatrix::SxFamily::kv722), statusOf(m_settings)),
                     QByteArrayLiteral("application/octet-stream"));
    });
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return reply(200, "{\"status\":\"1\"}"); });
    // All command paths share one handler: the line in the body decides what happens, not the
    // path. That lets "#preset mode5 exe=2" arrive at /video.set, where Device::applyLayout posts
    // it.
    for (const char *path : {"/video.set", "/input.set", "/output.set", "/audio_set", "/preset.set"})
        serve("POST", QLatin1String(path), [this](const Request &request) { return take(request.body); });
}

HttpResponse DemoMatrix::take(const QByteArray &body)
{
    return apply(QString::fromUtf8(body).trimmed()) ? text("OK") : text("Bad Request", 400);
}

// One line: "#video_d out255 source=2", "#audio_d in1 delay_value=51", "#name input0 str=Cam", "#preset mode5 exe=2".
bool DemoMatrix::apply(const QString &line)
{
    static const QRegularExpression setting(QStringLiteral("^#(video_d|audio_d) (in|out)(\\d+) (\\w+)=(\\d+)$"));
    static const QRegularExpression name(QStringLiteral("^#name (input|output|scene)(\\d) str=(.+)$"));
    static const QRegularExpression preset(QStringLiteral("^#preset (scene|mode)(\\d+) exe=[12]$"));
    // Preset and layout commands are acknowledged without touching m_settings.
    if (preset.match(line).hasMatch())
        return true;
    if (const auto n = name.match(line); n.hasMatch()) {
        const QString kind = n.captured(1);
        const char *key = kind == QLatin1String("input") ? "inputs" : kind == QLatin1String("output") ? "outputs" : "presets";
        const int index = n.captured(2).toInt();
        // Indexes are zero-based, so scenes run from 0 to 7 and ports from 0 to 3; "#name input4
        // str=Cam" is refused before anything is written.
        if (index >= (kind == QLatin1String("scene") ? kPresets : kPorts))
            return false;
        m_settings["name"][key][index] = n.captured(3);
        return true;
    }
    const auto m = setting.match(line);
    if (!m.hasMatch())
        return false;
    const bool input = m.captured(2) == QLatin1String("in");
    const int port = m.captured(3).toInt();
    const QString what = m.captured(4);
    const int value = m.captured(5).toInt();
    // Maps the command's name to its settings group and the number of elements a port takes there.
    // The pairs must agree with the command tables in device.cpp.
    const std::map<QString, std::pair<const char *, int>> groups = {
        {QStringLiteral("source"), {"source_mx", 1}},          {QStringLiteral("resolution"), {"format", 1}},
        {QStringLiteral("delay_value"), {"audio_delay_val", 2}}, {QStringLiteral("hdmi_onoff"), {"audio_hdmi_onoff", 1}},
        {QStringLiteral("hdmi_source"), {"audio_hdmi_src", 1}},  {QStringLiteral("dec_onoff"), {"audio_dec_onoff", 1}},
        {QStringLiteral("dec_source"), {"audio_dec_src", 1}},
    };
    // "onoff" is not in the map because its group depends on the direction, in or out.
    std::pair<const char *, int> group{input ? "onoff_in" : "onoff_out", 1};
    if (what != QLatin1String("onoff")) {
        const auto found = groups.find(what);
        if (found == groups.end())
            return false;
        group = found->second;
    }
    // With a stride of 2, "#audio_d in1 delay_value=51" writes element 2. Port 255 means every
    // output, so "#video_d out255 source=2" makes source_mx 2, 2, 2, 2; it is refused for inputs.
    for (int p = 0; p < kPorts; ++p)
        if (p == port || (port == 255 && !input))
            m_settings[group.first][p * group.second] = value;
    return port < kPorts || (port == 255 && !input);
}

} // namespace kelzo::kv722
