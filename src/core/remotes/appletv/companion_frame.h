#pragma once

// Companion frames on the wire: a type byte, a 24-bit big-endian length and
// the payload. Once the session is encrypted a non-empty payload is the
// ChaCha20-Poly1305 ciphertext of the body and its tag, sealed with the
// 4-byte header as associated data.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::appletv {

class Chacha20Layer;

enum class CompanionFrameType : quint8 {
    unknown = 0,
    noOp = 1,
    psStart = 3,
    psNext = 4,
    pvStart = 5,
    pvNext = 6,
    uOpack = 7,
    eOpack = 8,
    pOpack = 9,
};

CompanionFrameType companionFrameTypeFromCode(quint8 code);

struct CompanionFrame
{
    CompanionFrameType type = CompanionFrameType::unknown;
    QByteArray payload; // the body, decrypted
};

constexpr qsizetype kCompanionMaxFrameBytes = 1048576;
constexpr int kCompanionHeaderBytes = 4;

// Header and payload of one frame; the body is sealed when a cipher is given
// and the body is not empty. Throws CryptoError.
QByteArray companionEncodeFrame(CompanionFrameType type, const QByteArray &body, Chacha20Layer *cipher);

// Cuts received bytes into frames, in order, keeping an unfinished frame
// until the rest of it arrives.
class CompanionFrameReader
{
public:
    struct Item
    {
        std::optional<CompanionFrame> frame;
        // A frame that could not be read; `fatal` when the stream cannot go on.
        QString error;
        bool fatal = false;
    };

    // With a cipher, non-empty payloads are decrypted; a payload that fails
    // gives an error item and the frames after it are still read. A length
    // above the maximum empties the buffer and ends with a fatal item.
    QList<Item> feed(const QByteArray &bytes, Chacha20Layer *cipher);
    void clear() { m_buffer.clear(); }
    qsizetype buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};

} // namespace kelzo::appletv
