#include "core/devices/kv627/provisioning/ip681_root_parser.h"

#include "core/devices/kv627/provisioning/ip681_response_parser.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::kv627 {

std::optional<Ip681RootPageSettings> Ip681RootParser::parse(const QString &html)
{
    static const QRegularExpression macSpan(QStringLiteral("id=\"cfg_macaddr\"[^>]*>([^<]+)<"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression octetField(QStringLiteral("id=\"(cfg_(?:ipaddr|netmask))\\d+\"[^>]*value=\"(\\d+)\""),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch mac = macSpan.match(html);
    if (!mac.hasMatch())
        return std::nullopt;
    QStringList address;
    QStringList netmask;
    for (const QRegularExpressionMatch &field : octetField.globalMatch(html)) {
        bool ok = false;
        const int octet = field.captured(2).toInt(&ok);
        if (!ok)
            continue;
        const QString name = field.captured(1).toLower();
        if (name == QLatin1String("cfg_ipaddr"))
            address << QString::number(octet);
        else if (name == QLatin1String("cfg_netmask"))
            netmask << QString::number(octet);
    }
    if (address.size() != 4 || netmask.size() != 4)
        return std::nullopt;
    return Ip681RootPageSettings{address.join(QLatin1Char('.')), netmask.join(QLatin1Char('.')),
                                 Ip681ResponseParser::normalizeMac(mac.captured(1))};
}

} // namespace kelzo::kv627
