#pragma once

// The CGI pages of a KV-758 switch and the entries a switch's pages hold for
// one port.
#include "core/common/json.h"
#include "core/devices/kinds/vlan_switch/switch_settings.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::kv758 {

inline const QString kMembershipPath = QStringLiteral("/cgi/get.cgi?cmd=vlan_membership");
inline const QString kPanelPath = QStringLiteral("/cgi/get.cgi?cmd=panel_info");
inline const QString kVlanPortPath = QStringLiteral("/cgi/get.cgi?cmd=vlan_port");
inline const QString kPortPortPath = QStringLiteral("/cgi/get.cgi?cmd=port_port");
inline const QString kAccountPath = QStringLiteral("/cgi/get.cgi?cmd=sys_acct");

inline const QString kMembershipEditPath = QStringLiteral("/cgi/set.cgi?cmd=vlan_membershipEdit");
inline const QString kVlanPortEditPath = QStringLiteral("/cgi/set.cgi?cmd=vlan_portEdit");
inline const QString kPortPortEditPath = QStringLiteral("/cgi/set.cgi?cmd=port_portEdit");
inline const QString kVlanCreatePath = QStringLiteral("/cgi/set.cgi?cmd=vlan_create");
inline const QString kSavePath = QStringLiteral("/cgi/set.cgi?cmd=home_save");
inline const QString kRebootPath = QStringLiteral("/cgi/set.cgi?cmd=sys_reboot");

inline constexpr int kDefaultPortCount = 48;

// Port mode codes of the vlan_port page.
inline constexpr int kInputMode = 0;
inline constexpr int kOutputMode = 1;
inline constexpr int kSwitchMode = 2;

using vlanswitch::kTestAddress;

inline const QString kFormType = QStringLiteral("application/x-www-form-urlencoded");
inline const QString kJsonType = QStringLiteral("application/json");

// A text member as it stands; empty for anything else.
inline QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

inline std::string key(const QString &path) { return path.toStdString(); }
inline std::string key(qint64 number) { return std::to_string(number); }

using vlanswitch::formatVlanString;
using vlanswitch::parseVlanString;
using vlanswitch::switchIdFrom;
using vlanswitch::VlanText;

// "Input", "Output" or "Switch" for a vlan_port mode code (number or text).
QString portTypeOfMode(const Json &mode);
// "Mgmt" is a switch port.
QString normalisedType(const QString &type);

// The defaults of one port on each page.
Json defaultMembership(int vlan = 1, int mode = 2);
Json defaultVlanPort(int mode, int pvid);

// The pages of one switch as a demo or a switch never read shows them:
// inputs first, each in its own VLAN, then outputs, then two switch ports.
Json generatedSwitchPages(int portCount);

// A switch's reply as a map: an HTML page or text that is not JSON reads as
// an empty map; one missing closing brace is forgiven.
inline Json decodeSwitchReply(const QByteArray &body)
{
    return vlanswitch::decodeSwitchReply(QString::fromUtf8(body), vlanswitch::SwitchReplyForm::jsonShortOfOneBrace);
}

// The global number of the first port of `switchId`: the ports of every
// switch listed before it (all of them when none has the id).
int switchOffset(const Json &switches, int switchId);
int portCountOf(const Json &switchEntry);

// Wraps a form the way the switch's JSON forms take it: {"<form>":{}}.
QByteArray formInJson(const QByteArray &form);

} // namespace kelzo::kv758
