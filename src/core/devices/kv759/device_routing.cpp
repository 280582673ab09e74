#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/devices/kinds/vlan_switch/switch_routing.h"
#include "core/devices/kinds/vlan_switch/switch_settings.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/devices/kv759/parser.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv759 {

using json::key;
using vlanswitch::switchIdFrom;

namespace {

void routingLog(const QString &line)
{
    qInfo().noquote() << line;
}

// A queued VLAN write of one output; its arguments live in its own frame.
QCoro::Task<bool> outputWrite(QPointer<Device> device, int output, std::optional<int> input, int vlan, QString address)
{
    if (!device)
        co_return false;
    const bool taken = co_await device->updatePortVlanCfg(output, kOutputMode, vlan, address);
    if (!taken && device)
        device->routeNotTaken(output, input);
    co_return taken;
}


// Each number once, in its first place.
QList<int> once(const QList<int> &numbers, const QList<int> &without = {})
{
    QList<int> kept;
    for (const int n : numbers)
        if (!kept.contains(n) && !without.contains(n))
            kept.append(n);
    return kept;
}

QString listText(const QList<int> &numbers)
{
    QStringList texts;
    for (const int n : numbers)
        if (n > 0)
            texts.append(QString::number(n));
    return texts.join(QLatin1Char(','));
}

} // namespace

QString Device::membershipKey(int switchId, int output)
{
    return vlanswitch::routeWriteKey(switchId, output);
}

int Device::storedPvidOf(int port, int switchId) const
{
    const Json &list = json::arrayAt(json::at(settings, {key(switchId)}), {kVlanPortKey, "data", "ports"});
    const int index = port - offsetOf(switchId);
    if (index < 0 || index >= int(list.size()) || !list[index].is_object())
        return 1;
    return int(json::memberInt(list[index], "pvid", 1));
}

SwitchPortInfo Device::_getSwitchPortInfo(int port)
{
    _ensureOptionsInitialized();
    return vlanswitch::locatePort(ports, switches(), port, kDefaultPortCount, recordAddress(),
                                  [this](const Json &entry) -> std::optional<QString> {
                                      const QString address = _normalizeSwitchIp(json::at(entry, {"ipaddr"}));
                                      return !address.isEmpty() && !placeholder(address) ? std::optional<QString>(address)
                                                                                         : std::nullopt;
                                  });
}

QCoro::Task<bool> Device::updatePortVlanCfg(int port, int portMode, int pvid, std::optional<QString> switchIp,
                                            QList<int> taggedVlans, QList<int> untaggedVlans)
{
    QString address = recordAddress();
    if (switchIp)
        address = switchIp->trimmed();
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const SwitchPortInfo info = _getSwitchPortInfo(port);
    if (!switchIp)
        address = info.switchIp;
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    if (!sendsTo(address)) {
        routingLog(QStringLiteral("updatePortVlanCfg: no usable address for port %1").arg(port));
        co_return false;
    }
    QList<int> untagged{pvid};
    untagged.append(untaggedVlans);
    untagged = once(untagged);
    const QList<int> tagged = once(taggedVlans, untagged);
    const QByteArray body = formEncode({{QStringLiteral("JUMP"), QStringLiteral("save/ethernet_vlan_portCfg.asp")},
                                        {QStringLiteral("port"), QString::number(info.localPort + 1)},
                                        {QStringLiteral("operateTag"), QStringLiteral("1")},
                                        {QStringLiteral("operateUtag"), QStringLiteral("1")},
                                        {QStringLiteral("portMode"), QString::number(portMode)},
                                        {QStringLiteral("portPvid"), QString::number(pvid)},
                                        {QStringLiteral("tagRadio"), QStringLiteral("1")},
                                        {QStringLiteral("tagVlanList"), listText(tagged)},
                                        {QStringLiteral("utagRadio"), QStringLiteral("1")},
                                        {QStringLiteral("untagVlanList"), listText(untagged)}});
    co_return co_await writeForm(address, kSetPortVlanPath, body, QStringLiteral("updatePortVlanCfg"));
}

QCoro::Task<bool> Device::sendRouting(Routes routes, vlanswitch::QueuedWrites *writes)
{
    try {
        const QList<QPair<int, Routes>> bySwitch = vlanswitch::routesBySwitch(routes, ports);
        for (const auto &[output, input] : routes) {
            const std::string inputKey = key(input);
            const bool inputExists = ports.contains(inputKey) && ports[inputKey].is_object();
            if (inputExists && !json::hasValue(ports[inputKey], "vlanId")) {
                const std::optional<int> id = switchIdFrom(json::at(ports[inputKey], {"switchId"}));
                int vlan = 1;
                if (id)
                    vlan = storedPvidOf(input, *id);
                ports[inputKey]["vlanId"] = vlan;
            }
            const std::string outputKey = key(output);
            if (ports.contains(outputKey) && json::memberText(ports[outputKey], "portType") == QLatin1String("Output"))
                ports[outputKey]["input"] = input;
        }
        parseSettings();
        for (const auto &[switchId, switchRoutes] : bySwitch) {
            const Json *entry = vlanswitch::switchEntryOf(switches(), switchId);
            if (!entry)
                continue;
            const QString address = _normalizeSwitchIp(json::at(*entry, {"ipaddr"}));
            if (!sendsTo(address))
                continue;
            for (const auto &[output, input] : switchRoutes) {
                const int vlan = int(json::memberInt(json::at(ports, {key(input)}), "vlanId", 1));
                QPointer<Device> self(this);
                vlanswitch::queueWrite(*m_queue, writes, membershipKey(switchId, output),
                           [self, output = output, input = input, vlan, address] {
                               return outputWrite(self, output, input, vlan, address);
                           });
            }
        }
        updateLists();
        localChange();
        co_return true;
    } catch (const KelzoException &error) {
        routingLog(error.message());
        co_return false;
    }
}

bool Device::disconnectOutputs(const QList<int> &outputs, vlanswitch::QueuedWrites *writes)
{
    const QList<int> taken = vlanswitch::takeOutputsOff(ports, outputs);
    parseSettings();
    for (const int output : taken) {
        const SwitchPortInfo info = _getSwitchPortInfo(output);
        if (!sendsTo(info.switchIp))
            continue;
        QPointer<Device> self(this);
        const QString address = info.switchIp;
        vlanswitch::queueWrite(*m_queue, writes, membershipKey(info.switchId, output),
                   [self, output, address] { return outputWrite(self, output, std::nullopt, 1, address); });
    }
    updateLists();
    localChange();
    return true;
}

void Device::routeNotTaken(int output, std::optional<int> input)
{
    routingLog(QStringLiteral("The switch did not take the VLAN write of output %1").arg(output));
    if (!vlanswitch::forgetRoute(ports, output, input))
        return;
    parseSettings();
    updateLists();
    localChange();
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    return vlanswitch::routeSwitchOutputs(this, std::move(outputs), std::move(input));
}

QCoro::Task<Outcome> Device::routeAllOutputs(MatrixPort input)
{
    co_return co_await routeOutputs(outputPorts(), input);
}

} // namespace kelzo::kv759
