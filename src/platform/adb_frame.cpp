#include "platform/adb_frame.h"

namespace kelzo {

namespace {

constexpr qsizetype kHeaderBytes = 24;

void appendWord(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

quint32 wordAt(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) | (quint32(quint8(bytes[at + 1])) << 8) | (quint32(quint8(bytes[at + 2])) << 16)
           | (quint32(quint8(bytes[at + 3])) << 24);
}

} // namespace

QByteArray adbFrame(const AdbMessage &message)
{
    quint32 sum = 0;
    for (const char c : message.data)
        sum += quint8(c);
    QByteArray frame;
    frame.reserve(kHeaderBytes + message.data.size());
    appendWord(frame, message.command);
    appendWord(frame, message.arg0);
    appendWord(frame, message.arg1);
    appendWord(frame, quint32(message.data.size()));
    appendWord(frame, sum);
    appendWord(frame, message.command ^ 0xFFFFFFFF);
    frame.append(message.data);
    return frame;
}

AdbFrameReader::Next AdbFrameReader::next(AdbMessage *message)
{
    if (m_malformed)
        return Next::malformed;
    if (m_buffer.size() < kHeaderBytes)
        return Next::needMore;
    const quint32 length = wordAt(m_buffer, 12);
    if (length > kMaxPayload || (wordAt(m_buffer, 0) ^ 0xFFFFFFFF) != wordAt(m_buffer, 20)) {
        m_malformed = true;
        return Next::malformed;
    }
    if (m_buffer.size() < kHeaderBytes + qsizetype(length))
        return Next::needMore;
    message->command = wordAt(m_buffer, 0);
    message->arg0 = wordAt(m_buffer, 4);
    message->arg1 = wordAt(m_buffer, 8);
    message->data = m_buffer.mid(kHeaderBytes, length);
    m_buffer.remove(0, kHeaderBytes + qsizetype(length));
    return Next::message;
}

void AdbFrameReader::clear()
{
    m_buffer.clear();
    m_malformed = false;
}

} // namespace kelzo
