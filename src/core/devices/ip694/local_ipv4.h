#pragma once

// Which local IPv4 address talks to the endpoints: the computer's physical
// cards in order of preference (Wi-Fi, then wired, then the rest), virtual
// adapters left out, and the subnet prefixes that match a card to a unit.
#include <QList>
#include <QString>
#include <optional>

namespace kelzo {
class NetworkInfo;
}

namespace kelzo::ip694 {

struct LocalIpv4Nic
{
    QString name;
    QString ip;
    bool operator==(const LocalIpv4Nic &) const = default;
};

// The two fields an endpoint client is made with.
struct Ip694ClientBind
{
    std::optional<QString> bindLocalIp;
    QString factorySubnetPrefix;
};

class LocalIpv4
{
public:
    // Without a network service no card is known.
    explicit LocalIpv4(const NetworkInfo *network) : m_network(network) {}

    // Virtual adapters, tunnels, bridges and loopback.
    static bool isSkippedInterface(const QString &name);
    // 0 Wi-Fi, 1 wired, 2 anything else.
    static int physicalNetworkInterfaceRank(const QString &name);
    static std::optional<QString> pickPreferredLocalIpv4(const QList<LocalIpv4Nic> &candidates);
    // "10.1.2." for 10.1.2.3; none unless four octets of 0..255.
    static std::optional<QString> ipv4Slash24Prefix(const QString &ip);
    // "169.254." for link-local hosts, else their /24 prefix.
    static std::optional<QString> bindPrefixForRemoteHost(const QString &host);

    // Every address once, by rank then address text.
    QList<LocalIpv4Nic> listLocalIpv4Nics() const;
    bool isLocalIpv4Present(const QString &ip) const;
    std::optional<QString> localIpv4OnPrefix(const QString &prefix) const;
    // "192.168.0." or "169.254.", where factory-fresh units are looked for.
    QString resolveIp694ScanBindPrefix() const;
    Ip694ClientBind resolveIp694ClientBind(const std::optional<QString> &preferred) const;
    // For one unit: a card on its subnet first, else the preferred one, else
    // one on the factory subnet.
    std::optional<QString> resolveIp694BindLocalIp(const std::optional<QString> &preferred,
                                                   const QString &remoteHost) const;
    // The name of the card that holds the address; empty when none does.
    QString interfaceNameOf(const QString &ip) const;

private:
    // (address, interface name) of the cards that are not skipped, in the system's order.
    QList<LocalIpv4Nic> physicalAddresses() const;

    const NetworkInfo *m_network;
};

} // namespace kelzo::ip694
