/*
 * Changes port roles, names and VLANs on the switches, keeps the stored settings in step, and
 * saves or reboots the switches. Writes go out as forms, while setPortMode() and the patch methods
 * bring `ports` and `settings` up to date in memory. Saving is layered: saveConfiguration() words
 * the result, saveConfig() lets one run go at a time, _saveConfigImpl() visits the switches in
 * turn and _saveConfigForSwitch() handles sessions and retries. The device may be deleted during a
 * co_await, so code that uses members afterwards checks a QPointer first.
 */
#include "core/devices/kv759/device.h"

#include "core/common/detach.h"
#include "core/common/json_read.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/devices/kv759/parser.h"

#include <QCoro/QCoroSignal>
#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace kelzo::kv759 {

using json::key;
using vlanswitch::formatVlanString;
using vlanswitch::switchIdFrom;

namespace {

void portsLog(const QString &line)
{
    qInfo().noquote() << line;
}

// True only when no connection came about. A timeout while sending or receiving, or an exception
// that is no HttpError, gives false, and _saveConfigForSwitch() may then try again.
bool connectFailure(const std::exception &error)
{
    const auto *http = dynamic_cast<const HttpError *>(&error);
    return http && (http->kind() == HttpErrorKind::connectionError || http->kind() == HttpErrorKind::connectionTimeout);
}

// A number as it stands, cut to a whole one; anything else read as text.
std::optional<int> saveSwitchId(const Json &value)
{
    if (value.is_number())
        return int(json::toInt(value));
    // Without an id the entry can't be named in messages or saved, and _saveConfigImpl() passes
    // over it.
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return switchIdFrom(value);
    return switchIdFrom(Json(value.dump()));
}

// Awaits one reboot request apart from reboot(), which does not wait for it. Errors must therefore
// be caught here, where they are only logged. `device` serves just to drop the success message
// once the device is gone.
QCoro::Task<> rebootOne(QPointer<Device> device, int switchId, QCoro::Task<HttpResponse> request)
{
    try {
        co_await std::move(request);
        if (device)
            portsLog(QStringLiteral("Reboot command sent to switch %1").arg(switchId));
    } catch (const std::exception &error) {
        portsLog(QStringLiteral("Failed to reboot switch %1: ").arg(switchId) + QString::fromUtf8(error.what()));
    }
}

} // namespace

// The PVID is preferred, the VLAN text is read only when there is none, and 1 is the answer for an
// entry with neither or a port outside the switch's list. With an offset of 24, port 26 reads
// entry 2, and a "pvid" of 30 there gives 30.
int Device::inputVlanOf(int port, int switchId) const
{
    const Json &list = json::arrayAt(json::at(settings, {key(switchId)}), {kVlanPortKey, "data", "ports"});
    const int local = port - offsetOf(switchId);
    if (local < 0 || local >= int(list.size()))
        return 1;
    const Json &stored = list[local];
    if (json::hasValue(stored, "pvid"))
        return int(json::toInt(stored["pvid"], 1));
    if (json::has(stored, "adminVlans"))
        return vlanswitch::parseVlanString(json::memberText(stored, "adminVlans")).vlanId;
    return 1;
}

// An unknown role returns the map unchanged. A placeholder address skips only the write: the role
// is still stored and the pages are rebuilt. If the device is deleted during the write, the result
// is an empty object.
QCoro::Task<Json> Device::setPortMode(QString name, int port, QString role)
{
    QPointer<Device> self(this);
    const vlanswitch::SwitchPortInfo info = _getSwitchPortInfo(port);
    const QString address = info.switchIp;
    const bool input = role == QLatin1String("Input");
    const bool output = role == QLatin1String("Output");
    // A copy: QCoro's Task<T> moves from an lvalue given to co_return, which
    // would empty the device's own port map.
    if (!vlanswitch::isPortRoleText(role))
        co_return Json(ports);
    // The role has to be in `ports` before parseSettings() runs below, since that derives the mode
    // and VLAN on the pages from it.
    vlanswitch::storePortRole(ports, port, name, info.switchId, role, {kInputMode, kOutputMode, kSwitchMode});
    if (!placeholder(address)) {
        // These values stand for a plain switch port and are replaced for the two video roles. An
        // input with a stored PVID of 30, for example, goes out as input mode, PVID 30 and
        // untagged [30].
        int mode = kSwitchMode;
        int vlan = 1;
        if (output) {
            mode = kOutputMode;
            vlan = getTransmitterVlanId(port);
        } else if (input) {
            mode = kInputMode;
            vlan = inputVlanOf(port, info.switchId);
        }
        const QList<int> untagged{vlan};
        co_await updatePortVlanCfg(port, mode, vlan, address, {}, untagged);
        if (!self)
            co_return Json::object();
    }
    // parseSettings() can add a missing "vlanId" to `ports`, so it comes before updateLists() and
    // the notice of the change.
    parseSettings();
    updateLists();
    localChange();
    co_return Json(ports);
}

