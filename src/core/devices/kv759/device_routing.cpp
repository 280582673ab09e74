#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/devices/kv759/parser.h"

#include <QDebug>

namespace kelzo::kv759 {

using json::key;

namespace {

void routingLog(const QString &line)
{
    qInfo().noquote() << line;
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

int Device::storedInputVlan(int port, int switchId) const
{
    const Json &list = json::arrayAt(json::at(settings, {key(switchId)}), {kVlanPortKey, "data", "ports"});
    const int index = port - offsetOf(switchId);
    if (index < 0 || index >= int(list.size()) || !list[index].is_object())
        return 1;
    return int(json::memberInt(list[index], "pvid", 1));
}

QCoro::Task<bool> Device::writeOutputVlan(int output, int vlan, QString address)
{
    return updatePortVlanCfg(output, kOutputMode, vlan, address);
}

QCoro::Task<bool> Device::updatePortVlanCfg(int port, int portMode, int pvid, std::optional<QString> switchIp,
                                            QList<int> taggedVlans, QList<int> untaggedVlans)
{
    QString address = recordAddress();
    if (switchIp)
        address = switchIp->trimmed();
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const vlanswitch::SwitchPortInfo info = _getSwitchPortInfo(port);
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

} // namespace kelzo::kv759
