/*
 * Flattens the loaded port views into numbered rows for an editor and turns staged edits of those
 * rows into a save. editablePorts records in m_editedEntries which view list and key each row came
 * from, and saveStagedPorts looks the rows up there, so the rows must have been built before their
 * edits can be saved. After a save that was at least partly applied, the same table is brought up
 * to date.
 */
#include "core/devices/fabric/device.h"

#include "core/common/json_read.h"
#include "core/devices/fabric/port_config_save.h"
#include "core/devices/fabric/switch_models.h"
#include "core/devices/kinds/vlan_switch/port_editor_rules.h"

#include <QPointer>
#include <algorithm>

namespace kelzo::fabric {

namespace {

// The type a loaded entry shows: an access port off VLAN 1 is an input.
std::optional<PortRole> roleOfEntry(const Json &entry)
{
    const QString mode = textOrNumber(json::at(entry, {"mode"})).trimmed().toLower();
    // A missing or unreadable PVID counts as 1, so an access port without one ends up as
    // management, as does an unknown mode.
    const int pvid = asInt(json::at(entry, {"pvid"})).value_or(1);
    if (mode == QLatin1String("hybrid"))
        return PortRole::output;
    if (mode == QLatin1String("trunk"))
        return PortRole::trunk;
    if (mode == QLatin1String("access") && pvid != 1)
        return PortRole::input;
    return PortRole::management;
}

} // namespace

vlanswitch::PortEditingRules Device::portEditingRules() const
{
    vlanswitch::PortEditingRules rules;
    rules.appliesWhileTyping = false;
    rules.stagesEdits = true;
    rules.lastFourAreUplinks = true;
    rules.trunkPorts = true;
    return rules;
}

QList<vlanswitch::EditablePort> Device::editablePorts()
{
    struct Found
    {
        QString list;
        QString key;
        // Points into ports, so it is good only while ports stays unchanged; the function neither
        // edits ports nor suspends.
        const Json *entry;
        int switchId;
        int number;
    };
    std::vector<Found> found;
    for (const char *list : {"inputs", "outputs", "switch", "trunk"}) {
        const Json &view = json::at(ports, {list});
        if (!view.is_object())
            continue;
        for (auto it = view.begin(); it != view.end(); ++it)
            if (it.value().is_object())
                found.push_back({QString::fromLatin1(list), QString::fromStdString(it.key()), &it.value(),
                                 asInt(json::at(it.value(), {"switchId"})).value_or(0),
                                 asInt(json::at(it.value(), {"portNumber"})).value_or(0)});
    }
    // Orders by switch, then port number: switch 1 port 24 comes before switch 2 port 1. Entries
    // that tie keep the order in which the lists were visited.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.switchId != b.switchId ? a.switchId < b.switchId : a.number < b.number;
    });
    m_editedEntries.clear();
    QList<vlanswitch::EditablePort> editable;
    for (const Found &each : found) {
        vlanswitch::EditablePort port;
        // The row index is also the index into m_editedEntries, because both lists grow together
        // in this loop.
        port.port = int(editable.size());
        port.switchId = each.switchId;
        port.number = each.number;
        port.name = textOrNumber(json::at(*each.entry, {"portAlias"}));
        port.role = roleOfEntry(*each.entry);
        port.vlan = asInt(json::at(*each.entry, {"pvid"})).value_or(0);
        editable.append(port);
        m_editedEntries.append({each.list, each.key});
    }
    return editable;
}

QString Device::switchTitle(int switchId) const
{
    QString detail;
    for (const Json &entry : switches()) {
        if (!entry.is_object() || asInt(json::at(entry, {"switchId"})).value_or(0) != switchId)
            continue;
        QStringList parts;
        for (const char *field : {"alias", "ipaddr"})
            if (const QString text = textOrNumber(json::at(entry, {field})); !text.isEmpty())
                parts.append(text);
        detail = parts.join(QStringLiteral(" · "));
        break;
    }
    if (detail.isEmpty())
        detail = switchIpForId(switchId);
    return QStringLiteral("Switch %1").arg(switchId) + (detail.isEmpty() ? QString() : QStringLiteral(" · ") + detail);
}

QCoro::Task<vlanswitch::StagedSave> Device::saveStagedPorts(QList<vlanswitch::StagedPort> edits)
{
    QPointer<Device> self(this);
    QList<PortConfigRow> rows;
    for (const vlanswitch::StagedPort &edit : std::as_const(edits)) {
        // One row outside the table fails the whole save before any of it runs. The message counts
        // from 1, so row 4 is reported as port 5.
        if (edit.port < 0 || edit.port >= m_editedEntries.size())
            co_return vlanswitch::StagedSave{vlanswitch::StagedSave::Result::failed,
                                             QStringLiteral("port %1 is not on the page").arg(edit.port + 1), {}};
        rows.append({m_editedEntries.at(edit.port).first, m_editedEntries.at(edit.port).second, edit});
    }
    PortConfigSave save(this, rows);
    const vlanswitch::StagedSave result = co_await save.run();
    if (!self)
        co_return result;
    // The views were renumbered; the page's rows follow their entries.
    if (result.result == vlanswitch::StagedSave::Result::saved
        || result.result == vlanswitch::StagedSave::Result::savedWithErrors) {
        for (const PortConfigRow &row : save.rows())
            if (row.edit.port < m_editedEntries.size())
                m_editedEntries[row.edit.port] = {row.list, row.key};
        announce(DeviceChange::names);
    }
    co_return result;
}

} // namespace kelzo::fabric
