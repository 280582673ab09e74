#include "core/common/host_address_key.h"

#include "core/common/ipv4_text.h"

#include <QHostAddress>

namespace kelzo {

QString hostAddressKey(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (const std::optional<quint32> v4 = parseIpv4(trimmed, {false, true, true}))
        return QHostAddress(*v4).toString();
    if (trimmed.contains(u':')) {
        QHostAddress v6;
        if (v6.setAddress(trimmed.toString()) && v6.protocol() == QAbstractSocket::IPv6Protocol)
            return v6.toString().toLower();
    }
    QString name = trimmed.toString().toLower();
    if (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

} // namespace kelzo
