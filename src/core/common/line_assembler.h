#pragma once

// Cuts a byte stream from a device's command line into text lines. Bytes are
// kept until their line's "\n" arrives and each line is decoded whole, so how
// the network splits the stream never shows in the lines, not even around a
// byte that is not UTF-8 (a Latin-1 "é", a character cut short).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

class LineAssembler
{
public:
    // The lines that `chunk` completes, in order, without their "\n" (a "\r"
    // before it stays). Bytes that are not UTF-8 become U+FFFD.
    QStringList feed(QByteArrayView chunk);
    // The text after the last "\n", not yet a line.
    QString pending() const { return QString::fromUtf8(m_bytes); }
    bool hasPending() const { return !m_bytes.isEmpty(); }
    // Ends the stream: the unfinished line, if any (a character the stream
    // cut off reads as U+FFFD), and a fresh start.
    std::optional<QString> finish();
    void reset();

private:
    QByteArray m_bytes;
};

} // namespace kelzo
