#include "core/devices/kv676/demo_matrix.h"

#include "core/data/device_item.h"
#include "core/devices/kv676/parser.h"

#include <QRegularExpression>

namespace kelzo::kv676 {

DemoMatrix::DemoMatrix(const Model &model) : m_model(model), m_status(defaultStatus(model))
{
    serve("GET", QStringLiteral("/binary*"), [this](const Request &) {
        return reply(200, sxmatrix::statusReply(sxmatrix::dialect(m_model.family), m_status), QByteArrayLiteral("application/octet-stream"));
    });
    // Any account: "1" is the matrix's "logged in".
    serve("POST", QStringLiteral("/login.set*"), [](const Request &) { return text("{\"status\":\"1\"}"); });
    for (const char *path : {"/video_set", "/video.set", "/output.set", "/input.set", "/preset.set"})
        serve("POST", QLatin1String(path), [this](const Request &request) {
            return apply(QString::fromUtf8(request.body).trimmed()) ? text("OK") : text("Bad Request", 400);
        });
}

std::unique_ptr<DemoEndpoint> DemoMatrix::make(const DeviceItem &record)
{
    return std::make_unique<DemoMatrix>(modelOf(record.kvId.isSet() ? record.kvId.get() : QString()));
}

void DemoMatrix::setValue(const QString &group, int wirePort, int value)
{
    for (auto &[name, values] : m_status.groups) {
        if (name != group)
            continue;
        for (int i = 0; i < values.size(); ++i)
            if (wirePort == 255 || wirePort == i)
                values[i] = value;
    }
}

bool DemoMatrix::apply(const QString &line)
{
    static const QRegularExpression video(QStringLiteral("^#video_d (out|in)(\\d+) (source|onoff)=(\\d+)$"));
    static const QRegularExpression audio(QStringLiteral("^#audio_d out(\\d+) (\\w+)=(\\d+)$"));
    static const QRegularExpression edid(QStringLiteral("^#edid_d in(\\d+) source=(\\d+)$"));
    static const QRegularExpression name(QStringLiteral("^#name (input|output|scene)(\\d+) str=(.*)$"));
    static const QRegularExpression preset(QStringLiteral("^#preset scene[0-7] exe=[0-2]$"));
    if (const auto m = video.match(line); m.hasMatch()) {
        const bool in = m.captured(1) == QLatin1String("in");
        const QString group = in ? QStringLiteral("onoff_in")
                              : m.captured(3) == QLatin1String("source") ? QStringLiteral("source_mx") : QStringLiteral("onoff_out");
        setValue(group, m.captured(2).toInt(), m.captured(4).toInt());
        return !in || m.captured(3) == QLatin1String("onoff");
    }
    if (const auto m = audio.match(line); m.hasMatch()) {
        const QString key = m.captured(2);
        const QString group = key == QLatin1String(m_model.hdmiWord)     ? QStringLiteral("audio_hdmi_onoff")
                              : key == QLatin1String(m_model.sourceWord) ? QLatin1String(m_model.sourceGroup)
                              : key == QLatin1String("onoff_analog")     ? QStringLiteral("audio_dec_onoff")
                              : key == QLatin1String("onoff_arc") && m_model.arc ? QStringLiteral("audio_arc_onoff")
                                                                                 : QString();
        setValue(group, m.captured(1).toInt(), m.captured(3).toInt());
        return !group.isEmpty();
    }
    if (const auto m = edid.match(line); m.hasMatch()) {
        const QString chosen = m_status.names->value(QStringLiteral("edids")).value(m.captured(2).toInt());
        QStringList &current = (*m_status.names)[QStringLiteral("currentEdid")];
        for (int i = 0; i < kPorts && i < current.size(); ++i)
            if (m.captured(1).toInt() == 255 || m.captured(1).toInt() == i)
                current[i] = chosen;
        return true;
    }
    if (const auto m = name.match(line); m.hasMatch()) {
        const QString key = m.captured(1) == QLatin1String("input")    ? QStringLiteral("inputs")
                            : m.captured(1) == QLatin1String("output") ? QStringLiteral("outputs")
                                                                       : QStringLiteral("presets");
        QStringList &names = (*m_status.names)[key];
        const int index = m.captured(2).toInt();
        if (index >= names.size())
            return false;
        names[index] = m.captured(3);
        return true;
    }
    return preset.match(line).hasMatch();
}

} // namespace kelzo::kv676