// Reads the "vlanId" stored under the given port's own key; setPortMode() passes the output's
// number, not that of an input. A missing or non-integer value gives VLAN 1.
int Device::getTransmitterVlanId(int port) const
{
    const Json &vlan = json::at(ports, {key(port), "vlanId"});
    return vlan.is_number_integer() ? vlan.get<int>() : 1;
}

// The form sets the port's whole configuration, not the name alone, so each field must be sent.
// Ports count from 0 here and from 1 in the form: local port 4 goes out as "5". A port missing
// from the stored page is taken as enabled with flow control off.
QByteArray Device::portNameForm(const vlanswitch::SwitchPortInfo &info, const QString &name) const
{
    // A rename keeps the port's state and flow control as the switch reported them.
    const Json &list = json::arrayAt(json::at(settings, {key(info.switchId)}), {kPortConfigKey, "data", "ports"});
    bool enabled = true;
    bool flowControl = false;
    if (info.localPort >= 0 && info.localPort < int(list.size())) {
        // Only the exact text "off" disables the port and only "enable" turns flow control on, so
        // a missing value keeps the port up.
        enabled = json::memberText(list[info.localPort], "adminStatus") != QLatin1String("off");
        flowControl = json::memberText(list[info.localPort], "adminFlowCtrl") == QLatin1String("enable");
    }
    return formEncode({{QStringLiteral("JUMP"), QStringLiteral("save/ethernet_port_cfg.asp")},
                       {QStringLiteral("port"), QString::number(info.localPort + 1)},
                       {QStringLiteral("auto"), QStringLiteral("1")},
                       {QStringLiteral("speed"), QStringLiteral("2")},
                       {QStringLiteral("duplex"), QStringLiteral("1")},
                       {QStringLiteral("portLinkEnable"), QString::number(enabled ? 1 : 0)},
                       {QStringLiteral("portSpeedDuplex"), QStringLiteral("0")},
                       {QStringLiteral("portCtlEnable"), QString::number(flowControl ? 1 : 0)},
                       {QStringLiteral("description"), name}});
}

// A placeholder address or settings not yet loaded count as success, since there is nothing to
// send to. An address that sendsTo() refuses gives false. Nothing is stored here;
// patchPortDescpInSettings() does that.
QCoro::Task<bool> Device::updatePortName(int port, QString name, std::optional<QString> given)
{
    QString address = recordAddress();
    if (given)
        address = given->trimmed();
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    const vlanswitch::SwitchPortInfo info = _getSwitchPortInfo(port);
    // The first check could only look at the record's address. Now the switch that holds the port
    // is the target, so the tests run again on its address. A given address stays, though the
    // port's number and flags still come from `info`.
    if (!given)
        address = info.switchIp;
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    if (!sendsTo(address))
        co_return false;
    const QByteArray body = portNameForm(info, name);
    co_return co_await writeForm(address, kSetPortPath, body, QStringLiteral("updatePortName"));
}

