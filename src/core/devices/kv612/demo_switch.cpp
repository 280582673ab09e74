/*
 * Plays the switch from one JSON map of pages: reads are answered from it and posted forms change
 * it. Pages works on the map it is given rather than on a copy, so the short-lived Pages objects
 * here all act on m_pages, and a read after a form shows its effect. Each form handler answers
 * with an HTTP status code that take wraps into the response.
 */
#include "core/devices/kv612/demo_switch.h"

#include "core/data/device_item.h"
#include "core/devices/kv612/family.h"
#include "core/devices/kv612/parser.h"

#include <QRegularExpression>
#include <algorithm>

namespace kelzo::kv612 {

// m_portCount has to stay declared before m_pages, since the stored pages are read with it.
DemoSwitch::DemoSwitch(const DeviceItem &record)
    : SwitchCgiDemo({.sessionCheck = kVlanPath}),
      m_portCount(portCountOf(record)),
      m_pages(Pages::fromRecord(record.portnamelist.isSet() ? record.portnamelist.get() : QString(), m_portCount))
{
}

std::unique_ptr<DemoEndpoint> DemoSwitch::make(const DeviceItem &record)
{
    return std::make_unique<DemoSwitch>(record);
}

std::optional<QByteArray> DemoSwitch::page(const QString &, const QString &path)
{
    // Only the paths the poll reads have a page; for others nothing is returned.
    if (!pollPaths().contains(path))
        return std::nullopt;
    return Pages(m_pages).pageText(path);
}

HttpResponse DemoSwitch::take(const QString &, const QString &path, const QMap<QString, QString> &form)
{
    return status(takeForm(path, form));
}

int DemoSwitch::takeForm(const QString &path, const QMap<QString, QString> &form)
{
    Pages pages(m_pages);
    if (path == kRoutingEditPath)
        return takeRoutes(form);
    if (path == kPortEditPath)
        return takePortEdit(form);
    const QString user = form.value(form.contains(QStringLiteral("userName")) ? QStringLiteral("userName")
                                                                              : QStringLiteral("user"));
    // A missing or non-numeric "priv" reads as 0.
    const int privilege = form.value(QStringLiteral("priv")).toInt();
    if (path == kAccountAddPath || path == kAccountEditPath) {
        if (user.isEmpty() || form.value(QStringLiteral("password")).isEmpty())
            return 400;
        const QList<DeviceAccount> accounts = pages.accounts();
        const bool known = std::any_of(accounts.cbegin(), accounts.cend(),
                                       [&user](const DeviceAccount &account) { return account.name == user; });
        // A known name only has its privilege changed, on the add path too, so adding a user twice
        // makes no second entry. Editing an unknown name changes nothing and answers 404. The
        // password must not be empty but is not kept.
        if (known)
            pages.setAccountPrivilege(user, privilege);
        else if (path == kAccountAddPath)
            pages.addAccount(user, privilege);
        return known || path == kAccountAddPath ? 200 : 404;
    }
    if (path == kAccountDeletePath) {
        pages.removeAccount(user);
        return 200;
    }
    // A reboot among them: the demo has no switch to start again.
    return 501;
}

int DemoSwitch::takeRoutes(const QMap<QString, QString> &form)
{
    static const QRegularExpression routed(QStringLiteral("^outport(\\d+)_(\\d+)$"));
    bool numbered = false;
    const int mode = form.value(QStringLiteral("mode")).toInt(&numbered);
    if (!numbered || mode < 1 || mode > kModeCount)
        return 400;
    Feeds feeds;
    // "outport3_7" set to "on" stores 3 under key 7. There is one value per second number, so if
    // "outport1_7" is on as well, the later key in the form's order, 3, wins. Other fields, "mode"
    // among them, do not match and are passed over.
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        const QRegularExpressionMatch match = routed.match(it.key());
        if (match.hasMatch() && it.value() == QLatin1String("on"))
            feeds[match.captured(2).toInt()] = match.captured(1).toInt();
    }
    Pages(m_pages).setRoutes(feeds, mode, m_portCount);
    return 200;
}

int DemoSwitch::takePortEdit(const QMap<QString, QString> &form)
{
    static const QRegularExpression ports(QStringLiteral("^P(\\d+)(?:-P(\\d+))?$"));
    const QRegularExpressionMatch match = ports.match(form.value(QStringLiteral("portList")));
    const std::optional<PortRole> role = roleFromWord(form.value(QStringLiteral("modetype")));
    if (!match.hasMatch() || !role)
        return 400;
    // The form counts ports from 1 and the pages from 0: "P5" edits port 4 along with its "descp"
    // text, while "P5-P8" gives ports 4 to 7 the role and leaves "descp" unused.
    const int first = match.captured(1).toInt() - 1;
    Pages pages(m_pages);
    if (match.captured(2).isEmpty())
        return pages.setRole(first, *role, form.value(QStringLiteral("descp"))) ? 200 : 400;
    pages.setRoles(first, match.captured(2).toInt() - 1, *role);
    return 200;
}

} // namespace kelzo::kv612
