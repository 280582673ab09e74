#include "core/devices/kv649/demo_matrix.h"

#include "core/data/device_item.h"
#include "core/devices/kv649/parser.h"

#include <QRegularExpression>

namespace kelzo::kv649 {

Panel Panel::factory()
{
    Panel panel;
    for (int n = 1; n <= kPorts; ++n) {
        panel.inputNames << QStringLiteral("Input%1").arg(n);
        panel.outputNames << QStringLiteral("Output%1").arg(n);
        panel.presetNames << QStringLiteral("mode%1").arg(n);
    }
    return panel;
}

QByteArray Panel::accountReply() const
{
    QStringList fields{QStringLiteral("ver:2")};
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const QString k = QString::number(i + 1);
        fields << QStringLiteral("lod%1:%2").arg(k, accounts[i].first) << QStringLiteral("pwd%1:%2").arg(k, accounts[i].second);
    }
    fields << QStringLiteral("INPORT:8") << QStringLiteral("OUTPORT:8");
    return fields.join(QLatin1Char(';')).toUtf8();
}

QByteArray Panel::statusReply() const
{
    QStringList fields;
    for (int n = 1; n <= kPorts; ++n) {
        const QString k = QString::number(n);
        fields << QStringLiteral("VO:%1 IN:%2").arg(k).arg(routes.value(n - 1))
               << QStringLiteral("E:%1 M:2 D:%1").arg(k)
               << QStringLiteral("AI:%1 M:%2").arg(k).arg(inputAudio.value(n - 1))
               << QStringLiteral("AO:%1 HDMI:1 ARC:0 iis:%2 dly:0 spdif:%3").arg(k).arg(analogOut.value(n - 1)).arg(spdifOut.value(n - 1));
    }
    while (fields.size() < 48)
        fields << QStringLiteral("rsv");
    fields << QStringLiteral("ded:1");
    for (int n = 1; n <= kPorts; ++n)
        fields << QStringLiteral("port_i%1:%2").arg(n).arg(inputNames.value(n - 1));
    for (int n = 1; n <= kPorts; ++n)
        fields << QStringLiteral("port_ohdmi%1:%2").arg(n).arg(outputNames.value(n - 1));
    for (int n = 1; n <= kPorts; ++n)
        fields << QStringLiteral("grp%1:%2").arg(n).arg(presetNames.value(n - 1));
    fields << QStringLiteral("end");
    return fields.join(QLatin1Char(';')).toUtf8();
}

bool Panel::take(const QString &body)
{
    bool known = true;
    for (const QString &part : body.split(QLatin1Char('#'), Qt::SkipEmptyParts))
        known = apply(QLatin1Char('#') + part) && known;
    return known;
}

bool Panel::apply(const QString &line)
{
    static const QRegularExpression form(QStringLiteral("^#(\\w+?)\\s?(in|out|hdmi|tv)?(\\d+) (\\w+)=(.*)$"));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch())
        return false;
    const QString verb = m.captured(1);
    const QString side = m.captured(2);
    const QString key = m.captured(4);
    const QString value = m.captured(5);
    const int n = m.captured(3).toInt();
    const int i = verb == QLatin1String("cec") ? n : n - 1;
    if (i < 0 || i >= kPorts)
        return false;
    const auto put = [](auto &list, int index, auto v) {
        if (index >= list.size())
            return false;
        list[index] = v;
        return true;
    };
    if (verb == QLatin1String("video_d") && key == QLatin1String("matrix"))
        return put(routes, i, value.toInt());
    if (verb == QLatin1String("audio_d") && side == QLatin1String("in"))
        return put(inputAudio, i, value.toInt());
    if (verb == QLatin1String("audio_d") && key == QLatin1String("iis"))
        return put(analogOut, i, value.toInt());
    if (verb == QLatin1String("audio_d") && key == QLatin1String("spdif"))
        return put(spdifOut, i, value.toInt());
    if (verb == QLatin1String("cec"))
        return put(displayPower, i, value.toInt());
    if (verb == QLatin1String("group") && key == QLatin1String("name"))
        return put(presetNames, i, value);
    // A preset is recalled or stored: the demo keeps no presets of its own.
    if (verb == QLatin1String("group") && key == QLatin1String("exe"))
        return true;
    if (verb == QLatin1String("port") && side == QLatin1String("in"))
        return put(inputNames, i, value);
    if (verb == QLatin1String("port") && side == QLatin1String("hdmi"))
        return put(outputNames, i, value);
    return false;
}

DemoMatrix::DemoMatrix(Panel panel) : m_panel(std::move(panel))
{
    serve("GET", QStringLiteral("/all_dat.get"), [this](const Request &) { return text(m_panel.accountReply()); });
    serve("GET", QStringLiteral("/video.get*"), [this](const Request &) { return text(m_panel.statusReply()); });
    for (const char *path : {"/video.set", "/audio.set", "/cec.set"})
        serve("POST", QLatin1String(path), [this](const Request &request) {
            return m_panel.take(QString::fromUtf8(request.body)) ? text("OK") : text("Bad Request", 400);
        });
}

std::unique_ptr<DemoEndpoint> DemoMatrix::make(const DeviceItem &record)
{
    Panel panel = Panel::factory();
    panel.accounts = {{record.username.value_or(QString()), record.password.value_or(QString())}};
    return std::make_unique<DemoMatrix>(std::move(panel));
}

} // namespace kelzo::kv649
