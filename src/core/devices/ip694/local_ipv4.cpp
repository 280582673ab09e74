#include "core/devices/ip694/local_ipv4.h"

#include "platform/services.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace kelzo::ip694 {

bool LocalIpv4::isSkippedInterface(const QString &name)
{
    static const QStringList contained = {
        QStringLiteral("vethernet"), QStringLiteral("virtual"),    QStringLiteral("vmware"),   QStringLiteral("hyper-v"),
        QStringLiteral("hyperv"),    QStringLiteral("vbox"),       QStringLiteral("virtualbox"), QStringLiteral("docker"),
        QStringLiteral("wsl"),       QStringLiteral("tap"),        QStringLiteral("tun"),      QStringLiteral("vpn"),
        QStringLiteral("wireguard"), QStringLiteral("nordlynx"),   QStringLiteral("nordvpn"),  QStringLiteral("zerotier"),
        QStringLiteral("hamachi"),   QStringLiteral("tailscale"),  QStringLiteral("npcap"),    QStringLiteral("loopback"),
        QStringLiteral("pseudo")};
    // Linux's own names of loopback, container and VM links and WireGuard,
    // by prefix so that "wlo1" or "enp0s31f6" stay.
    static const QStringList linuxPrefixes = {QStringLiteral("veth"), QStringLiteral("br-"), QStringLiteral("virbr"),
                                              QStringLiteral("wg"), QStringLiteral("lxdbr")};
    const QString lower = name.toLower();
    if (lower == QLatin1String("lo"))
        return true;
    for (const QString &word : contained)
        if (lower.contains(word))
            return true;
    for (const QString &prefix : linuxPrefixes)
        if (lower.startsWith(prefix))
            return true;
    return false;
}

int LocalIpv4::physicalNetworkInterfaceRank(const QString &name)
{
    const QString n = name.toLower();
    if (n.contains(QLatin1String("wi-fi")) || n.contains(QLatin1String("wifi")) || n.contains(QLatin1String("wlan"))
        || n.contains(QLatin1String("wireless")) || n.startsWith(QLatin1String("wl")))
        return 0;
    if (n.contains(QLatin1String("ethernet")) || n.contains(QLatin1String("eth")) || n.startsWith(QLatin1String("en"))
        || n.contains(QLatin1String("local area connection")))
        return 1;
    return 2;
}

std::optional<QString> LocalIpv4::pickPreferredLocalIpv4(const QList<LocalIpv4Nic> &candidates)
{
    if (candidates.isEmpty())
        return std::nullopt;
    // The first of the best rank: ties keep the system's order.
    const auto it = std::min_element(candidates.begin(), candidates.end(), [](const LocalIpv4Nic &a, const LocalIpv4Nic &b) {
                   return physicalNetworkInterfaceRank(a.name) < physicalNetworkInterfaceRank(b.name);
               });
    return it->ip;
}

std::optional<QString> LocalIpv4::ipv4Slash24Prefix(const QString &ip)
{
    const QStringList parts = ip.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    for (const QString &part : parts) {
        bool ok = false;
        const int octet = part.toInt(&ok);
        if (!ok || octet < 0 || octet > 255)
            return std::nullopt;
    }
    return parts.mid(0, 3).join(QLatin1Char('.')) + QLatin1Char('.');
}

std::optional<QString> LocalIpv4::bindPrefixForRemoteHost(const QString &host)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return std::nullopt;
    if (h.startsWith(QLatin1String("169.254.")))
        return QStringLiteral("169.254.");
    return ipv4Slash24Prefix(h);
}

QList<LocalIpv4Nic> LocalIpv4::physicalAddresses() const
{
    QList<LocalIpv4Nic> out;
    if (!m_network)
        return out;
    for (const InterfaceAddress &a : m_network->ipv4Addresses()) {
        if (isSkippedInterface(a.interfaceName) || a.address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const QString ip = a.address.toString();
        if (ip.isEmpty() || ip.startsWith(QLatin1String("127.")) || ip == QLatin1String("0.0.0.0"))
            continue;
        out << LocalIpv4Nic{a.interfaceName, ip};
    }
    return out;
}

QList<LocalIpv4Nic> LocalIpv4::listLocalIpv4Nics() const
{
    QList<LocalIpv4Nic> pairs = physicalAddresses();
    std::stable_sort(pairs.begin(), pairs.end(), [](const LocalIpv4Nic &a, const LocalIpv4Nic &b) {
        const int ra = physicalNetworkInterfaceRank(a.name);
        const int rb = physicalNetworkInterfaceRank(b.name);
        return ra != rb ? ra < rb : a.ip < b.ip;
    });
    QList<LocalIpv4Nic> out;
    QSet<QString> seen;
    for (const LocalIpv4Nic &nic : std::as_const(pairs))
        if (!seen.contains(nic.ip)) {
            seen.insert(nic.ip);
            out << nic;
        }
    return out;
}

bool LocalIpv4::isLocalIpv4Present(const QString &ip) const
{
    const QString wanted = ip.trimmed();
    if (wanted.isEmpty())
        return false;
    const QList<LocalIpv4Nic> nics = listLocalIpv4Nics();
    return std::any_of(nics.begin(), nics.end(), [&](const LocalIpv4Nic &n) { return n.ip == wanted; });
}

std::optional<QString> LocalIpv4::localIpv4OnPrefix(const QString &prefix) const
{
    if (prefix.isEmpty())
        return std::nullopt;
    QList<LocalIpv4Nic> onPrefix;
    for (const LocalIpv4Nic &nic : physicalAddresses())
        if (nic.ip.startsWith(prefix))
            onPrefix << nic;
    return pickPreferredLocalIpv4(onPrefix);
}

QString LocalIpv4::resolveIp694ScanBindPrefix() const
{
    if (localIpv4OnPrefix(QStringLiteral("192.168.0.")))
        return QStringLiteral("192.168.0.");
    if (localIpv4OnPrefix(QStringLiteral("169.254.")))
        return QStringLiteral("169.254.");
    return QStringLiteral("192.168.0.");
}

Ip694ClientBind LocalIpv4::resolveIp694ClientBind(const std::optional<QString> &preferred) const
{
    const QString p = preferred.value_or(QString()).trimmed();
    if (!p.isEmpty() && isLocalIpv4Present(p))
        return {p, ipv4Slash24Prefix(p).value_or(QStringLiteral("192.168.0."))};
    return {std::nullopt, resolveIp694ScanBindPrefix()};
}

std::optional<QString> LocalIpv4::resolveIp694BindLocalIp(const std::optional<QString> &preferred,
                                                          const QString &remoteHost) const
{
    if (const auto prefix = bindPrefixForRemoteHost(remoteHost))
        if (const auto onPrefix = localIpv4OnPrefix(*prefix))
            return onPrefix;
    const QString p = preferred.value_or(QString()).trimmed();
    if (!p.isEmpty() && isLocalIpv4Present(p))
        return p;
    return localIpv4OnPrefix(resolveIp694ScanBindPrefix());
}

QString LocalIpv4::interfaceNameOf(const QString &ip) const
{
    for (const LocalIpv4Nic &nic : physicalAddresses())
        if (nic.ip == ip)
            return nic.name;
    return {};
}

} // namespace kelzo::ip694
