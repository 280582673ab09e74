/*
 * Turns posted command lines into the state that the base class serves. The constructor installs
 * applyKv722() as the applyLine hook; a name line then changes names, a setting line changes
 * groups, and a line matching neither pattern changes nothing. linesTo() only reads the command
 * log.
 */
#include "peers/kv722/fake_kv722_matrix.h"

#include <QRegularExpression>

namespace kelzo::test {

FakeKv722Matrix::FakeKv722Matrix(QObject *parent) : FakeSxMatrix(sxmatrix::SxFamily::kv722, parent)
{
    applyLine = [this](const QString &line) { applyKv722(line); };
}

QStringList FakeKv722Matrix::linesTo(const QString &path) const
{
    QStringList list;
    for (const Command &c : commands)
        if (c.path == path)
            list << c.line;
    return list;
}

void FakeKv722Matrix::applyKv722(const QString &line)
{
    static const QRegularExpression setting(QStringLiteral("^#(video_d|audio_d) (in|out)(\\d+) (\\w+)=(\\d+)$"));
    static const QRegularExpression name(QStringLiteral("^#name (input|output|scene)(\\d) str=(.*)$"));
    if (const auto n = name.match(line); n.hasMatch()) {
        const QString key = n.captured(1) == QLatin1String("input")    ? QStringLiteral("inputs")
                            : n.captured(1) == QLatin1String("output") ? QStringLiteral("outputs")
                                                                       : QStringLiteral("presets");
        QStringList &list = names[key];
        const int index = n.captured(2).toInt();
        // Pads with default names up to the index, which counts from 0: index 2 on an empty inputs
        // list adds inputs1, inputs2 and inputs3, and the last is then replaced.
        while (list.size() <= index)
            list << key + QString::number(list.size() + 1);
        list[index] = n.captured(3);
        return;
    }
    const auto m = setting.match(line);
    if (!m.hasMatch())
        return;
    const bool input = m.captured(2) == QLatin1String("in");
    const int port = m.captured(3).toInt();
    const QString what = m.captured(4);
    const QMap<QString, QString> groupOf = {{QStringLiteral("source"), QStringLiteral("source_mx")},
                                            {QStringLiteral("resolution"), QStringLiteral("format")},
                                            {QStringLiteral("delay_value"), QStringLiteral("audio_delay_val")},
                                            {QStringLiteral("hdmi_onoff"), QStringLiteral("audio_hdmi_onoff")},
                                            {QStringLiteral("hdmi_source"), QStringLiteral("audio_hdmi_src")},
                                            {QStringLiteral("dec_onoff"), QStringLiteral("audio_dec_onoff")},
                                            {QStringLiteral("dec_source"), QStringLiteral("audio_dec_src")}};
    // Only "onoff" needs the direction to pick its group; the other words map to one group whether
    // the line says in or out.
    const QString group = what == QLatin1String("onoff") ? (input ? QStringLiteral("onoff_in") : QStringLiteral("onoff_out"))
                                                         : groupOf.value(what);
    // The delay group keeps a port's value at every second slot, so port 3 writes index 6 there
    // and index 3 elsewhere. The slots between are left alone.
    const int stride = group == QLatin1String("audio_delay_val") ? 2 : 1;
    // Port 255 addresses all four ports; any other number above 3 matches none and writes nothing.
    for (int p = 0; p < 4; ++p)
        if (p == port || port == 255)
            groups[group][p * stride] = m.captured(5).toInt();
}

} // namespace kelzo::test
