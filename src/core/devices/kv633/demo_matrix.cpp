#include "core/devices/kv633/demo_matrix.h"

#include "core/devices/framework/demo_refusal.h"
#include "core/devices/kv633/device.h"
#include "core/devices/kv633/parser.h"

#include <QRegularExpression>

namespace kelzo::kv633 {

namespace {

// "out2 matrix=3 onoff=1": the target and its settings.
struct CommandLine
{
    QString verb;
    QString target;
    QMap<QString, QString> values;
};

CommandLine readLine(const QString &line)
{
    CommandLine command;
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    command.verb = line.left(space);
    QString rest = space < 0 ? QString() : line.mid(space + 1);
    // A name runs to the end of its line.
    if (const qsizetype named = rest.indexOf(QLatin1String("str=")); named >= 0) {
        command.values.insert(QStringLiteral("str"), rest.mid(named + 4));
        rest = rest.left(named);
    }
    for (const QString &word : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        if (equals < 0)
            command.target = word;
        else
            command.values.insert(word.left(equals), word.mid(equals + 1));
    }
    return command;
}

} // namespace

DemoMatrix::DemoMatrix()
    : DemoStatusMatrix(sxmatrix::dialect(sxmatrix::SxFamily::kv633), demoStatus(),
                       {QStringLiteral("/video_set"), QStringLiteral("/audio_set"), QStringLiteral("/edid_set")})
{
}

std::optional<HttpResponse> DemoMatrix::refusal(const QString &line) const
{
    if (line.startsWith(QLatin1String("#preset:")))
        return demoRefusal(QStringLiteral("Demo mode is read only"));
    return std::nullopt;
}

bool DemoMatrix::apply(const QString &given)
{
    static const QRegularExpression numbered(QStringLiteral("^(out|in)(\\d+)$"));
    // The line without its "#" and the ";" a name line ends with.
    QString line = given.startsWith(QLatin1Char('#')) ? given.mid(1).trimmed() : given;
    if (line.endsWith(QLatin1Char(';')))
        line.chop(1);
    if (line.isEmpty())
        return true;
    const CommandLine command = readLine(line);
    if (command.verb.startsWith(QLatin1String("name"))) {
        bool number = false;
        const int slot = command.verb.mid(4).toInt(&number);
        return number && takeName(slot, command.values.value(QStringLiteral("str")), kPorts, kPorts, kPresets);
    }
    const QRegularExpressionMatch target = numbered.match(command.target);
    if (!target.hasMatch())
        return false;
    const int n = target.captured(2).toInt();
    if (command.verb == QLatin1String("edid")) {
        if (n < 1 || n > kPorts || !m_status.names)
            return false;
        // An input's EDID is reported as the text of the slot it took.
        const QString id = command.values.value(QStringLiteral("cfg"));
        const QList<EdidSlot> known = defaultEdidSlots();
        for (int index = 0; index < known.size(); ++index) {
            if (known[index].id != id)
                continue;
            QStringList &edids = (*m_status.names)[QStringLiteral("edids")];
            while (edids.size() < kEdidSlots)
                edids << QString();
            edids[12 + n - 1] = edids[index];
            return true;
        }
        return false;
    }
    if (n < 0 || n > kPorts)
        return false;
    const QList<int> outputs = n == 0 ? QList<int>{0, 1, 2, 3} : QList<int>{n - 1};
    for (auto it = command.values.cbegin(); it != command.values.cend(); ++it) {
        const int value = it.value().toInt();
        QString group;
        if (command.verb == QLatin1String("video_d"))
            group = it.key() == QLatin1String("matrix") ? QStringLiteral("video_mx") : QStringLiteral("video_nf");
        else if (command.verb == QLatin1String("audio_d"))
            group = it.key() == QLatin1String("hdmi") ? QStringLiteral("audio_hdmi") : QStringLiteral("audio_dec");
        else
            return false;
        for (const int output : outputs)
            m_status.set(group, output, group == QLatin1String("video_mx") ? value - 1 : value);
    }
    return true;
}

} // namespace kelzo::kv633
