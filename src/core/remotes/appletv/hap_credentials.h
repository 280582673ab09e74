#pragma once

// The outcome of pairing with one Apple TV, kept in the device record as four
// lowercase hex runs joined by ":".
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::appletv {

class HexFormatError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

struct HapCredentials
{
    QByteArray accessoryPublicKey; // the Apple TV's long-term Ed25519 key
    QByteArray controllerSeed;     // our long-term Ed25519 private key
    QByteArray accessoryId;        // the Apple TV's pairing identifier
    QByteArray controllerId;       // our pairing identifier

    // Nothing for no text, or for text that is not four hex runs.
    static std::optional<HapCredentials> tryParse(const std::optional<QString> &text);
    QString toStorageString() const;

    static QString hexEncode(const QByteArray &bytes);
    // Throws HexFormatError for an odd length or a character that is not hex.
    static QByteArray hexDecode(const QString &text);

    bool operator==(const HapCredentials &) const = default;
};

} // namespace kelzo::appletv
