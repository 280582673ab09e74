/*
 * Picks three unquoted form values out of the raw HTML by pattern, in any letter case and any
 * order, and brings the MAC to one spelling so that two settings can be compared as text.
 */
#include "core/devices/kv627/provisioning/ip687_lanset_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv627 {

std::optional<Ip687LanSettings> Ip687LansetParser::parse(const QString &page)
{
    constexpr auto caseless = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression address(QStringLiteral("(?:name=)?IP\\s+value=([0-9.]+)"), caseless);
    static const QRegularExpression mask(QStringLiteral("(?:name=)?MK\\s+value=([0-9.]+)"), caseless);
    // Captures 17 hex digits or colons, the length of a fully padded MAC.
    static const QRegularExpression mac(QStringLiteral("(?:name=)?MA\\s+value=([0-9a-f:]{17})"), caseless);
    const QRegularExpressionMatch a = address.match(page);
    const QRegularExpressionMatch k = mask.match(page);
    const QRegularExpressionMatch m = mac.match(page);
    if (!a.hasMatch() || !k.hasMatch() || !m.hasMatch())
        return std::nullopt;
    return Ip687LanSettings{a.captured(1), k.captured(1), normalizeMac(m.captured(1))};
}

QString Ip687LansetParser::normalizeMac(const QString &mac)
{
    const QString lower = mac.toLower();
    QStringList parts = lower.split(QLatin1Char(':'));
    if (parts.size() != 6)
        return lower;
    // Pads short parts only: 0:1A:2:B:C:D becomes 00:1a:02:0b:0c:0d, and a longer part stays as it
    // is.
    for (QString &part : parts)
        part = part.rightJustified(2, QLatin1Char('0'));
    return parts.join(QLatin1Char(':'));
}

} // namespace kelzo::kv627
