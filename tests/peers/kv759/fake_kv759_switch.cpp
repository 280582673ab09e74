/*
 * Plays a switch's web interface from plain fields. The constructor installs answer() as the
 * peer's handler, which either renders a page from the port and VLAN lists or changes those lists
 * from a posted form, so a later read shows an earlier write. Pages are built anew for each
 * request, which lets a test edit the fields between requests. Login must come first: outside the
 * login and logout paths, a request without the current session cookie gets the lostSession()
 * answer.
 */
#include "peers/kv759/fake_kv759_switch.h"

#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace kelzo::test {

namespace {

// Empty parts are skipped, so an empty field gives an empty list; a part that is no number becomes
// 0. "10,,20" gives 10 and 20.
QList<int> numbersOf(const QString &list)
{
    QList<int> numbers;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        numbers.append(part.toInt());
    return numbers;
}

QByteArray pathOf(const QByteArray &target)
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

} // namespace

FakeKv759Switch::FakeKv759Switch(int portCount, QObject *parent) : HttpPeer(parent)
{
    for (int p = 0; p < portCount; ++p) {
        Port port;
        // With the default 24 ports, indexes 0 to 10 get PVIDs 10 to 110, 11 to 21 become outputs
        // that keep VLAN 1, and 22 and 23 keep the struct's defaults as switch ports.
        if (p < 11) {
            port.mode = 2;
            port.pvid = (p + 1) * 10;
            port.untagged = {port.pvid};
            vlans.append(port.pvid);
        } else if (p < portCount - 2) {
            port.mode = 0;
        }
        ports.append(port);
    }
    setHandler([this](const HttpPeerRequest &request) { return answer(request); });
}

QList<QByteArray> FakeKv759Switch::postsTo(const QString &path) const
{
    QList<QByteArray> bodies;
    for (const HttpPeerRequest &request : requests())
        if (request.method == "POST" && pathOf(request.target) == path.toUtf8())
            bodies.append(request.body);
    return bodies;
}