// Follows the same rule as updatePortName(): true without sending for a placeholder or unloaded
// settings, false for an address that can't be sent to. Without a given address only the switch at
// the record's address gets the VLANs.
QCoro::Task<bool> Device::createVlan(QList<int> vlans, std::optional<QString> given)
{
    QPointer<Device> self(this);
    QString address = recordAddress();
    if (given)
        address = given->trimmed();
    if (placeholder(address) || !settingsLoaded)
        co_return true;
    if (!sendsTo(address))
        co_return false;
    // VLAN 1 is put into each request. The sort must come before std::unique, which drops only
    // neighbouring duplicates: 20, 10, 20 becomes 1, 10, 20.
    vlans.append(1);
    std::sort(vlans.begin(), vlans.end());
    vlans.erase(std::unique(vlans.begin(), vlans.end()), vlans.end());
    QStringList numbers;
    for (const int vlan : vlans)
        numbers.append(QString::number(vlan));
    // The body is already percent-encoded by hand, "1%2C10%2C20" for that list, so it must not go
    // through formEncode() again.
    const QByteArray body = (QStringLiteral("JUMP=save%2Fethernet_vlan_basic.asp&operate=1&vlanId=")
                             + numbers.join(QStringLiteral("%2C")) + QStringLiteral("&state=1"))
                                .toUtf8();
    const bool ok = co_await writeForm(address, kSetVlanPath, body, QStringLiteral("createVlan"));
    if (self && ok)
        portsLog(QStringLiteral("createVlan success: [") + numbers.join(QStringLiteral(", ")) + QStringLiteral("] on ") + address);
    co_return ok;
}

// Records an input's VLAN in both places that hold it, the VLAN port page and the port map,
// without sending anything. When no page entry can be had, the port map is still patched.
void Device::patchInputVlanInSettings(int port, int vlanId, std::optional<int> switchId)
{
    if (Json *entry = vlanswitch::pagePortEntry(settings, switchId, port, kVlanPortKey, vlanPortEntry(kInputMode, 1),
                                                kDefaultPortCount)) {
        // Both VLAN texts are set along with the PVID, so a reader gets the new VLAN from
        // whichever field it uses, before the switch is read again.
        const std::string text = formatVlanString(vlanId).toStdString();
        if (entry->is_object()) {
            (*entry)["pvid"] = vlanId;
            (*entry)["untaggedVlans"] = Json::array({vlanId});
        } else {
            *entry = vlanPortEntry(kInputMode, vlanId);
        }
        (*entry)["adminVlans"] = text;
        (*entry)["operVlans"] = text;
    }
    patchPortEntry(QString::number(port), Json{{"vlanId", vlanId}});
}

// Stores the name on the port configuration page and in the port map. Both matter: parseSettings()
// overwrites the page's name with the map's, so a name on the page alone would be lost at its next
// run.
void Device::patchPortDescpInSettings(int port, const QString &descp, std::optional<int> switchId)
{
    if (Json *entry = vlanswitch::pagePortEntry(settings, switchId, port, kPortConfigKey, vlanswitch::defaultPortSettings(),
                                                kDefaultPortCount)) {
        if (!entry->is_object())
            *entry = vlanswitch::defaultPortSettings();
        (*entry)["descp"] = descp.toStdString();
    }
    patchPortEntry(QString::number(port), Json{{"descp", descp.toStdString()}});
}

// The reason is taken from the device only while it still exists; otherwise, or when none was
// recorded, the general text stands.
QCoro::Task<Outcome> Device::saveConfiguration()
{
    QPointer<Device> self(this);
    const bool saved = co_await saveConfig();
    if (saved)
        co_return Outcome::success();
    QString why = QStringLiteral("Failed to save configuration");
    if (self && lastSaveError)
        why = *lastSaveError;
    co_return Outcome::failure(why);
}

