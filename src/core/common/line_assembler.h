#pragma once

// Cuts a byte stream from a device's command line into text lines. A line cut
// across two reads is kept until its "\n" arrives, and a UTF-8 character cut
// across two reads is decoded whole, so how the network splits the stream
// never shows in the lines.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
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
    const QString &pending() const { return m_tail; }
    bool hasPending() const { return !m_tail.isEmpty(); }
    // Ends the stream: the unfinished line, if any, and a fresh start (the
    // bytes of a character the stream cut off are dropped).
    std::optional<QString> finish();
    void reset();

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_tail;
};

} // namespace kelzo
