/*
 * Keeps one Port entry per switch port and answers the CGI commands from it: page() lists one
 * aspect of every port, and set() changes single ports, the VLAN list or the save counter. An
 * accepted port edit shows in the next page() call. Posts are logged in writes with their time of
 * arrival.
 */
#include "peers/kv758/fake_kv758_switch.h"

#include <QDateTime>

namespace kelzo::test {

namespace {

// "GE5" -> 4; -1 for anything else.
int localOf(const QString &portList)
{
    // The ok flag separates a real number from the 0 that toInt() returns on failure; "GE0" also
    // ends as -1.
    bool ok = false;
    const int number = portList.mid(2).toInt(&ok);
    return portList.startsWith(QLatin1String("GE")) && ok ? number - 1 : -1;
}

} // namespace

FakeKv758Switch::FakeKv758Switch(int portCount, QObject *parent) : FakeCgiSwitch(parent)
{
    // With 24 ports this is 11: ports 0 to 10 get mode 0 and VLANs 10 to 110, with memberships
    // "10UP" to "110UP". Ports 11 to 21 get mode 1, and the last two keep the defaults of Port.
    const int inputs = portCount / 2 - 1;
    for (int p = 0; p < portCount; ++p) {
        Port port;
        if (p < inputs) {
            port.mode = 0;
            port.pvid = (p + 1) * 10;
            port.membership = QStringLiteral("%1UP").arg(port.pvid);
        } else if (p < portCount - 2) {
            port.mode = 1;
        }
        ports << port;
        links << true;
    }
    accounts = {{QStringLiteral("admin"), 15, QStringLiteral("admin")}};
}

FakeCgiSwitch::Reply FakeKv758Switch::page(const QString &cmd, const QUrlQuery &)
{
    Json list = Json::array();
    for (const Port &port : ports) {
        if (cmd == QLatin1String("vlan_membership"))
            list.push_back({{"mode", 2}, {"adminVlans", port.membership}, {"operVlans", port.membership}});
        else if (cmd == QLatin1String("vlan_port"))
            list.push_back({{"mode", port.mode}, {"pvid", port.pvid}, {"accFrameType", 0}, {"ingressFilter", true},
                            {"uplink", false}, {"tpid", "0x8100"}});
        else if (cmd == QLatin1String("port_port"))
            list.push_back({{"descp", port.descp}, {"adminStatus", port.adminStatus}, {"adminSpeed", "auto"},
                            {"adminDuplex", "auto"}, {"adminFlowCtrl", "disable"}});
        else
            return {404, {}};
    }
    return {200, json({{"data", {{"ports", list}}}})};
}

FakeCgiSwitch::Reply FakeKv758Switch::set(const QString &cmd, const QMap<QString, QString> &form)
{
    // Logged before any check, so refused and unknown posts appear in writes too.
    writes.append({cmd, form, QDateTime::currentMSecsSinceEpoch()});
    const QByteArray ok = json(Json::object());
    if (cmd == QLatin1String("vlan_membershipEdit")) {
        bool valid = false;
        // This command gives the port as a plain number from 0, while the port edits below use
        // portList, where "GE5" means port 4. The valid flag is needed because unreadable text
        // would otherwise turn into port 0.
        const int local = form.value(QStringLiteral("port")).toInt(&valid);
        if (!valid || local < 0 || local >= ports.size())
            return {400, {}};
        ports[local].membership = form.value(QStringLiteral("A"));
        return {200, ok};
    }
    const int local = localOf(form.value(QStringLiteral("portList")));
    if (cmd == QLatin1String("vlan_portEdit") || cmd == QLatin1String("port_portEdit")) {
        if (local < 0 || local >= ports.size())
            return {400, {}};
        if (cmd == QLatin1String("vlan_portEdit")) {
            ports[local].mode = form.value(QStringLiteral("mode")).toInt();
            ports[local].pvid = form.value(QStringLiteral("pvid")).toInt();
        } else {
            ports[local].descp = form.value(QStringLiteral("descp"));
            ports[local].adminStatus = form.value(QStringLiteral("adminStatus"));
        }
        return {200, ok};
    }
    if (cmd == QLatin1String("vlan_create")) {
        // Replaces the whole list rather than adding to it: "10,20" leaves exactly those two
        // entries.
        vlans = form.value(QStringLiteral("vlanList")).split(QLatin1Char(','));
        return {200, ok};
    }
    if (cmd == QLatin1String("home_save")) {
        ++saves;
        return {200, ok};
    }
    return {404, {}};
}

} // namespace kelzo::test
