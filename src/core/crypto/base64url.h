#pragma once

// Base64url without padding (RFC 4648 section 5), as tokens and keys travel.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace kelzo::crypto {

QByteArray toBase64Url(QByteArrayView data);
// Accepts the text with or without "=" padding; nullopt for any other character.
std::optional<QByteArray> fromBase64Url(QByteArrayView text);

} // namespace kelzo::crypto
