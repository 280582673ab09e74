#pragma once

// Frames of the TCL LAN remote channel (a 4-byte big-endian length, then the
// payload) and its AES-128-CBC payload cipher with PKCS#7 padding.
#include <QByteArray>
#include <optional>

namespace kelzo::tcl {

class TclLanCrypto
{
public:
    static constexpr quint32 kMaxFrameBytes = 1048576;

    static QByteArray buildFrame(const QByteArray &payload);
    // The length in the first 4 bytes; nothing with fewer than 4.
    static std::optional<quint32> parseFrameLength(const QByteArray &bytes);

    // The sets start every payload from one fixed initialisation vector whose
    // value we do not have. Until we do, this is empty and the LAN channel of
    // a set that asks for encryption is not used (the remote falls back to its
    // other transports). Everything else of the cipher is in place.
    static std::optional<QByteArray> initialisationVector();
    static QByteArray key();

    // Padding added; throws when no IV is known (or for a bad IV).
    static QByteArray encrypt(const QByteArray &plain, const QByteArray &iv);
    // An empty input comes back as it is. Throws RemoteError for a length that
    // is not a multiple of 16.
    static QByteArray decrypt(const QByteArray &cipher, const QByteArray &iv);
    static QByteArray pkcs7Pad(const QByteArray &data);
    // Lenient: input that does not end in valid padding comes back unchanged.
    static QByteArray pkcs7Unpad(const QByteArray &data);
};

} // namespace kelzo::tcl