// Requests are numbered, and a pass covers those made before it began, since a later one may
// concern a switch already visited. Say request 1 starts a run and request 2 arrives during its
// pass: the loop makes a second pass, `covered` becomes 2, and both callers get that result.
QCoro::Task<bool> Device::saveConfig()
{
    QPointer<Device> self(this);
    saveRequested = true;
    const quint64 request = ++m_saveRequests;
    while (m_saveRunning) {
        const auto [result, covered] = co_await qCoro(this, &Device::saveRunEnded);
        if (!self)
            co_return false;
        // The run that ended made a pass after this request: its result is
        // ours. Otherwise this request waits for the next run (which another
        // waiter may have started already) or starts it.
        if (request <= covered)
            co_return result;
    }
    // No co_await lies between the end of the waiting loop and this line, so two waiters on the
    // same thread cannot both start a run.
    m_saveRunning = true;
    bool result = false;
    quint64 covered = m_saveCovered;
    try {
        // The flag is cleared and the number taken before the pass begins, so a request arriving
        // during it is noticed. A failed pass ends the loop even when another request is waiting;
        // that one is not covered and starts its own run.
        do {
            saveRequested = false;
            covered = m_saveRequests;
            result = co_await _saveConfigImpl();
            if (!self)
                co_return false;
        } while (result && saveRequested);
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        portsLog(QStringLiteral("Error during saveConfig process: ") + QString::fromUtf8(error.what()));
        result = false;
    }
    // The members must be settled before the signal, because a waiter woken by it may start the
    // next run and has to find m_saveRunning false. After the signal only local values are used.
    m_saveCovered = covered;
    m_saveRunning = false;
    Q_EMIT saveRunEnded(result, covered);
    co_return result;
}

// Switches are saved one after another, and a failure does not stop the rest: the failed ones are
// gathered and named in one message. lastSaveError is cleared first, so after a successful run it
// is empty.
QCoro::Task<bool> Device::_saveConfigImpl()
{
    QPointer<Device> self(this);
    lastSaveError.reset();
    if (!settingsLoaded) {
        lastSaveError = QStringLiteral("Device is not ready to save configuration");
        co_return false;
    }
    try {
        // A copy of the list, since the device's own may change while a switch is being awaited.
        const Json list = switches();
        int tried = 0;
        int skipped = 0;
        QStringList failures;
        for (const Json &entry : list) {
            if (!entry.is_object())
                continue;
            const std::optional<int> id = saveSwitchId(json::at(entry, {"switchId"}));
            const QString address = _normalizeSwitchIp(json::at(entry, {"ipaddr"}));
            if (placeholder(address)) {
                ++skipped;
                continue;
            }
            if (!id || address.isEmpty())
                continue;
            ++tried;
            const bool saved = co_await _saveConfigForSwitch(*id, address);
            if (!self)
                co_return false;
            if (!saved)
                failures.append(QStringLiteral("switch %1 (%2)").arg(*id).arg(address));
        }
        if (tried > 0 && !failures.isEmpty()) {
            lastSaveError = QStringLiteral("Failed to save configuration for ") + failures.join(QStringLiteral(", "));
            co_return false;
        }
        // A list with nothing but placeholder addresses counts as saved, because `skipped` is
        // above 0. Entries without an id or address raise neither counter, so a list of only
        // those, or an empty one, ends here.
        if (tried == 0 && skipped == 0) {
            lastSaveError = QStringLiteral("No switches available to save");
            co_return false;
        }
        co_return true;
    } catch (const std::exception &error) {
        if (!self)
            co_return false;
        portsLog(QStringLiteral("Error during saveConfig process: ") + QString::fromUtf8(error.what()));
        lastSaveError = QStringLiteral("Failed to save configuration: ") + QString::fromUtf8(error.what());
        co_return false;
    }
}

// The headers are asked for on each call and not kept by the caller, so a post after a new login
// does not go out with those of the lost session.
QCoro::Task<HttpResponse> Device::postSave(QString address)
{
    HttpOptions options;
    options.headers = _getHeaders(address);
    options.headers.emplaceBack("Referer", DeviceEndpoint::of(address).url(QStringLiteral("/save/head.asp")).toUtf8());
    options.headers.emplaceBack("Origin", DeviceEndpoint::of(address).url(QStringLiteral("/")).chopped(1).toUtf8());
    options.headers.emplaceBack("Upgrade-Insecure-Requests", "1");
    options.connectTimeout_ms = saveTimeouts.connect_ms;
    options.sendTimeout_ms = saveTimeouts.send_ms;
    options.receiveTimeout_ms = saveTimeouts.receive_ms;
    co_return co_await post(address, kSaveConfigPath, "JUMP=save%2Fhead.asp&operate=save", options);
}

