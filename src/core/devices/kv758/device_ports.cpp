/*
 * Sends port, VLAN, save and reboot commands to the switches and patches the stored pages to
 * match. The port updates use _getSwitchPortInfo() to turn a global port number into a local port,
 * build a form and pass it to write(). saveConfiguration() and reboot() instead visit the switches
 * one after another through postOnce() and gather the ids of those that failed. A coroutine that
 * needs the device after a wait holds a QPointer to it, because the device can be destroyed while
 * the coroutine is suspended.
 */
#include "core/devices/kv758/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/demo_refusal.h"
#include "core/devices/kv758/switch_pages.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace kelzo::kv758 {

namespace {

void portsLog(const QString &line)
{
    qInfo().noquote() << line;
}


// The time in milliseconds makes the address differ from one request to the next. It is joined
// with "&", which suits a path that already has a query.
QString withDummy(const QString &path)
{
    return path + QStringLiteral("&dummy=") + QString::number(QDateTime::currentMSecsSinceEpoch());
}

} // namespace

// Stores the role in the port map, sends it to the switch and then rebuilds the pages from the
// port map. A role text that is not recognised is neither stored nor sent, but the rebuild still
// runs and the port map is returned. A port whose switch has only a placeholder address is changed
// locally alone.
QCoro::Task<Json> Device::setPortMode(QString name, int port, QString role)
{
    QPointer<Device> self(this);
    const vlanswitch::SwitchPortInfo info = _getSwitchPortInfo(port);
    const QString address = info.switchIp;
    const bool known = vlanswitch::isPortRoleText(role);
    if (known)
        vlanswitch::storePortRole(ports, port, name, info.switchId, role, {kInputMode, kOutputMode, kSwitchMode});
    // The VLAN an input keeps is the one its port is a member of now.
    const int inputVlan = storedInputVlan(port, info.switchId);
    if (known && !placeholder(address)) {
        if (role == QLatin1String("Output")) {
            // A new output shows nothing until it is routed.
            co_await updatePortVlanMembership(port, 1, address);
            // Tested between the two writes, since the device may have gone during the first and
            // the second is a call on it.
            if (self)
                co_await updatePortMode(port, kOutputMode, 1, address);
        } else if (role == QLatin1String("Input")) {
            // One write is enough: the port stays in its VLAN, and the PVID is set to that same
            // number.
            co_await updatePortMode(port, kInputMode, inputVlan, address);
        } else {
            // Like a new output, a plain switch port goes back to VLAN 1, first as membership and
            // then as PVID.
            co_await updatePortVlanMembership(port, 1, address);
            if (self)
                co_await updatePortMode(port, kSwitchMode, 1, address);
        }
        if (!self)
            co_return Json::object();
    }
    // Needs the role stored above: the mode and VLAN pages are derived from the port map here.
    parseSettings();
    updateLists();
    localChange();
    // A copy: QCoro's Task<T> moves from an lvalue given to co_return, which
    // would empty the device's own port map.
    co_return Json(ports);
}

// True can also mean that nothing was sent, for a placeholder address or settings not yet loaded.
// Do not take it as proof that the switch has the mode.
QCoro::Task<bool> Device::updatePortMode(int port, int mode, int pvid, QString address)
{
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const vlanswitch::SwitchPortInfo info = _getSwitchPortInfo(port);
    // The switch counts ports from 1, so local port 11 is sent as GE12. The inserted values are
    // all numbers and need no encoding.
    const QByteArray form = QStringLiteral("_ds=1&portList=GE%1&mode=%2&pvid=%3&accFrameType=0&ingressFilter=on&_de=1")
                                .arg(info.localPort + 1)
                                .arg(mode)
                                .arg(pvid)
                                .toUtf8();
    co_return co_await write(address, withDummy(kVlanPortEditPath), formInJson(form), kJsonType,
                             QStringLiteral("updatePortMode"));
}

