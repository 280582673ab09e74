#pragma once

// The messages of the Android Debug Bridge on the wire: a 24-byte header of
// little-endian words (command, two arguments, payload length, payload sum,
// the command's complement) and the payload.
#include <QByteArray>
#include <QByteArrayView>

namespace kelzo {

struct AdbMessage
{
    quint32 command = 0;
    quint32 arg0 = 0;
    quint32 arg1 = 0;
    QByteArray data;
};

QByteArray adbFrame(const AdbMessage &message);

// Cuts the bytes of one connection into messages, however they were split.
class AdbFrameReader
{
public:
    // The largest payload taken; a longer one is refused as malformed.
    static constexpr quint32 kMaxPayload = 1024 * 1024;

    enum class Next { message, needMore, malformed };

    void append(QByteArrayView bytes) { m_buffer.append(bytes); }
    // Takes the next whole message off what was received. A header that does
    // not hold together is Malformed, and so is everything after it.
    Next next(AdbMessage *message);
    qsizetype buffered() const { return m_buffer.size(); }
    void clear();

private:
    QByteArray m_buffer;
    bool m_malformed = false;
};

} // namespace kelzo
