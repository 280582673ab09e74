#include "core/layout/commands/parse_target_lines.h"

#include <QStringList>

namespace kelzo::layout {

namespace {

bool isPortDigits(QStringView text)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

ParsedTargetRow hostLine(const QString &line)
{
    if (line.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || line.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return {std::nullopt, line, std::nullopt};
    const qsizetype colon = line.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && colon < line.size() - 1 && isPortDigits(QStringView(line).mid(colon + 1))) {
        const QString before = line.left(colon);
        const bool single = !before.contains(QLatin1Char(':'));
        const bool bracketed = before.size() > 2 && before.startsWith(QLatin1Char('[')) && before.endsWith(QLatin1Char(']'))
                               && before.count(QLatin1Char(']')) == 1;
        if (single || bracketed)
            return {std::nullopt, before, line.mid(colon + 1).toLongLong()};
    }
    return {std::nullopt, line, std::nullopt};
}

} // namespace

QList<ParsedTargetRow> parseTargetLines(const QString &text)
{
    QList<ParsedTargetRow> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        QString line = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.contains(QLatin1Char('\t'))) {
            QStringList parts;
            for (const QString &part : line.split(QLatin1Char('\t'))) {
                const QString trimmed = part.trimmed();
                if (!trimmed.isEmpty())
                    parts << trimmed;
            }
            if (parts.isEmpty())
                continue;
            if (parts.size() >= 3) {
                bool ok = false;
                const qint64 port = parts.at(2).toLongLong(&ok, 10);
                rows << ParsedTargetRow{parts.at(0), parts.at(1), ok ? std::optional<qint64>(port) : std::nullopt};
                continue;
            }
            if (parts.size() == 2) {
                rows << ParsedTargetRow{parts.at(0), parts.at(1), std::nullopt};
                continue;
            }
            line = parts.at(0);
        }
        rows << hostLine(line);
    }
    return rows;
}

} // namespace kelzo::layout
