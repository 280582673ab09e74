#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/devices/kv759/parser.h"

#include <QSet>
#include <algorithm>

namespace kelzo::kv759 {

QList<vlanswitch::SwitchEntry> Device::switchEntries() const
{
    return vlanswitch::switchEntriesFromJson(switches(), kDefaultPortCount);
}

void Device::applySwitchEntries(const QList<vlanswitch::SwitchEntry> &entries)
{
    _ensureOptionsInitialized();
    QSet<qint64> ids;
    for (const vlanswitch::SwitchEntry &entry : entries)
        if (entry.switchId)
            ids.insert(*entry.switchId);
    settings["options"]["switches"] = vlanswitch::switchEntriesToJson(entries);
    settings["options"]["switchCount"] = entries.size();
    // What was read from a switch that is gone, or renumbered, goes with it.
    QList<std::string> gone;
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        bool number = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&number);
        if (number && !ids.contains(id))
            gone.append(it.key());
    }
    for (const std::string &k : gone)
        settings.erase(k);
    ports = parsePorts(settings);
    updateLists();
    writeStateIntoRecord();
    localChange();
}

bool Device::hasSwitchAddress() const
{
    const Json &list = switches();
    return std::any_of(list.begin(), list.end(),
                       [this](const Json &entry) { return sendsTo(_normalizeSwitchIp(json::at(entry, {"ipaddr"}))); });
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
    const QList<Json> &list = side == PortSide::inputs ? inputList : outputList;
    QList<PortEntry> entries;
    for (const Json &port : list)
        entries.append(PortEntry{QString::number(json::memberInt(port, "portIndex")), getPortName(port),
                                 json::at(port, {"show"}) != Json(false)});
    return entries;
}

void Device::setPortShown(PortSide side, const QString &key, bool shown)
{
    if (side != PortSide::inputs && side != PortSide::outputs)
        return;
    const std::string k = key.toStdString();
    const QLatin1String type = side == PortSide::inputs ? QLatin1String("Input") : QLatin1String("Output");
    if (!ports.contains(k) || json::memberText(ports[k], "portType") != type)
        return;
    ports[k]["show"] = shown;
    updateLists();
}

void Device::keepPortFilter()
{
    parseSettings();
    writeStateIntoRecord();
    bumpRefresh();
}

} // namespace kelzo::kv759
