#pragma once

// The forms of the layout image store's keys (local image references and
// online image addresses), their file extensions and media types.
#include <QByteArray>
#include <QString>
#include <optional>

namespace kelzo::layout {

inline constexpr char kLocalImageRefPrefix[] = "kv2local:";
// The largest image stored, read or downloaded.
inline constexpr qint64 kMaxLayoutImageBytes = 2097152;

bool isOnlineLayoutImageUrl(const QString &text);
bool isSvgLayoutImageUrl(const QString &text);
bool isCacheableOnlineLayoutImageUrl(const QString &text);
bool isLayoutImageStoreKey(const QString &text);
// The hash part of a local image reference; none for anything else.
std::optional<QString> localLayoutImageSha256(const QString &text);
// Lower-case hex SHA-256 of the trimmed address.
QString layoutImageCacheKey(const QString &url);
// Lower-case hex SHA-256 of bytes.
QString sha256Hex(const QByteArray &bytes);

// Only SVG is refused; no content type counts as raster.
bool isRasterLayoutImageContentType(const std::optional<QString> &contentType);
// ".jpg", ".png", ... from the content type, else from the address's path;
// ".bin" when neither says.
QString layoutImageExtensionFrom(const std::optional<QString> &contentType, const QString &url);
QString mediaTypeFromExtension(const QString &extension);
QString mediaTypeFromMagicBytes(const QByteArray &bytes);

// A caller's extension made safe for a file name: trimmed, lower case, with
// its dot, ".jpeg" read as ".jpg", empty read as ".png". None when it is not
// a dot and up to eight letters or digits.
std::optional<QString> normalizedImageExtension(const QString &extension);

} // namespace kelzo::layout
