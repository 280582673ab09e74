#pragma once

// The CGI of the managed switches under a KV-719: request paths, the role texts
// the switches write, and the form bodies they accept.
#include "core/common/json.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kelzo::kv719 {

inline const QString kVlanPath = QStringLiteral("/cgi/get.cgi?cmd=hdmi_hdmiportVlan");
inline const QString kPortPath = QStringLiteral("/cgi/get.cgi?cmd=hdmi_hdmiport");
inline const QString kPanelPath = QStringLiteral("/cgi/get.cgi?cmd=panel_info");
inline const QString kAccountPath = QStringLiteral("/cgi/get.cgi?cmd=sys_acct");
inline const QString kLoginInfoPath = QStringLiteral("/cgi/get.cgi?cmd=home_login");
inline const QString kLoginPath = QStringLiteral("/cgi/set.cgi?cmd=home_loginAuth");
inline const QString kLogoutPath = QStringLiteral("/cgi/set.cgi?cmd=home_logout");
inline const QString kRoutingPath = QStringLiteral("/cgi/set.cgi?cmd=hdmi_hdmiportVlanEdit");
inline const QString kPortEditPath = QStringLiteral("/cgi/set.cgi?cmd=hdmi_hdmiportEdit");
inline const QString kPresetRenamePath = QStringLiteral("/cgi/set.cgi?cmd=hdmi_hdmiPresetRename");
inline const QString kAccountAddPath = QStringLiteral("/cgi/set.cgi?cmd=sys_acctAdd");
inline const QString kAccountEditPath = QStringLiteral("/cgi/set.cgi?cmd=sys_acctEdit");
inline const QString kAccountDeletePath = QStringLiteral("/cgi/set.cgi?cmd=sys_acctDel");
inline const QString kRebootPath = QStringLiteral("/cgi/set.cgi?cmd=sys_reboot");

inline const QString kInputRole = QStringLiteral("lang('hdmi','txtHdmiInput')");
inline const QString kOutputRole = QStringLiteral("lang('hdmi','txtHdmiOutput')");
inline const QString kMgmtRole = QStringLiteral("lang('hdmi','txtHdmiMgmt')");

// The stored routes of preset n (1 to 9).
QString presetPath(int preset);
// The copy of the routing reply as it was last routed under a mode.
QString vlanModePath(int mode);
// The 13 pages one polling pass reads from every switch, in stored order.
const QStringList &pollPaths();

// The pages a new switch of `portCount` ports shows, by path: the first
// half less one ports inputs, then outputs, the last two management ports;
// nothing routed, the working state in mode 9 ("Current"), every preset the
// same; its links not known yet.
Json newSwitchPages(int portCount);

// Whether a switch of this many ports carries its routes to ports 32 and up in
// a second mask ("outmap2").
inline bool usesSecondMask(int switchPorts) { return switchPorts > 24; }

// A value as it goes into a form body: everything but letters, digits and
// "-._~" percent-encoded, so names cannot add or change fields.
QString formValue(const QString &value);

// (input port, output port), switch-local numbers.
using RoutePair = QPair<int, int>;
QString routingBody(int mode, const QList<RoutePair> &pairs);
QString portEditBody(int localPort, const QString &name, const QString &roleWord);
QString presetRenameBody(int preset, const QString &name);
QString accountBody(const QString &user, const QString &encryptedPassword, const QString &priv);
QString accountDeleteBody(const QString &user);
QString rebootBody();

} // namespace kelzo::kv719
