#include "core/devices/kv758/device.h"

#include "core/common/json_read.h"
#include "core/devices/kv758/switch_pages.h"

#include <QSet>
#include <algorithm>

namespace kelzo::kv758 {

QList<vlanswitch::SwitchEntry> Device::switchEntries() const
{
    return vlanswitch::switchEntriesFromJson(switches(), kDefaultPortCount);
}

void Device::applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries)
{
    vlanswitch::replaceSwitchList(settings, entries);
    ports = parsePorts(settings);
    updateLists();
    writeStateIntoRecord();
    localChange();
}

bool Device::hasSwitchAddress() const
{
    const Json &list = switches();
    return std::any_of(list.begin(), list.end(),
                       [this](const Json &entry) { return sendsTo(textOf(json::at(entry, {"ipaddr"}))); });
}

bool Device::showsSwitchIds() const
{
    return json::memberBool(json::at(settings, {"options"}), "showSwitchId", false);
}

void Device::setShowSwitchIds(bool shown)
{
    _ensureOptionsInitialized();
    settings["options"]["showSwitchId"] = shown;
    updateLists();
    writeStateIntoRecord();
    bumpRefresh();
}

QList<PortEntry> Device::filterablePorts(PortSide side) const
{
    // A switch matrix has no scenes or video walls to filter.
    if (side != PortSide::inputs && side != PortSide::outputs)
        return {};
    const QLatin1String type = side == PortSide::inputs ? QLatin1String("Input") : QLatin1String("Output");
    struct Listed
    {
        qint64 switchId;
        qint64 index;
        PortEntry entry;
    };
    QList<Listed> listed;
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const Json &port = it.value();
        if (textOf(json::at(port, {"portType"})) != type)
            continue;
        const bool shown = json::at(port, {"show"}) != Json(false);
        listed.append({json::memberInt(port, "switchId"), json::memberInt(port, "portIndex"),
                       PortEntry{QString::fromStdString(it.key()), getPortName(port), shown}});
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        return a.switchId != b.switchId ? a.switchId < b.switchId : a.index < b.index;
    });
    QList<PortEntry> entries;
    for (const Listed &l : std::as_const(listed))
        entries.append(l.entry);
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    // The lists hold copies of the port entries: they take the flag anew.
    if (vlanswitch::setPortShownIn(ports, side, key, shown))
        updateLists();
}

void Device::keepPortFilter()
{
    parseSettings();
    writeStateIntoRecord();
    bumpRefresh();
}

} // namespace kelzo::kv758