// Turns a stored page value into the word a form takes. Booleans become "on" or "off", and text
// holding one of the known lang() labels becomes its plain word, so "lang('port','txtAuto')" gives
// "auto". Other text is returned unchanged; null, numbers and structures give the fallback.
QString Device::_extractPortSetting(const Json &value, const QString &fallback)
{
    if (value.is_null())
        return fallback;
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("on") : QStringLiteral("off");
    if (!value.is_string())
        return fallback;
    const QString stored = textOf(value);
    if (stored.contains(QLatin1String("lang('port','lblAuto')")) || stored.contains(QLatin1String("lang('port','txtAuto')")))
        return QStringLiteral("auto");
    if (stored.contains(QLatin1String("lang('common','txtDisabled')"))
        || stored.contains(QLatin1String("lang('port','txtDisabled')")))
        return QStringLiteral("disable");
    if (stored.contains(QLatin1String("lang('common','txtEnabled')"))
        || stored.contains(QLatin1String("lang('port','txtEnabled')")))
        return QStringLiteral("enable");
    return stored;
}

// The form carries status, speed, duplex and flow control along with the name. The stored values
// are read and sent again, so that renaming a port does not put defaults in their place.
QCoro::Task<bool> Device::updatePortName(int port, QString name, std::optional<QString> given)
{
    QString address = given.value_or(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const vlanswitch::SwitchPortInfo info = _getSwitchPortInfo(port);
    // With no address given, the name goes to the switch that has the port, which need not be the
    // one at the record's address.
    if (!given)
        address = info.switchIp;
    // Tested again because the address may just have been replaced.
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    // These values serve a port that has no entry in the stored list.
    QString adminStatus = QStringLiteral("on");
    QString adminSpeed = QStringLiteral("auto");
    QString adminDuplex = QStringLiteral("auto");
    QString adminFlowCtrl = QStringLiteral("disable");
    const std::optional<int> switchId = switchIdFrom(json::at(ports, {key(port), "switchId"}));
    const Json &perSwitch = switchId ? json::at(settings, {key(*switchId)}) : settings;
    const Json &list = json::arrayAt(perSwitch, {key(kPortPortPath), "data", "ports"});
    if (info.localPort >= 0 && info.localPort < int(list.size())) {
        const Json &stored = list[info.localPort];
        const Json &status = json::at(stored, {"adminStatus"});
        // With a stored entry, true or text containing "on" is sent as "on" and any other value as
        // "off"; the default above no longer plays a part.
        adminStatus = status == Json(true) || textOf(status).contains(QLatin1String("on")) ? QStringLiteral("on")
                                                                                          : QStringLiteral("off");
        adminSpeed = _extractPortSetting(json::at(stored, {"adminSpeed"}), adminSpeed);
        adminDuplex = _extractPortSetting(json::at(stored, {"adminDuplex"}), adminDuplex);
        adminFlowCtrl = _extractPortSetting(json::at(stored, {"adminFlowCtrl"}), adminFlowCtrl);
    }
    // Every value is encoded: a name cannot add or change a field.
    const QByteArray form = SwitchCgiSession::formBody({{QStringLiteral("portList"), QStringLiteral("GE%1").arg(info.localPort + 1)},
                                                        {QStringLiteral("descp"), name},
                                                        {QStringLiteral("adminStatus"), adminStatus},
                                                        {QStringLiteral("adminSpeed"), adminSpeed},
                                                        {QStringLiteral("adminDuplex"), adminDuplex},
                                                        {QStringLiteral("adminFlowCtrl"), adminFlowCtrl}});
    co_return co_await write(address, withDummy(kPortPortEditPath), formInJson(form), kJsonType,
                             QStringLiteral("updatePortName"));
}

// VLAN 1 is added to what the caller asks for. Given 20, 10, 20, the list becomes 1, 10, 20 and is
// sent as "1%2C10%2C20".
QCoro::Task<bool> Device::createVlan(QList<int> vlans, std::optional<QString> given)
{
    const QString address = given.value_or(item.ipaddr.isSet() ? item.ipaddr.get() : QString());
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    vlans.append(1);
    std::sort(vlans.begin(), vlans.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    vlans.erase(std::unique(vlans.begin(), vlans.end()), vlans.end());
    QStringList numbers;
    for (const int vlan : vlans)
        numbers.append(QString::number(vlan));
    // Joined with + and not with arg(), which would read the "%2" of an encoded comma as a place
    // marker.
    const QByteArray form = (QStringLiteral("_ds=1&vlanList=") + numbers.join(QStringLiteral("%2C")) + QStringLiteral("&_de=1")).toUtf8();
    const bool ok = co_await write(address, withDummy(kVlanCreatePath), formInJson(form), kJsonType,
                                   QStringLiteral("createVlan"));
    if (ok)
        portsLog(QStringLiteral("createVlan success: [") + numbers.join(QStringLiteral(", ")) + QStringLiteral("] on ") + address);
    co_return ok;
}

// Changes only the stored data and sends nothing. The membership page and the port map are patched
// together, because parseSettings() prefers the port map's vlanId and would otherwise bring the
// earlier VLAN back.
void Device::patchInputVlanInSettings(int port, int vlanId, std::optional<int> switchId)
{
    if (Json *entry = vlanswitch::pagePortEntry(settings, switchId, port, key(kMembershipPath), defaultMembership(),
                                                kDefaultPortCount)) {
        const std::string vlanText = formatVlanString(vlanId).toStdString();
        if (entry->is_object()) {
            (*entry)["adminVlans"] = vlanText;
            (*entry)["operVlans"] = vlanText;
        } else {
            *entry = defaultMembership(vlanId);
        }
    }
    // Done even when no page entry was found. The key is the global port number as text.
    patchPortEntry(QString::number(port), Json{{"vlanId", vlanId}});
}

// The name is kept in two places, the port page and the port map. parseSettings() copies it from
// the port map to the page, so a patch of the page alone would be lost at the next run.
void Device::patchPortDescpInSettings(int port, const QString &descp, std::optional<int> switchId)
{
    if (Json *entry = vlanswitch::pagePortEntry(settings, switchId, port, key(kPortPortPath), vlanswitch::defaultPortSettings(),
                                                kDefaultPortCount)) {
        if (!entry->is_object())
            *entry = vlanswitch::defaultPortSettings();
        (*entry)["descp"] = descp.toStdString();
    }
    patchPortEntry(QString::number(port), Json{{"descp", descp.toStdString()}});
}

// A switch that fails does not stop the others; its id is collected for the message at the end. A
// refusal, a closed device or a damaged list entry ends the run at once.
QCoro::Task<Outcome> Device::saveConfiguration()
{
    QPointer<Device> self(this);
    QStringList failedSwitches;
    try {
        // A copy, held by the coroutine: entry refers into it across the waits, while the device's
        // own list may change or go away.
        const Json list = switches();
        for (const Json &entry : list) {
            const Json &idValue = json::at(entry, {"switchId"});
            const Json &addressValue = json::at(entry, {"ipaddr"});
            if (!idValue.is_number_integer() || !addressValue.is_string())
                throw KelzoException(QStringLiteral("a switch of the list has no number or address"));
            const QString id = QString::number(idValue.get<int>());
            const QString address = textOf(addressValue);
            if (!sendsTo(address)) {
                portsLog(QStringLiteral("Skipping save for switch ") + id + QStringLiteral(" (demo mode or invalid IP)"));
                continue;
            }
            // Tested after the skip, so a list with nothing to send to succeeds even if the
            // settings were never loaded.
            if (!settingsLoaded)
                co_return Outcome::failure(QStringLiteral("Device is not ready to save configuration. Wait until the "
                                                          "switches have been read, then save again."));
            portsLog(QStringLiteral("Saving configuration for switch ") + id + QStringLiteral(" at ") + address);
            try {
                const Reply reply = co_await postOnce(address, withDummy(kSavePath), "{}", kJsonType);
                if (!self)
                    co_return Outcome::failure(QStringLiteral("The device was closed."));
                // Status 200 alone is not enough, as a reply with that status can still say that
                // the login lapsed.
                if (reply.status == 200 && !reply.notAuth()) {
                    portsLog(QStringLiteral("Successfully saved configuration for switch ") + id);
                } else {
                    portsLog(QStringLiteral("Failed to save configuration for switch ") + id);
                    failedSwitches.append(id);
                }
            } catch (const std::exception &error) {
                // A refusal is passed on with its own text. It has to be tested before the general
                // handling below, which would list the switch as unreachable.
                if (const std::optional<QString> why = refusalOf(error))
                    co_return Outcome::refusal(*why);
                portsLog(QStringLiteral("saveConfiguration error for switch ") + id + QStringLiteral(": ")
                         + QString::fromUtf8(error.what()));
                failedSwitches.append(id);
            }
        }
    } catch (const std::exception &error) {
        portsLog(QStringLiteral("Error during saveConfiguration process: ") + QString::fromUtf8(error.what()));
        co_return Outcome::failure(QStringLiteral("The switch list is damaged, so nothing was saved. Check it in "
                                                  "Switch Management."));
    }
    // The ids are joined for the message, for example "2, 5".
    if (!failedSwitches.isEmpty())
        co_return Outcome::failure(QStringLiteral("Switch %1 did not save its configuration. Check that it is reachable "
                                                  "and that you are logged in as an administrator, then save again.")
                                       .arg(failedSwitches.join(QStringLiteral(", "))));
    co_return Outcome::success();
}

// Follows the same course as saveConfiguration(), but does not wait for loaded settings, so
// switches can be rebooted before they have been read.
QCoro::Task<Outcome> Device::reboot()
{
    QPointer<Device> self(this);
    QStringList failedSwitches;
    try {
        // Copied for the same reason as in saveConfiguration(): the loop's references must last
        // through the waits.
        const Json list = switches();
        for (const Json &entry : list) {
            const Json &idValue = json::at(entry, {"switchId"});
            const Json &addressValue = json::at(entry, {"ipaddr"});
            if (!idValue.is_number_integer() || !addressValue.is_string())
                throw KelzoException(QStringLiteral("a switch of the list has no number or address"));
            const QString id = QString::number(idValue.get<int>());
            const QString address = textOf(addressValue);
            if (!sendsTo(address)) {
                portsLog(QStringLiteral("Skipping reboot for switch ") + id + QStringLiteral(" (demo mode or invalid IP)"));
                continue;
            }
            portsLog(QStringLiteral("Rebooting switch ") + id + QStringLiteral(" at ") + address);
            try {
                const Reply reply = co_await postOnce(address, kRebootPath, formInJson("_ds=1&empty=1&_de=1"), kFormType);
                if (!self)
                    co_return Outcome::failure(QStringLiteral("The device was closed."));
                // Noted and passed over, so the switches further down the list still get their
                // reboot.
                if (reply.status != 200 || reply.notAuth()) {
                    portsLog(QStringLiteral("Failed to reboot switch %1: status %2").arg(id).arg(reply.status));
                    failedSwitches.append(id);
                    continue;
                }
                // Success means that the switch accepted the command, not that it has come back
                // up.
                portsLog(QStringLiteral("Reboot command sent to switch ") + id);
            } catch (const std::exception &error) {
                portsLog(QStringLiteral("Failed to reboot switch ") + id + QStringLiteral(": ") + QString::fromUtf8(error.what()));
                failedSwitches.append(id);
            }
        }
    } catch (const std::exception &error) {
        portsLog(QStringLiteral("Error during reboot process: ") + QString::fromUtf8(error.what()));
        co_return Outcome::failure(QStringLiteral("The switch list is damaged, so no switch was rebooted. Check it in "
                                                  "Switch Management."));
    }
    if (!failedSwitches.isEmpty())
        co_return Outcome::failure(QStringLiteral("Switch %1 did not take the reboot. Check that it is reachable and "
                                                  "that you are logged in as an administrator, then try again.")
                                       .arg(failedSwitches.join(QStringLiteral(", "))));
    co_return Outcome::success();
}

} // namespace kelzo::kv758
