/*
 * Plays the matrix's side of a command line: patterns that must fit the whole line are tried in
 * turn, and the first match writes its value into the status record. Ports count from 1 in a line
 * and from 0 in the record. A line that nothing fits changes nothing and returns false.
 */
#include "core/devices/kv645/demo_matrix.h"

#include "core/devices/kv645/device.h"
#include "core/devices/kv645/parser.h"

#include <QRegularExpression>

namespace kelzo::kv645 {

DemoMatrix::DemoMatrix()
    : DemoStatusMatrix(sxmatrix::dialect(sxmatrix::SxFamily::kv645), demoStatus(),
                       {QStringLiteral("/output.set*"), QStringLiteral("/input.set*"), QStringLiteral("/preset.set*")})
{
}

bool DemoMatrix::apply(const QString &line)
{
    static const QRegularExpression route(QStringLiteral("^#video_d out([1-4]) matrix=([1-4])$"));
    static const QRegularExpression output(QStringLiteral("^#(video_d|audio_d) out([1-8]) (onoff|hdmi|dec)=([01])$"));
    static const QRegularExpression embed(QStringLiteral("^#audio_d in([1-4]) enc=([01])$"));
    static const QRegularExpression name(QStringLiteral("^#name(\\d+) str=(.+)$"));
    // Neither has a state the status reports: the demo takes them as they come.
    static const QRegularExpression stateless(QStringLiteral("^#(power poc[1-4]=[01]|preset:[1-8] exe=[01])$"));
    if (const auto m = route.match(line); m.hasMatch()) {
        // "#video_d out3 matrix=2" stores 1 at index 2.
        m_status.set(QStringLiteral("out_souece"), m.captured(1).toInt() - 1, m.captured(2).toInt() - 1);
        return true;
    }
    if (const auto m = output.match(line); m.hasMatch()) {
        const int n = m.captured(2).toInt();
        const QString key = m.captured(3);
        const bool twin = n > kRoutedOutputs;
        QString group = key == QLatin1String("onoff") ? QStringLiteral("out_onff")
                        : key == QLatin1String("hdmi") ? QStringLiteral("out_audio_hdmi")
                                                        : QStringLiteral("out_audio_dec");
        // The pattern lets dec through for outputs 5 to 8, but the record has no such group for
        // the twins, so the line is turned down before a group name is made up.
        if (twin && key == QLatin1String("dec"))
            return false;
        if (twin)
            group += QLatin1Char('2');
        // "#audio_d out6 hdmi=1" sets index 1 of out_audio_hdmi2.
        m_status.set(group, twin ? n - 1 - kRoutedOutputs : n - 1, m.captured(4).toInt());
        return true;
    }
    if (const auto m = embed.match(line); m.hasMatch()) {
        m_status.set(QStringLiteral("in_audio_embed"), m.captured(1).toInt() - 1, m.captured(2).toInt());
        return true;
    }
    if (const auto m = name.match(line); m.hasMatch())
        return takeName(m.captured(1).toInt(), m.captured(2), kInputs, kOutputs, kPresets);
    return stateless.match(line).hasMatch();
}

} // namespace kelzo::kv645
