#include "core/remotes/appletv/hap_credentials.h"

#include <QStringList>

namespace kelzo::appletv {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

std::optional<HapCredentials> HapCredentials::tryParse(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(':'));
    if (parts.size() != 4)
        return std::nullopt;
    try {
        return HapCredentials{hexDecode(parts[0]), hexDecode(parts[1]), hexDecode(parts[2]), hexDecode(parts[3])};
    } catch (const HexFormatError &) {
        return std::nullopt;
    }
}

QString HapCredentials::toStorageString() const
{
    return hexEncode(accessoryPublicKey) + QLatin1Char(':') + hexEncode(controllerSeed) + QLatin1Char(':')
           + hexEncode(accessoryId) + QLatin1Char(':') + hexEncode(controllerId);
}

QString HapCredentials::hexEncode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QByteArray HapCredentials::hexDecode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() % 2 != 0)
        throw HexFormatError(QStringLiteral("Odd-length hex: ") + trimmed);
    QByteArray out;
    out.reserve(trimmed.size() / 2);
    for (qsizetype i = 0; i < trimmed.size(); i += 2) {
        const int high = hexDigit(trimmed[i]);
        const int low = hexDigit(trimmed[i + 1]);
        if (high < 0 || low < 0)
            throw HexFormatError(QStringLiteral("Invalid hex digits \"%1\" at %2").arg(trimmed.mid(i, 2)).arg(i));
        out.append(char(high * 16 + low));
    }
    return out;
}

} // namespace kelzo::appletv
