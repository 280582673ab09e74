// Finding the KV-627 units: the discovery poll and its merge into the unit
// lists, and the choice of the local address the units are reached from.
#include "core/devices/kv627/device.h"

#include "core/common/ipv4_text.h"
#include "core/common/json_read.h"
#include "core/common/udp_sender.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/device_transport.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/devices/kv627/iptv_cmd_codec.h"
#include "platform/services.h"

#include <QDebug>
#include <QHostAddress>
#include <QPointer>

namespace kelzo::kv627 {

namespace {

bool usableName(const QString &name)
{
    for (const QChar c : name)
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            return true;
    return false;
}

bool sameText(const Json &unit, const char *key, const QString &value)
{
    return unit.is_object() && unit.contains(key) && unit[key].is_string() && jsonText(unit, key) == value;
}

// Every key the unit has takes the message's value, but its id, and its name
// unless the message's name is usable.
void mergeInto(Json &unit, const Json &message)
{
    const bool nameUsable = usableName(jsonText(message, "name"));
    for (auto it = unit.begin(); it != unit.end(); ++it) {
        if (it.key() == "id" || (it.key() == "name" && !nameUsable) || !message.contains(it.key()))
            continue;
        it.value() = message[it.key()];
    }
}

int intSetting(const Json &scan, const char *key, int fallback)
{
    if (!scan.is_object() || !scan.contains(key))
        return fallback;
    return json::toInt32(scan[key], fallback);
}

class PollGuard
{
public:
    explicit PollGuard(Device *device) : m_device(device) { device->udpPollingInFlight = true; }
    ~PollGuard()
    {
        if (m_device)
            m_device->udpPollingInFlight = false;
    }

private:
    QPointer<Device> m_device;
};

} // namespace

QByteArray Device::generateUDPCommand(const QString &senderIp, int senderPort)
{
    return encodeIptvCmd(code::kDiscovery, QByteArray(9, '\0'), iptvNormalizeSenderIp(senderIp), senderPort);
}

Json Device::parseUdpMessage(const QByteArray &datagram, int nextId)
{
    const std::optional<IptvScanDevice> unit = parseIptvScanDevicePacket(datagram);
    if (!unit)
        return Json::object();
    const QString type = unit->isEncoder ? QStringLiteral("tx") : QStringLiteral("rx");
    QString name = removeNullCharacters(unit->name);
    if (!isPrintableAsciiName(name)) {
        qInfo().noquote() << QStringLiteral("KV627: device_name contains bs from UDP response, ignore name");
        name.clear();
    }
    Json message = {{"name", name},
                    {"ip", unit->ip},
                    {"port", unit->port},
                    {"groupId", unit->groupId},
                    {"connected", true},
                    {"id", nextId},
                    {"type", type},
                    {"device_state", unit->deviceState},
                    {"device_stream_type", unit->streamType},
                    {"device_streaming_mode", unit->streamingMode}};
    // A known unit's group id comes from the command channels, not from discovery.
    for (const Json &known : settings.value(type.toStdString(), Json::array()))
        if (sameText(known, "ip", unit->ip)) {
            if (known.contains("groupId") && known["groupId"].is_number_integer())
                message["groupId"] = known["groupId"];
            break;
        }
    if (!name.isEmpty())
        updateDeviceByIp(unit->ip, std::nullopt, name);
    return message;
}

bool Device::mergeDiscoveryReplies(const QList<UdpReply> &replies)
{
    int nextId = 1;
    for (const char *list : {"rx", "tx"})
        for (const Json &unit : settings.value(list, Json::array()))
            if (unit.is_object())
                nextId = std::max(nextId, int(json::toIntIn(json::at(unit, {"id"}), 0, std::numeric_limits<int>::max() - 1, 0, json::Beyond::clamp)) + 1);
    const size_t before = discoveredUnits.size();
    bool changed = false;
    const auto dropDiscovered = [this](const std::function<bool(const Json &)> &match) {
        Json kept = Json::array();
        for (const Json &entry : discoveredUnits)
            if (!match(entry))
                kept.push_back(entry);
        discoveredUnits = std::move(kept);
    };

    for (const UdpReply &reply : replies) {
        if (pauseTimer.value_or(false)) {
            qInfo().noquote() << QStringLiteral("KV627: udpPolling: paused mid-merge");
            break;
        }
        if (reply.data.size() < 64)
            continue;
        // A unit answers for itself: a reply naming another address is not believed.
        if (const std::optional<IptvScanDevice> said = parseIptvScanDevicePacket(reply.data); said && said->ip != reply.sender) {
            qInfo().noquote() << QStringLiteral("KV627: udpPolling: a reply from %1 names %2; ignored").arg(reply.sender, said->ip);
            continue;
        }
        Json message = parseUdpMessage(reply.data, nextId);
        if (message.empty())
            continue;
        const QString name = jsonText(message, "name");
        const QString ip = jsonText(message, "ip");
        const bool nameUsable = usableName(name);
        Json &list = settings[jsonText(message, "type").toStdString()];
        if (!list.is_array())
            list = Json::array();

        Json *byNameAndIp = nullptr;
        Json *byName = nullptr;
        Json *byIp = nullptr;
        for (Json &unit : list) {
            if (!byNameAndIp && sameText(unit, "name", name) && sameText(unit, "ip", ip))
                byNameAndIp = &unit;
            if (!byName && nameUsable && name != QLatin1String("IPRX") && name != QLatin1String("IPTX") && sameText(unit, "name", name))
                byName = &unit;
            if (!byIp && sameText(unit, "ip", ip))
                byIp = &unit;
        }
        if (byNameAndIp) {
            mergeInto(*byNameAndIp, message);
            dropDiscovered([&](const Json &e) { return sameText(e, "name", name) && sameText(e, "ip", ip); });
            qInfo().noquote() << QStringLiteral("KV627: updated %1 (%2)").arg(name, ip);
            changed = true;
        } else if (byName) {
            mergeInto(*byName, message);
            dropDiscovered([&](const Json &e) { return sameText(e, "name", name); });
            qInfo().noquote() << QStringLiteral("KV627: updated %1 (%2) at id: %3").arg(name, ip).arg(byName->value("id", 0));
            changed = true;
        } else if (!byIp) {
            const bool listed = std::any_of(discoveredUnits.begin(), discoveredUnits.end(),
                                            [&](const Json &e) { return sameText(e, "name", name) && sameText(e, "ip", ip); });
            if (!listed) {
                message["id"] = nextId;
                discoveredUnits.push_back(message);
                qInfo().noquote() << QStringLiteral("KV627: added %1 (%2) at id: %3").arg(name, ip).arg(nextId);
                ++nextId;
                changed = true;
            }
        } else {
            qInfo().noquote() << QStringLiteral("KV627: Found IP match, updating unit at IP %1 with name %2 at id: %3")
                                     .arg(ip, jsonText(*byIp, "name"))
                                     .arg(byIp->value("id", 0));
            mergeInto(*byIp, message);
            (*byIp)["connected"] = true;
            dropDiscovered([&](const Json &e) { return sameText(e, "ip", ip); });
            changed = true;
        }
    }
    return changed || discoveredUnits.size() != before;
}

QCoro::Task<> Device::udpPolling(std::optional<int> listenDuration_s, std::optional<int> multicastHops)
{
    if (udpPollingInFlight) {
        qInfo().noquote() << QStringLiteral("KV627: udpPolling: already in flight, skip");
        co_return;
    }
    QPointer<Device> self(this);
    PollGuard guard(this);
    const QString local = co_await ensureLocalIp(true);
    if (!self)
        co_return;
    const QString sender = iptvNormalizeSenderIp(local);
    const Json scan = settings.value("scanParams", Json::object());
    const int seconds = listenDuration_s.value_or(intSetting(scan, "listenDuration", 5));
    qInfo().noquote() << QStringLiteral("KV627: udpPolling: bind/sender=%1 port=%2 listen=%3s").arg(sender).arg(udpPort).arg(seconds);

    UdpListenOptions options;
    options.broadcast = true;
    options.sendRepeats = 2;
    options.sendRepeatGap = std::chrono::milliseconds(120);
    options.multicastHops = multicastHops.value_or(intSetting(scan, "multicastHops", 255));
    options.buildSendData = [sender](quint16 localPort) { return generateUDPCommand(sender, localPort); };
    // The socket listens on every address, so that broadcast answers reach it
    // too; the requests leave from the chosen card, also as its directed broadcast.
    if (isIpv4(local) && local != QLatin1String("127.0.0.1"))
        if (const std::optional<QString> broadcast = directedBroadcastOf(local)) {
            options.sourceAddress = local;
            options.alsoSendTo << *broadcast;
        }
    const QList<UdpReply> replies =
        co_await transport().sendAndListenUdp(udpPort, QByteArray(), QString(), std::chrono::seconds(std::max(0, seconds)), options);
    if (!self)
        co_return;
    qInfo().noquote() << QStringLiteral("KV627: udpPolling: %1 datagram(s)").arg(replies.size());

    bool changed = mergeDiscoveryReplies(replies);
    if (!pauseTimer.value_or(false) && ++udpPollCount >= 2) {
        udpPollCount = 0;
        discoveryWindowExhausted = true;
        changed = true;
        qInfo().noquote() << QStringLiteral("KV627: udpPolling: discovery window exhausted (2 polls)");
    }
    if (changed || !discoveredUnits.empty())
        announce(DeviceChange::status);
}

void Device::resetUdpDiscoveryWindow()
{
    udpPollCount = 0;
    discoveryWindowExhausted = false;
}

QCoro::Task<> Device::applyDiscoveryBind(std::optional<QString> address)
{
    const QString trimmed = address.value_or(QString()).trimmed();
    const bool valid = address && isIpv4(trimmed);
    if (settings.contains("scanParams") && settings["scanParams"].is_object())
        settings["scanParams"]["bindLocalIp"] = valid ? trimmed : QString();
    QPointer<Device> self(this);
    if (!valid) {
        co_await initializeIp();
        if (!self)
            co_return;
    } else {
        localIp = trimmed;
    }
    resetUdpDiscoveryWindow();
    announce(DeviceChange::status);
    qInfo().noquote() << QStringLiteral("KV627: applyDiscoveryBind: localIp=%1 (device-only)").arg(localIp);
}

// --- interface choice ---

std::optional<QString> Device::discoveryBindLocalIp() const
{
    const Json scan = settings.value("scanParams", Json());
    if (!scan.is_object() || !scan.contains("bindLocalIp"))
        return std::nullopt;
    const Json &value = scan["bindLocalIp"];
    const QString text = (value.is_string() ? jsonText(scan, "bindLocalIp") : QString::fromStdString(value.dump())).trimmed();
    if (text.isEmpty() || text.toLower() == QLatin1String("auto") || !isIpv4(text))
        return std::nullopt;
    return text;
}

bool Device::nicStillPresent(const QString &ip) const
{
    for (const ip694::LocalIpv4Nic &nic : ip694::LocalIpv4(network()).listLocalIpv4Nics())
        if (nic.ip == ip)
            return true;
    return false;
}

QStringList Device::preferredScanPrefixes() const
{
    QStringList prefixes;
    const auto add = [&](const QString &address) {
        if (!isIpv4(address) || address.startsWith(QLatin1String("127.")) || address == QLatin1String("0.0.0.0"))
            return;
        const QString prefix = address.section(QLatin1Char('.'), 0, 2) + QLatin1Char('.');
        if (!prefixes.contains(prefix))
            prefixes << prefix;
    };
    if (item.ipaddr.isSet())
        add(item.ipaddr.get());
    for (const char *list : {"rx", "tx"}) {
        const Json units = settings.value(list, Json::array());
        if (!units.is_array())
            continue;
        for (const Json &unit : units)
            if (unit.is_object())
                add(jsonText(unit, "ip"));
    }
    return prefixes;
}

QCoro::Task<> Device::initializeIp()
{
    if (const std::optional<QString> chosen = discoveryBindLocalIp(); chosen && nicStillPresent(*chosen)) {
        localIp = *chosen;
        qInfo().noquote() << QStringLiteral("KV627: initializeIp: device NIC → ") + localIp;
        co_return;
    }
    const ip694::LocalIpv4 cards(network());
    for (const QString &prefix : preferredScanPrefixes())
        if (const std::optional<QString> onPrefix = cards.localIpv4OnPrefix(prefix)) {
            localIp = *onPrefix;
            qInfo().noquote() << QStringLiteral("KV627: initializeIp: matched unit subnet → ") + localIp;
            co_return;
        }
    if (const NetworkInfo *info = network()) {
        if (const std::optional<InterfaceAddress> wifi = info->wifiAddress()) {
            const QString ip = wifi->address.toString();
            if (isIpv4(ip) && !ip.startsWith(QLatin1String("127."))) {
                localIp = ip;
                qInfo().noquote() << QStringLiteral("KV627: initializeIp: wifi → ") + localIp;
                co_return;
            }
        }
    }
    const QList<ip694::LocalIpv4Nic> nics = cards.listLocalIpv4Nics();
    if (!nics.isEmpty()) {
        localIp = nics.first().ip;
        qInfo().noquote() << QStringLiteral("KV627: initializeIp: preferred NIC → %1 (%2)").arg(localIp, nics.first().name);
        co_return;
    }
    // 0.0.0.0 is no address to name as the sender or to listen on for answers.
    if (!isIpv4(localIp) || localIp == QLatin1String("0.0.0.0"))
        localIp = QStringLiteral("127.0.0.1");
}

QCoro::Task<QString> Device::ensureLocalIp(bool realignToUnits)
{
    if (const std::optional<QString> chosen = discoveryBindLocalIp(); chosen && nicStillPresent(*chosen)) {
        localIp = *chosen;
        // A copy: the task's result is moved out of what co_return names.
        co_return QString(localIp);
    }
    const QStringList prefixes = preferredScanPrefixes();
    const bool onUnitSubnet = prefixes.isEmpty() || std::any_of(prefixes.cbegin(), prefixes.cend(), [this](const QString &p) {
                                  return localIp.startsWith(p);
                              });
    if (!isIpv4(localIp) || localIp == QLatin1String("127.0.0.1") || localIp == QLatin1String("0.0.0.0")
        || (realignToUnits && !onUnitSubnet)) {
        QPointer<Device> self(this);
        co_await initializeIp();
        if (!self)
            co_return QString();
    }
    co_return QString(localIp);
}

std::optional<QString> Device::directedBroadcastOf(const QString &ip) const
{
    const NetworkInfo *info = network();
    if (!info)
        return std::nullopt;
    const QHostAddress wanted(ip);
    for (const InterfaceAddress &card : info->ipv4Addresses()) {
        if (card.address != wanted)
            continue;
        if (!card.broadcast.isNull())
            return card.broadcast.toString();
        const quint32 mask = card.netmask.isNull() ? 0xFFFFFF00u : card.netmask.toIPv4Address();
        return QHostAddress((wanted.toIPv4Address() & mask) | ~mask).toString();
    }
    return std::nullopt;
}

} // namespace kelzo::kv627
