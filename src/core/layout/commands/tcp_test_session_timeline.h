#pragma once

// What a TCP test session sent and received, in order, as the command
// editor's timeline box lists it; and the display form of device text.
#include <QDateTime>
#include <QList>
#include <QString>

namespace kelzo::layout {

// Every character outside space to tilde becomes "." (line ends, tabs and
// all non-ASCII letters included).
QString toAsciiDisplay(const QString &text);
// "[HH:MM:SS] " + the display text of `text`.
QString testLogLine(const QString &text, const QTime &time);

enum class TcpTestEventKind { sent, received };

struct TcpTestTimelineEntry
{
    QDateTime time;
    TcpTestEventKind kind = TcpTestEventKind::sent;
    QString text;
    // Bytes written for a sent entry; characters for a received one.
    qint64 byteCount = 0;

    QString formatTime() const;
    bool operator==(const TcpTestTimelineEntry &) const = default;
};

class TcpTestSessionTimeline
{
public:
    void addSent(const QString &text, qint64 byteCount);
    void addReceived(const QString &text, qint64 byteCount);
    void clear() { m_entries.clear(); }

    const QList<TcpTestTimelineEntry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // One line per entry: "[HH:MM:SS] → text (n bytes)", "←" for received.
    QString formatForDisplay() const;

private:
    QList<TcpTestTimelineEntry> m_entries;
};

} // namespace kelzo::layout
