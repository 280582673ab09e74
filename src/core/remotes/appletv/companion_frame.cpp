/*
 * Turns a type and a body into wire bytes, and received bytes back into frames. Both directions
 * treat the four header bytes as input to the cipher, so the header must be exactly the one on the
 * wire. The reader keeps the tail of an unfinished frame between calls, and the caller passes the
 * cipher with each call.
 */
#include "core/remotes/appletv/companion_frame.h"

#include "core/remotes/appletv/chacha20_layer.h"
#include "core/crypto/chacha20_poly1305.h"

#include <exception>

namespace kelzo::appletv {

namespace {

QByteArray header(quint8 code, qsizetype length)
{
    QByteArray out(kCompanionHeaderBytes, '\0');
    out[0] = char(code);
    out[1] = char((length >> 16) & 0xFF);
    out[2] = char((length >> 8) & 0xFF);
    out[3] = char(length & 0xFF);
    return out;
}

} // namespace

// Only listed codes are cast; 2 or 10, for instance, becomes unknown, and the frame is still
// delivered.
CompanionFrameType companionFrameTypeFromCode(quint8 code)
{
    switch (code) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return CompanionFrameType(code);
    default:
        return CompanionFrameType::unknown;
    }
}

QByteArray companionEncodeFrame(CompanionFrameType type, const QByteArray &body, Chacha20Layer *cipher)
{
    const bool sealed = cipher && !body.isEmpty();
    // The header is authenticated with the body, so it must carry the sealed length before
    // encryption starts: a 100-byte body with a 16-byte tag announces 116.
    const QByteArray head = header(quint8(type), body.size() + (sealed ? crypto::kChaChaTagBytes : 0));
    return head + (sealed ? cipher->encrypt(body, head) : body);
}

QList<CompanionFrameReader::Item> CompanionFrameReader::feed(const QByteArray &bytes, Chacha20Layer *cipher)
{
    QList<Item> out;
    m_buffer += bytes;
    qsizetype pos = 0;
    while (m_buffer.size() - pos >= kCompanionHeaderBytes) {
        // The quint8 casts keep bytes from 0x80 up from turning negative. Bytes 00 01 2C give 256
        // + 44 = 300.
        const qsizetype length = (qsizetype(quint8(m_buffer[pos + 1])) << 16) | (qsizetype(quint8(m_buffer[pos + 2])) << 8)
                                 | qsizetype(quint8(m_buffer[pos + 3]));
        // Tested before waiting for the payload, so an oversized length never makes the buffer
        // grow towards it. Frames cut earlier in this call are still returned ahead of the fatal
        // item.
        if (length > kCompanionMaxFrameBytes) {
            m_buffer.clear();
            out.append(Item{std::nullopt,
                            QStringLiteral("Companion frame too large (%1 > %2)").arg(length).arg(kCompanionMaxFrameBytes),
                            true});
            return out;
        }
        if (m_buffer.size() - pos < kCompanionHeaderBytes + length)
            break;
        const QByteArray head = m_buffer.mid(pos, kCompanionHeaderBytes);
        QByteArray payload = m_buffer.mid(pos + kCompanionHeaderBytes, length);
        // Moved on before decryption, so a payload that fails is skipped and the loop continues at
        // the next header.
        pos += kCompanionHeaderBytes + length;
        try {
            if (cipher && !payload.isEmpty())
                payload = cipher->decrypt(payload, head);
            out.append(Item{CompanionFrame{companionFrameTypeFromCode(quint8(head[0])), payload}, QString(), false});
        } catch (const std::exception &error) {
            out.append(Item{std::nullopt, QString::fromUtf8(error.what()), false});
        }
    }
    m_buffer.remove(0, pos);
    return out;
}

} // namespace kelzo::appletv
