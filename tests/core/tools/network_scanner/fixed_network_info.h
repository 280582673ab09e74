#pragma once

// The computer's network as a test sets it: its IPv4 addresses and the
// default route's gateway.
#include "platform/services.h"

#include <QHostAddress>
#include <QList>
#include <optional>

namespace kelzo::test {

class FixedNetworkInfo : public NetworkInfo
{
public:
    QList<InterfaceAddress> addresses;
    QHostAddress defaultGateway;
    QList<InterfaceAddress> ipv4Addresses() const override { return addresses; }
    std::optional<InterfaceAddress> wifiAddress() const override
    {
        for (const auto &a : addresses)
            if (a.wireless)
                return a;
        return std::nullopt;
    }
    QHostAddress gateway() const override { return defaultGateway; }
};

// An address of a /24 on wlan0 or eth0.
inline InterfaceAddress interfaceAddress(const char *ip, bool wireless)
{
    InterfaceAddress a;
    a.interfaceName = wireless ? QStringLiteral("wlan0") : QStringLiteral("eth0");
    a.address = QHostAddress(QString::fromLatin1(ip));
    a.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
    a.wireless = wireless;
    return a;
}

} // namespace kelzo::test
