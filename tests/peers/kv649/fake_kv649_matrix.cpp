#include "peers/kv649/fake_kv649_matrix.h"

#include <QRegularExpression>

namespace kelzo::test {

FakeKv649Matrix::FakeKv649Matrix(QObject *parent) : QObject(parent)
{
    m_clock.start();
    m_peer.setHandler([this](const HttpPeerRequest &request) { return handle(request); });
}

QStringList FakeKv649Matrix::lines() const
{
    QStringList list;
    for (const Kv649Command &c : commands)
        for (const QString &part : c.body.split(QLatin1Char('#'), Qt::SkipEmptyParts))
            list << QLatin1Char('#') + part;
    return list;
}

QByteArray FakeKv649Matrix::accountReply() const
{
    QStringList fields{QStringLiteral("ver:2")};
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        const QString k = QString::number(i + 1);
        fields << QStringLiteral("lod%1:%2").arg(k, accounts[i].first) << QStringLiteral("pwd%1:%2").arg(k, accounts[i].second);
    }
    fields << QStringLiteral("INPORT:8") << QStringLiteral("OUTPORT:8");
    QString text = fields.join(QLatin1Char(';'));
    if (!accountListHasStart)
        text.replace(QLatin1String("lod"), QLatin1String("usr"));
    return text.toUtf8();
}

// Four fields of 13 values per output, filler to 48 fields, then the "ded"
// tail with the names and a closing field.
QByteArray FakeKv649Matrix::statusReply() const
{
    QStringList fields;
    for (int n = 1; n <= 8; ++n) {
        const QString k = QString::number(n);
        fields << QStringLiteral("VO:%1 IN:%2").arg(k).arg(routes.value(n - 1))
               << QStringLiteral("E:%1 M:2 D:%1").arg(k)
               << QStringLiteral("AI:%1 M:%2").arg(k).arg(inputAudio.value(n - 1))
               << QStringLiteral("AO:%1 HDMI:1 ARC:0 iis:%2 dly:0 spdif:%3").arg(k).arg(analogOut.value(n - 1)).arg(spdifOut.value(n - 1));
    }
    while (fields.size() < 48)
        fields << QStringLiteral("rsv");
    fields << QStringLiteral("ded:1");
    for (int n = 1; n <= 8; ++n)
        fields << QStringLiteral("port_i%1:%2").arg(n).arg(inputNames.value(n - 1));
    for (int n = 1; n <= 8; ++n)
        fields << QStringLiteral("port_ohdmi%1:%2").arg(n).arg(outputNames.value(n - 1));
    for (int n = 1; n <= 8; ++n)
        fields << QStringLiteral("grp%1:%2").arg(n).arg(presetNames.value(n - 1));
    fields << QStringLiteral("end");
    return fields.join(QLatin1Char(';')).toUtf8();
}

void FakeKv649Matrix::apply(const QString &line)
{
    const QRegularExpression form(QStringLiteral("^#(\\w+?)\\s?(in|out|hdmi|tv)?(\\d+) (\\w+)=(.*)$"));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch())
        return;
    const QString verb = m.captured(1);
    const QString side = m.captured(2);
    const int n = m.captured(3).toInt();
    const QString key = m.captured(4);
    const QString value = m.captured(5);
    const int i = verb == QLatin1String("cec") ? n : n - 1;
    if (i < 0 || i >= 8)
        return;
    if (verb == QLatin1String("video_d") && key == QLatin1String("matrix"))
        routes[i] = value.toInt();
    else if (verb == QLatin1String("audio_d") && side == QLatin1String("in"))
        inputAudio[i] = value.toInt();
    else if (verb == QLatin1String("audio_d") && key == QLatin1String("iis"))
        analogOut[i] = value.toInt();
    else if (verb == QLatin1String("audio_d") && key == QLatin1String("spdif"))
        spdifOut[i] = value.toInt();
    else if (verb == QLatin1String("cec") && i < 2)
        displayPower[i] = value.toInt();
    else if (verb == QLatin1String("group") && key == QLatin1String("name"))
        presetNames[i] = value;
    else if (verb == QLatin1String("port") && side == QLatin1String("in"))
        inputNames[i] = value;
    else if (verb == QLatin1String("port") && side == QLatin1String("hdmi"))
        outputNames[i] = value;
}

HttpPeerReply FakeKv649Matrix::handle(const HttpPeerRequest &request)
{
    const QString target = QString::fromLatin1(request.target);
    if (request.method == "GET" && target == QLatin1String("/all_dat.get"))
        return HttpPeerReply::text(accountStatus, accountReply());
    if (request.method == "GET" && target.startsWith(QLatin1String("/video.get")))
        return HttpPeerReply::text(200, statusReply());
    if (request.method == "POST" && (target == QLatin1String("/video.set") || target == QLatin1String("/audio.set")
                                     || target == QLatin1String("/cec.set"))) {
        const QString body = QString::fromUtf8(request.body);
        commands.append({target.mid(1), body, m_clock.elapsed()});
        for (const QString &part : body.split(QLatin1Char('#'), Qt::SkipEmptyParts))
            apply(QLatin1Char('#') + part);
        return HttpPeerReply::text(200, "OK");
    }
    return HttpPeerReply::text(404, "not found");
}

} // namespace kelzo::test