// A second attempt follows only an exception that is not a connection failure, such as a receive
// timeout. Any reply settles the matter: 200 or 302 is success, another status is a failure and is
// not tried again. A lost session is renewed once within an attempt.
QCoro::Task<bool> Device::_saveConfigForSwitch(int switchId, QString address)
{
    QPointer<Device> self(this);
    address = address.trimmed();
    portsLog(QStringLiteral("Saving config for switch %1 at ").arg(switchId) + address);
    if (!sendsTo(address)) {
        portsLog(QStringLiteral("Failed to save config for switch %1: not an address to send to").arg(switchId));
        co_return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            HttpResponse reply = co_await postSave(address);
            if (!self)
                co_return false;
            // This test comes before the one on the status, because a lost session can look like
            // success there: the demo switches answer it with a 302 to the login page.
            if (_isSessionExpiredResponse(reply)) {
                portsLog(QStringLiteral("notAuth detected for switch %1 (saveConfig)").arg(switchId));
                if (item.username.value_or(QString()).isEmpty() || item.password.value_or(QString()).isEmpty()) {
                    portsLog(QStringLiteral("Cannot recover auth for switch %1: missing credentials").arg(switchId));
                    co_return false;
                }
                const bool renewed = co_await _recoverAuthForSwitch(address);
                if (!self)
                    co_return false;
                if (!renewed) {
                    portsLog(QStringLiteral("Auth recovery failed for switch %1 during save").arg(switchId));
                    co_return false;
                }
                // Still part of the same attempt: an exception from this post lands in the catch
                // below and uses the attempt up.
                reply = co_await postSave(address);
                if (!self)
                    co_return false;
                if (_isSessionExpiredResponse(reply)) {
                    portsLog(QStringLiteral("Still not authenticated after re-login for switch %1").arg(switchId));
                    co_return false;
                }
            }
            if (reply.statusCode == 200 || reply.statusCode == 302) {
                portsLog(QStringLiteral("Successfully saved config for switch %1").arg(switchId));
                co_return true;
            }
            portsLog(QStringLiteral("Failed to save config for switch %1 (status: %2)").arg(switchId).arg(reply.statusCode));
            co_return false;
        } catch (const std::exception &error) {
            if (!self)
                co_return false;
            if (attempt == 0) {
                portsLog(QStringLiteral("Error saving config for switch %1: ").arg(switchId) + QString::fromUtf8(error.what()));
                // A switch that cannot be reached is not asked twice.
                if (connectFailure(error))
                    co_return false;
            } else {
                portsLog(QStringLiteral("Retry save failed for switch %1: ").arg(switchId) + QString::fromUtf8(error.what()));
            }
        }
    }
    co_return false;
}

// Success means that the requests were started, not that the switches went down, because no answer
// is awaited. A switch without a usable address is logged and left out and does not turn the
// result into a failure.
QCoro::Task<Outcome> Device::reboot()
{
    try {
        const Json list = switches();
        for (const Json &entry : list) {
            const Json &idValue = json::at(entry, {"switchId"});
            if (!idValue.is_number_integer())
                throw KelzoException(QStringLiteral("a switch of the list has no number"));
            const int id = idValue.get<int>();
            const QString address = _normalizeSwitchIp(json::at(entry, {"ipaddr"}));
            if (!sendsTo(address)) {
                portsLog(QStringLiteral("Skipping reboot for switch %1 (no address or an invalid one)").arg(id));
                continue;
            }
            portsLog(QStringLiteral("Rebooting switch %1 at ").arg(id) + address);
            // The switch restarts instead of answering at times: nobody waits for it.
            detach(rebootOne(QPointer<Device>(this), id, post(address, kRebootPath, "JUMP=save%2Fsystem_reboot.asp")),
                   QStringLiteral("Rebooting a switch"));
        }
    } catch (const std::exception &error) {
        portsLog(QStringLiteral("Error during reboot process: ") + QString::fromUtf8(error.what()));
        co_return Outcome::failure(QStringLiteral("The switch list is damaged, so no switch was rebooted. Check it in "
                                                  "Switch Management."));
    }
    co_return Outcome::success();
}

} // namespace kelzo::kv759
