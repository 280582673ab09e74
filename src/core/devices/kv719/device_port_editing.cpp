/*
 * Turns the device's switch ports into rows for the shared port editor and passes name and role
 * edits back to the switches. Both kinds of edit end in setSwitchPort, where a role text other
 * than Input, Output or Mgmt means rename only. VLAN edits are refused, and portEditsDone
 * refreshes the lists.
 */
#include "core/devices/kv719/device.h"

#include "core/devices/kv719/route_lists.h"

namespace kelzo::kv719 {

using vlanswitch::EditablePort;

namespace {

// An unrecognised text, such as the "Unknown" of switchPorts(), gives no role. applyPortRole turns
// that back into "Unknown", so a port of unread role is not given a new one.
std::optional<PortRole> roleOf(const QString &text)
{
    if (text == QLatin1String("Input"))
        return PortRole::input;
    if (text == QLatin1String("Output"))
        return PortRole::output;
    if (text == QLatin1String("Mgmt"))
        return PortRole::management;
    return std::nullopt;
}

} // namespace

vlanswitch::PortEditingRules Device::portEditingRules() const
{
    vlanswitch::PortEditingRules rules;
    rules.namePattern = false;
    rules.maxNameLength = 32;
    rules.editsVlans = false;
    rules.appliesWhileTyping = false;
    return rules;
}

QList<EditablePort> Device::editablePorts()
{
    QList<EditablePort> editable;
    for (const SwitchPort &port : switchPorts()) {
        EditablePort typed;
        typed.port = port.index;
        typed.switchId = port.switchId;
        typed.number = port.number;
        typed.name = port.name;
        typed.role = roleOf(port.role);
        editable.append(typed);
    }
    return editable;
}

// The first entry with this number decides, and empty texts are skipped: switch 2 with alias Lab
// and no ipaddr gives "Switch 2 · Lab", an unlisted switch 2 just "Switch 2".
QString Device::switchTitle(int switchId) const
{
    QStringList details;
    for (const Json &entry : switches()) {
        if (json::memberInt(entry, "switchId") != switchId)
            continue;
        for (const char *name : {"alias", "ipaddr"})
            if (const QString text = json::memberText(entry, name); !text.isEmpty())
                details.append(text);
        break;
    }
    QString title = QStringLiteral("Switch ") + QString::number(switchId);
    if (!details.isEmpty())
        title += QStringLiteral(" · ") + details.join(QStringLiteral(" · "));
    return title;
}

QCoro::Task<bool> Device::applyPortName(int port, QString name)
{
    // "Unknown" makes setPortMode keep the port's present role and change its name alone.
    co_return co_await setSwitchPort(std::move(name), port, QStringLiteral("Unknown"));
}

QCoro::Task<bool> Device::applyPortRole(int port, std::optional<PortRole> role, QString name)
{
    co_return co_await setSwitchPort(std::move(name), port, role ? portRoleText(*role) : QStringLiteral("Unknown"));
}

QCoro::Task<bool> Device::applyInputVlan(int port, int vlan, QList<int> switchVlans)
{
    Q_UNUSED(port);
    Q_UNUSED(vlan);
    Q_UNUSED(switchVlans);
    // The switches route by their own port pages, not by VLANs set here.
    co_return false;
}

void Device::portEditsDone()
{
    updateLists();
}

} // namespace kelzo::kv719
