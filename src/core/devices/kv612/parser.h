#pragma once

// The switch's pages as the KV-612/613 keeps them: the replies by request
// path (the stored form of its state), the defaults of a switch not read yet,
// and the typed state and routes read from them. Nothing else of the family
// reads the replies' JSON.
#include "core/common/json.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::kv612 {

inline const QString kVlanPath = QStringLiteral("/cgi/get.cgi?cmd=port_hdmiportVlan");
inline const QString kPortPath = QStringLiteral("/cgi/get.cgi?cmd=port_hdmiport");
inline const QString kPanelPath = QStringLiteral("/cgi/get.cgi?cmd=panel_info");
inline const QString kAccountPath = QStringLiteral("/cgi/get.cgi?cmd=sys_acct");
inline const QString kRoutingEditPath = QStringLiteral("/cgi/set.cgi?cmd=port_hdmiportVlanEdit");
inline const QString kPortEditPath = QStringLiteral("/cgi/set.cgi?cmd=port_hdmiportEdit");
inline const QString kRebootPath = QStringLiteral("/cgi/set.cgi?cmd=sys_reboot");
inline const QString kAccountAddPath = QStringLiteral("/cgi/set.cgi?cmd=sys_acctAdd");
inline const QString kAccountEditPath = QStringLiteral("/cgi/set.cgi?cmd=sys_acctEdit");
inline const QString kAccountDeletePath = QStringLiteral("/cgi/set.cgi?cmd=sys_acctDel");

constexpr int kModeCount = 4;
// The stored routing of mode n (1 to 4).
QString modePath(int mode);
// The eight pages of a poll, in the order they are kept.
const QStringList &pollPaths();

// Output port -> the input port feeding it.
using Feeds = QMap<int, int>;

class Pages
{
public:
    explicit Pages(Json &settings) : m_s(settings) {}

    // A switch not read yet: the factory split of roles, no routes, links unknown.
    static Json defaults(int portCount);
    // The pages a record keeps ("portnamelist"), or the defaults when it keeps
    // none that can be read.
    static Json fromRecord(const QString &stored, int portCount);
    // A reply as sent; a reply that does not decode gets its missing closing
    // brace and is read leniently. Throws when it still does not decode.
    static Json decode(const QByteArray &body);

    // "admin" or "user" for the account logged in, from the marker accounts.
    QString privilegeFor(const QString &user) const;
    QString privilege() const;
    void setPrivilege(const QString &privilege);

    // The typed state under the view options.
    MatrixState state(int portCount, const MatrixViewOptions &options) const;
    MatrixViewOptions viewOptions() const;
    void setViewOptions(const MatrixViewOptions &options);
    QStringList aliases() const;
    void setAliases(const QStringList &aliases);
    // The switch's own mode names, from its routing page.
    QList<QPair<int, QString>> switchModes() const;

    int activeMode() const;
    Feeds feeds() const;
    // The output ports of the routing page, ascending.
    QList<int> outputs() const;
    // The routing page takes these routes (its input masks); the stored copy
    // of `mode` follows it, and `mode` becomes the one in force.
    void setRoutes(const Feeds &feeds, int mode, int portCount);
    // Mode n's stored routing becomes the one in force; false when it has not been read.
    bool recall(int mode);
    // The port takes a role and a name; false for a port the switch does not list.
    bool setRole(int port, PortRole role, const QString &name);
    // Roles, names and routes as `defaults` has them.
    void resetRoles(int portCount);
    // Ports `first` to `last` take a role without a name, unrouted on the
    // routing page and in every stored mode, as a switch takes a port range.
    void setRoles(int first, int last, PortRole role);
    // The text of a page as the switch sends it; nothing for a page it has not.
    std::optional<QByteArray> pageText(const QString &path) const;

    QList<DeviceAccount> accounts() const;
    void addAccount(const QString &name, int privilege);
    void removeAccount(const QString &name);
    void setAccountPrivilege(const QString &name, int privilege);

private:
    Json &page(const QString &path) const;
    Json &m_s;
};

// "_ds=1&mode=m&outportI_O=on...&_de=1" for the routed outputs, ascending.
QByteArray routingBody(int mode, const Feeds &feeds, const QList<int> &outputs);
QString roleWord(PortRole role);
// The role a port edit names; nothing for another word.
std::optional<PortRole> roleFromWord(const QString &word);

} // namespace kelzo::kv612
