/*
 * Classifies the text forms of image keys and maps between content types, file extensions and
 * leading bytes. The store uses these functions to decide what it may keep and under which file
 * name. They hold no state, and the checks on addresses and types ignore letter case and
 * surrounding blanks.
 */
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/model/image_component.h"

#include <QCryptographicHash>
#include <QUrl>

namespace kelzo::layout {

namespace {

// Drops parameters, so "Image/PNG; charset=x" is compared as "image/png".
QString imageMediaTypeOf(const QString &contentType)
{
    const qsizetype semicolon = contentType.indexOf(QLatin1Char(';'));
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}

std::optional<QString> lowerImageUrlPath(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    // The path leaves out query and fragment, so "/a.SVG?v=1" still ends in ".svg" for the
    // callers' suffix tests.
    return parsed.path().toLower();
}

} // namespace

bool isOnlineLayoutImageUrl(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    return !lower.isEmpty() && (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")));
}

bool isSvgLayoutImageUrl(const QString &text)
{
    const auto path = lowerImageUrlPath(text);
    return path && path->endsWith(QLatin1String(".svg"));
}

bool isCacheableOnlineLayoutImageUrl(const QString &text)
{
    return isOnlineLayoutImageUrl(text) && !isSvgLayoutImageUrl(text);
}

std::optional<QString> localLayoutImageSha256(const QString &text)
{
    if (!isLocalLayoutImageRef(text))
        return std::nullopt;
    // sizeof counts the terminating null of the prefix array, hence the 1 taken off: the hash
    // starts at position 9.
    return text.trimmed().mid(qsizetype(sizeof(kLocalImageRefPrefix) - 1));
}

bool isLayoutImageStoreKey(const QString &text)
{
    return isOnlineLayoutImageUrl(text) || localLayoutImageSha256(text).has_value();
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString layoutImageCacheKey(const QString &url)
{
    // Letter case and query stay part of the hash, so addresses that differ in either get separate
    // cache files.
    return sha256Hex(url.trimmed().toUtf8());
}

bool isRasterLayoutImageContentType(const std::optional<QString> &contentType)
{
    return !contentType || imageMediaTypeOf(*contentType) != QLatin1String("image/svg+xml");
}

// The content type wins over the address: "image/png" for "/a.jpg" gives ".png". A type that is
// not known here falls through to the path, so "application/octet-stream" for "/a.jpeg" gives
// ".jpg".
QString layoutImageExtensionFrom(const std::optional<QString> &contentType, const QString &url)
{
    if (contentType) {
        const QString type = imageMediaTypeOf(*contentType);
        if (type == QLatin1String("image/jpeg") || type == QLatin1String("image/jpg"))
            return QStringLiteral(".jpg");
        for (const char *known : {"png", "gif", "webp", "bmp"})
            if (type == QLatin1String("image/") + QLatin1String(known))
                return QLatin1Char('.') + QLatin1String(known);
        if (type == QLatin1String("image/svg+xml"))
            return QStringLiteral(".svg");
    }
    const auto path = lowerImageUrlPath(url);
    if (!path)
        return QStringLiteral(".bin");
    for (const char *known : {".jpg", ".jpeg", ".png", ".gif", ".webp", ".svg", ".bmp"}) {
        if (path->endsWith(QLatin1String(known)))
            return QLatin1String(known) == QLatin1String(".jpeg") ? QStringLiteral(".jpg") : QString::fromLatin1(known);
    }
    return QStringLiteral(".bin");
}

QString mediaTypeFromExtension(const QString &extension)
{
    QString ext = extension.trimmed().toLower();
    if (ext.isEmpty())
        return QStringLiteral("application/octet-stream");
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return QStringLiteral("image/jpeg");
    if (ext == QLatin1String(".svg"))
        return QStringLiteral("image/svg+xml");
    for (const char *known : {"png", "gif", "webp", "bmp"})
        if (ext == QLatin1Char('.') + QLatin1String(known))
            return QLatin1String("image/") + QLatin1String(known);
    return QStringLiteral("application/octet-stream");
}

QString mediaTypeFromMagicBytes(const QByteArray &bytes)
{
    // The length tests ask for more bytes than the signatures compared, so a fragment that merely
    // starts right is not given an image type.
    if (bytes.size() >= 3 && bytes.startsWith("\xFF\xD8"))
        return QStringLiteral("image/jpeg");
    if (bytes.size() >= 8 && bytes.startsWith("\x89PNG"))
        return QStringLiteral("image/png");
    if (bytes.size() >= 6 && bytes.startsWith("GIF"))
        return QStringLiteral("image/gif");
    // RIFF is a container for other formats too; the four bytes after its size field, at offset 8,
    // name the content.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return QStringLiteral("application/octet-stream");
}

std::optional<QString> normalizedImageExtension(const QString &extension)
{
    QString ext = extension.trimmed().toLower();
    if (ext.isEmpty())
        return QStringLiteral(".png");
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    // The length includes the dot, so 2 to 9 means one to eight characters after it, and a lone
    // "." is refused.
    if (ext.size() < 2 || ext.size() > 9)
        return std::nullopt;
    for (qsizetype i = 1; i < ext.size(); ++i) {
        const QChar c = ext[i];
        // Plain ASCII ranges keep separators and further dots out of the file name, and match the
        // extension pattern by which the store later recognises its files.
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return std::nullopt;
    }
    if (ext == QLatin1String(".jpeg"))
        return QStringLiteral(".jpg");
    return ext;
}

} // namespace kelzo::layout
