/*
 * Records sent and received text with the local time at the moment of adding, and renders the
 * entries as one string in the order they were added. The log line helper stands apart from the
 * timeline: it takes its time from the caller and masks the text, while the timeline keeps and
 * shows text unmasked.
 */
#include "core/layout/commands/tcp_test_session_timeline.h"

#include <QStringList>

namespace kelzo::layout {

QString toAsciiDisplay(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    // Works per UTF-16 unit, so a character above U+FFFF, held as two surrogates, shows as two
    // dots.
    for (const QChar c : text)
        shown.append(c.unicode() >= 0x20 && c.unicode() <= 0x7E ? c : QLatin1Char('.'));
    return shown;
}

QString testLogLine(const QString &text, const QTime &time)
{
    return QLatin1Char('[') + time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ") + toAsciiDisplay(text);
}

QString TcpTestTimelineEntry::formatTime() const
{
    return time.time().toString(QStringLiteral("HH:mm:ss"));
}

void TcpTestSessionTimeline::addSent(const QString &text, qint64 byteCount)
{
    m_entries.append({QDateTime::currentDateTime(), TcpTestEventKind::sent, text, byteCount});
}

void TcpTestSessionTimeline::addReceived(const QString &text, qint64 byteCount)
{
    m_entries.append({QDateTime::currentDateTime(), TcpTestEventKind::received, text, byteCount});
}

QString TcpTestSessionTimeline::formatForDisplay() const
{
    QStringList lines;
    // The text goes in as stored, so a line break inside it carries on into the output.
    for (const TcpTestTimelineEntry &entry : m_entries)
        lines << QLatin1Char('[') + entry.formatTime() + QStringLiteral("] ")
                     + (entry.kind == TcpTestEventKind::sent ? QStringLiteral("→") : QStringLiteral("←"))
                     + QLatin1Char(' ') + entry.text + QStringLiteral(" (") + QString::number(entry.byteCount)
                     + QStringLiteral(" bytes)");
    return lines.join(QLatin1Char('\n'));
}

} // namespace kelzo::layout