QMap<QString, QString> FakeKv759Switch::formOf(const QByteArray &body)
{
    QMap<QString, QString> form;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        // Decoding comes after the split, so an encoded separator stays inside its value:
        // "description=A%26B" gives "A&B". A plus sign stays a plus, and a repeated key keeps its
        // last value.
        form.insert(QUrl::fromPercentEncoding(pair.left(equals)), QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return form;
}

QByteArray FakeKv759Switch::vlanTable() const
{
    // Ports may use VLANs that were not created; those are listed too, in rising order with the
    // others.
    QList<int> all = vlans;
    for (const Port &port : ports)
        for (const int v : port.untagged + port.tagged)
            if (!all.contains(v))
                all.append(v);
    std::sort(all.begin(), all.end());
    QByteArray text = "{success: true, data: [";
    for (int i = 0; i < all.size(); ++i) {
        const int v = all.at(i);
        // The leading 0 fills position 0, so that a port's number is its position in the text. P1
        // untagged in VLAN 10 makes M and U both start with "01"; a tagged member sets M alone.
        QByteArray m = "0", u = "0";
        for (const Port &port : ports) {
            const bool untagged = port.untagged.contains(v);
            m += untagged || port.tagged.contains(v) ? '1' : '0';
            u += untagged ? '1' : '0';
        }
        text += (i ? ", " : "") + QByteArray("{vid: ") + QByteArray::number(v) + ", name: 'VLAN" + QByteArray::number(v)
                + "', M: '" + m + "', U: '" + u + "'}";
    }
    return text + "]}";
}

QByteArray FakeKv759Switch::vlanPortPage() const
{
    QByteArray page = "<html><head><title>Vlan Port Configuration</title>\n<script>\nvar portVlan = new Array();\n";
    // The array index counts from 0 and the port number from 1: P1 with its initial values is
    // written as portVlan[0] = new portVlanItem(1, 10, 2, 0).
    for (int i = 0; i < ports.size(); ++i)
        page += "portVlan[" + QByteArray::number(i) + "] = new portVlanItem(" + QByteArray::number(i + 1) + ", "
                + QByteArray::number(ports.at(i).pvid) + ", " + QByteArray::number(ports.at(i).mode) + ", 0);\n";
    return page + "</script></head><body><form action=\"/goform/setPortVlanCfg\"></form></body></html>\n";
}

QByteArray FakeKv759Switch::portConfigPage() const
{
    QByteArray page = "<html><head><title>Port Configuration</title>\n<script>\n";
    for (int i = 0; i < ports.size(); ++i) {
        const Port &port = ports.at(i);
        const QByteArray n = QByteArray::number(i + 1);
        // The third argument is inverted, 0 for an enabled port, while flow control is 1 when on.
        page += "portConfig[" + QByteArray::number(i) + "] = new portConfigItem(" + n + ", 0, " + (port.enabled ? "0" : "1")
                + ", 1, 2, 1, " + (port.flowControl ? "1" : "0") + ", 0, '" + port.descp.toUtf8() + "');\n";
        page += "portStatus[" + QByteArray::number(i) + "] = new portStatusItem(" + n + ", 0, " + (port.linkup ? "1" : "0")
                + ", " + (port.linkup ? "3" : "0") + ", " + (port.linkup ? "1" : "0") + ");\n";
    }
    return page + "</script></head><body></body></html>\n";
}

HttpPeerReply FakeKv759Switch::lostSession() const
{
    switch (expiry) {
    case Expiry::RedirectToLogin:
        return HttpPeerReply::redirect("/login.asp");
    case Expiry::Unauthorized:
        return HttpPeerReply::text(401, "Unauthorized");
    case Expiry::LoginPageBody:
        break;
    }
    return HttpPeerReply::text(200, "<script>top.location.href='/login.asp';</script>", "text/html");
}

HttpPeerReply FakeKv759Switch::answer(const HttpPeerRequest &request)
{
    const QByteArray path = pathOf(request.target);
    const QMap<QString, QString> form = formOf(request.body);
    if (path == "/goform/login") {
        if (form.value(QStringLiteral("userName")) != user || form.value(QStringLiteral("password")) != password)
            return HttpPeerReply::text(200, "<html><form action=\"/goform/login\"></form></html>", "text/html");
        // The argument of value_or is evaluated even when a fixed id is set, so m_logins counts
        // successful logins either way. The first login on port 40001 gives "S40001x1"; a new id
        // replaces the old one, which ends the earlier session.
        m_session = loginSessionId.value_or(QStringLiteral("S%1x%2").arg(port()).arg(++m_logins));
        return HttpPeerReply::redirect("/index.asp?SESSIONID=" + QUrl::toPercentEncoding(m_session));
    }
    // Without the empty check, a cookie with any SESSIONID would match after the session was
    // cleared.
    const bool authed = !m_session.isEmpty() && request.header("Cookie").contains("SESSIONID=" + m_session.toUtf8());
    if (path == "/goform/loginOut") {
        if (authed)
            m_session.clear();
        return HttpPeerReply::text(200, "{\"success\":true}");
    }
    if (!authed)
        return lostSession();
    if (path == "/goform/getVlanCfg")
        return HttpPeerReply::text(200, vlanTable());
    if (path == "/save/ethernet_vlan_portCfg.asp")
        return vlanPortPageStatus == 200 ? HttpPeerReply::text(200, vlanPortPage(), "text/html")
                                         : HttpPeerReply::text(vlanPortPageStatus, "Not Found");
    if (path == "/save/ethernet_port_cfg.asp")
        return HttpPeerReply::text(200, portConfigPage(), "text/html");
    // A missing or unreadable port gives 0 and so index -1; unless portVlanStatus answers first,
    // such a port form falls through to the 404 at the end.
    const int index = form.value(QStringLiteral("port")).toInt() - 1;
    const bool onPort = index >= 0 && index < ports.size();
    // Tested before the form is applied, so a refusal leaves the port as it was.
    if (path == "/goform/setPortVlanCfg" && portVlanStatus)
        return HttpPeerReply::text(*portVlanStatus, "Refused");
    if (path == "/goform/setPortVlanCfg" && onPort) {
        Port &port = ports[index];
        port.mode = form.value(QStringLiteral("portMode")).toInt();
        port.pvid = form.value(QStringLiteral("portPvid")).toInt();
        port.untagged = numbersOf(form.value(QStringLiteral("untagVlanList")));
        port.tagged = numbersOf(form.value(QStringLiteral("tagVlanList")));
        return HttpPeerReply::redirect("/save/ethernet_vlan_portCfg.asp");
    }
    if (path == "/goform/setPortCfg" && onPort) {
        Port &port = ports[index];
        port.descp = form.value(QStringLiteral("description"));
        port.enabled = form.value(QStringLiteral("portLinkEnable")) == QLatin1String("1");
        port.flowControl = form.value(QStringLiteral("portCtlEnable")) == QLatin1String("1");
        return HttpPeerReply::redirect("/save/ethernet_port_cfg.asp");
    }
    if (path == "/goform/setVlanCfg") {
        for (const int v : numbersOf(form.value(QStringLiteral("vlanId"))))
            if (!vlans.contains(v))
                vlans.append(v);
        return HttpPeerReply::redirect("/save/ethernet_vlan_basic.asp");
    }
    if (path == "/goform/setConfig") {
        // Counted before the refusal, so saves also includes attempts that got saveStatus.
        ++saves;
        if (saveStatus)
            return HttpPeerReply::text(*saveStatus, "Busy");
        return HttpPeerReply::redirect("/save/head.asp");
    }
    if (path == "/goform/systemReboot") {
        ++reboots;
        return HttpPeerReply::text(200, "");
    }
    return HttpPeerReply::text(404, "Not Found");
}

} // namespace kelzo::test
