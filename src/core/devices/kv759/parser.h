#pragma once

// What a KV-759 switch sends and takes: its form handlers and pages, the
// replies that show a lost session, the relaxed JSON of its VLAN table and
// the script calls its HTML pages carry per port. The only code that reads
// a switch's answer.
#include "core/common/json.h"
#include "core/devices/kinds/vlan_switch/switch_entry.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/services/http/http_types.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::kv759 {

inline const QString kLoginPath = QStringLiteral("/goform/login");
inline const QString kLogoutPath = QStringLiteral("/goform/loginOut");
inline const QString kVlanTablePath = QStringLiteral("/goform/getVlanCfg");
inline const QString kVlanPortPagePath = QStringLiteral("/save/ethernet_vlan_portCfg.asp");
inline const QString kPortConfigPagePath = QStringLiteral("/save/ethernet_port_cfg.asp");
inline const QString kSetPortVlanPath = QStringLiteral("/goform/setPortVlanCfg");
inline const QString kSetPortPath = QStringLiteral("/goform/setPortCfg");
inline const QString kSetVlanPath = QStringLiteral("/goform/setVlanCfg");
inline const QString kSaveConfigPath = QStringLiteral("/goform/setConfig");
inline const QString kRebootPath = QStringLiteral("/goform/systemReboot");

// Keys of the per-switch settings map.
inline const std::string kVlanTableKey = "goform/getVlanCfg";
inline const std::string kVlanPortKey = "save/ethernet_vlan_portCfg.asp";
inline const std::string kVlanPortPageKey = "/save/ethernet_vlan_portCfg.asp";
inline const std::string kPortConfigKey = "save/ethernet_port_cfg.asp";
inline const std::string kAccountKey = "goform/sys_acct";
inline const std::string kPanelKey = "goform/getDevicePanel";

inline constexpr int kDefaultPortCount = 24;
// A port configuration page without ports stands for this many.
inline constexpr int kConfigPagePorts = 28;
// A page line naming a port beyond what a switch has is not read, so no
// list grows past it.
inline constexpr int kMaxSwitchPorts = vlanswitch::kMostSwitchPorts;

// VLAN mode codes of the switch's port page.
inline constexpr int kInputMode = 2;
inline constexpr int kOutputMode = 0;
inline constexpr int kSwitchMode = 1;

inline const QString kFormType = QStringLiteral("application/x-www-form-urlencoded");

// "Input" for 2, "Output" for 0, "Switch" for anything else.
QString portTypeOfMode(const Json &mode);

// Name=value pairs, each percent-encoded as a query component ("/" as %2F,
// "," as %2C), joined by "&".
QByteArray formEncode(const QList<QPair<QString, QString>> &fields);

// A switch's reply decoded: strict JSON as it stands; otherwise a script
// object literal (bare or single-quoted names and texts, closing braces
// missing) repaired first. An HTML page or text that cannot be read is an
// empty map.
inline Json decodeSwitchReply(const QString &text)
{
    return vlanswitch::decodeSwitchReply(text, vlanswitch::SwitchReplyForm::scriptLiteral);
}

// Whether a reply is the content asked for, not a login page or a refusal.
bool _checkAuth(const HttpResponse &reply);
// Whether a reply says the session is gone (a redirect to the login page,
// 401/403, a body naming the login page or "notAuth").
bool _isSessionExpiredResponse(const HttpResponse &reply);
// Whether a page is a login or sign-in form: it names the login ("Login",
// "Log in", "Sign in") or asks for a password.
bool isLoginPage(const QString &body);
// The session id of a login's redirect target; nothing when it names none.
std::optional<QString> sessionIdOf(const QByteArray &location);

// One port on the VLAN port page: its PVID and VLAN mode.
struct PortVlan
{
    int pvid = 1;
    int mode = kSwitchMode;
};
// Port number (from 1) -> its statement; `matches` counts the statements.
// A statement for a port outside 1 .. kMaxSwitchPorts is left out.
QMap<int, PortVlan> scrapePortVlans(const QString &page, int *matches = nullptr);
// The stored VLAN port list: one entry per port up to the highest listed
// (24 for none, kMaxSwitchPorts at most), a port without a statement a
// switch port in VLAN 1.
Json vlanPortList(const QMap<int, PortVlan> &ports);

// The VLAN table's membership bits as one text per port ("1UP 20T"), PVID
// tokens first. Throws when a VLAN entry is malformed.
QStringList vlanTexts(const Json &table, int portCount);
Json vlanTableList(const QStringList &texts);

// The stored port settings list read from the port configuration page: one
// entry per port up to the highest listed (28 for none); a call for a port
// outside 1 .. kMaxSwitchPorts is left out.
Json portConfigList(const QString &page);

// The stored entries a switch has for one port before anything was read.
Json vlanTableEntry(const QString &vlanText);
Json vlanPortEntry(int mode, int pvid);
Json generatedPortConfig(int port);
// A switch never read: inputs P1-P11 in VLANs 10-110, outputs P12-P22, the
// last ports switch ports; no link up.
Json generatedSwitch(int portCount);

} // namespace kelzo::kv759
