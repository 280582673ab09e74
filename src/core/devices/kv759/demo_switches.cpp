/*
 * Plays the switches of a demo matrix from memory, so the device's HTTP requests get answers with
 * no hardware behind them. A request finds its Switch by host; apart from login and logout, the
 * routes pass through authed(), which checks the session cookie, decodes the form and calls a
 * small handler. Form handlers change the Switch and answer with a redirect, and the page builders
 * render that same Switch, so a later read shows what was written. Login has to come first,
 * because a Switch without a session sends the other routes to the login page.
 */
#include "core/devices/kv759/demo_switches.h"

#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv759/parser.h"

#include <QUrl>
#include <algorithm>

namespace kelzo::kv759 {

namespace {

// Splits a URL-encoded body at '&' and at the first '=' of each pair. A pair without '=' is
// dropped, an empty value is kept, and of a repeated name the last value stays, since insert()
// replaces. "untagVlanList=10%2C20" gives "10,20".
QMap<QString, QString> formOf(const QByteArray &body)
{
    QMap<QString, QString> form;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        QByteArray value = pair.mid(equals + 1);
        // Plus signs turn into spaces before the percent decoding; the other way round, an encoded
        // "%2B" would end up as a space as well.
        value.replace('+', ' ');
        form.insert(QUrl::fromPercentEncoding(pair.left(equals)), QUrl::fromPercentEncoding(value));
    }
    return form;
}

// Keeps the order and any duplicates of the list, and silently drops whatever is not a whole
// number from 1 to 4094, the usable range of VLAN ids. "10, x,5000,20" gives 10 and 20; an empty
// or missing field gives an empty list.
QList<int> numbersOf(const QString &list)
{
    QList<int> numbers;
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        if (ok && number >= 1 && number <= 4094)
            numbers.append(number);
    }
    return numbers;
}

// Successful form writes end here: a 302 with an empty body, which the device's form writer counts
// as success just like a 200.
HttpResponse redirect(const QByteArray &location)
{
    HttpResponse response = DemoEndpoint::reply(302, {}, QByteArrayLiteral("text/html"));
    response.headers.append({"Location", location});
    return response;
}

HttpResponse html(QByteArray page)
{
    return DemoEndpoint::reply(200, std::move(page), QByteArrayLiteral("text/html"));
}

// The rows are the union of the VLANs created on the switch and those a port uses, sorted, so a
// VLAN given to a port without being created first still shows up.
QByteArray vlanTable(const DemoSwitches::Switch &unit)
{
    QList<int> all = unit.vlans;
    for (const DemoSwitches::Port &port : unit.ports)
        for (const int v : port.untagged + port.tagged)
            if (!all.contains(v))
                all.append(v);
    std::sort(all.begin(), all.end());
    // The text is a script object with bare keys and single quotes, not strict JSON, so a strict
    // JSON parser would refuse it.
    QByteArray text = "{success: true, data: [";
    for (qsizetype i = 0; i < all.size(); ++i) {
        const int v = all.at(i);
        // Both masks begin with a filler '0', which makes the character at index n stand for port
        // n. On a fresh switch VLAN 10 starts "01" and goes on with zeros: only P1 is in it. An
        // untagged port is set in both masks, a tagged one in the member mask alone.
        QByteArray members = "0", untagged = "0";
        for (const DemoSwitches::Port &port : unit.ports) {
            const bool isUntagged = port.untagged.contains(v);
            members += isUntagged || port.tagged.contains(v) ? '1' : '0';
            untagged += isUntagged ? '1' : '0';
        }
        text += (i ? ", " : "") + QByteArray("{vid: ") + QByteArray::number(v) + ", name: 'VLAN" + QByteArray::number(v)
                + "', M: '" + members + "', U: '" + untagged + "'}";
    }
    return text + "]}";
}

// The array index counts from 0 while the first argument, the port number, counts from 1. Only
// PVID and mode appear here; the tagged and untagged lists reach the device through vlanTable()
// alone.
QByteArray vlanPortPage(const DemoSwitches::Switch &unit)
{
    QByteArray page = "<html><head><title>Vlan Port Configuration</title>\n<script>\nvar portVlan = new Array();\n";
    for (qsizetype i = 0; i < unit.ports.size(); ++i)
        page += "portVlan[" + QByteArray::number(i) + "] = new portVlanItem(" + QByteArray::number(i + 1) + ", "
                + QByteArray::number(unit.ports.at(i).pvid) + ", " + QByteArray::number(unit.ports.at(i).mode) + ", 0);\n";
    return page + "</script></head><body><form action=\"/goform/setPortVlanCfg\"></form></body></html>\n";
}

// A quote or backslash would end the script's text early.
QByteArray scriptText(const QString &text)
{
    QString kept = text;
    kept.remove(QLatin1Char('\'')).remove(QLatin1Char('\\')).remove(QLatin1Char('\n'));
    return kept.toUtf8();
}

// The enabled flag goes out inverted, 0 for an enabled port, while flow control goes out as 1 for
// on. The status items are the same for each port and do not follow the stored state.
QByteArray portConfigPage(const DemoSwitches::Switch &unit)
{
    QByteArray page = "<html><head><title>Port Configuration</title>\n<script>\n";
    for (qsizetype i = 0; i < unit.ports.size(); ++i) {
        const DemoSwitches::Port &port = unit.ports.at(i);
        const QByteArray n = QByteArray::number(i + 1);
        page += "portConfig[" + QByteArray::number(i) + "] = new portConfigItem(" + n + ", 0, " + (port.enabled ? "0" : "1")
                + ", 1, 2, 1, " + (port.flowControl ? "1" : "0") + ", 0, '" + scriptText(port.descp) + "');\n";
        page += "portStatus[" + QByteArray::number(i) + "] = new portStatusItem(" + n + ", 0, 1, 3, 1);\n";
    }
    return page + "</script></head><body></body></html>\n";
}

// Forms number ports from 1, the list from 0. Text that is no number, "0" (index -1) and "25" on a
// 24-port switch all give nullptr, so a handler must test the result. The pointer leads into
// unit.ports and holds only until that list changes.
DemoSwitches::Port *portOf(DemoSwitches::Switch &unit, const QMap<QString, QString> &form)
{
    bool ok = false;
    const int index = form.value(QStringLiteral("port")).toInt(&ok) - 1;
    return ok && index >= 0 && index < unit.ports.size() ? &unit.ports[index] : nullptr;
}

} // namespace

// Login and logout are registered bare, since a client without a session must be able to reach
// them. The handlers capture `this`, so they must not run once the object is gone.
DemoSwitches::DemoSwitches()
{
    serve("POST", kLoginPath, [this](const Request &request) { return login(request); });
    serve("POST", kLogoutPath, [this](const Request &request) { return logout(request); });
    serve("POST", kVlanTablePath,
          authed([](Switch &unit, const QMap<QString, QString> &) { return text(vlanTable(unit)); }));
    serve("GET", kVlanPortPagePath,
          authed([](Switch &unit, const QMap<QString, QString> &) { return html(vlanPortPage(unit)); }));
    serve("GET", kPortConfigPagePath,
          authed([](Switch &unit, const QMap<QString, QString> &) { return html(portConfigPage(unit)); }));
    // Everything that can fail is read and tested before the first assignment, so a refused form
    // leaves the port as it was. The two VLAN lists replace the old ones whole: a list missing
    // from the form empties the stored one.
    serve("POST", kSetPortVlanPath, authed([](Switch &unit, const QMap<QString, QString> &form) {
              Port *port = portOf(unit, form);
              bool modeRead = false, pvidRead = false;
              const int mode = form.value(QStringLiteral("portMode")).toInt(&modeRead);
              const int pvid = form.value(QStringLiteral("portPvid")).toInt(&pvidRead);
              if (!port || !modeRead || !pvidRead || pvid < 1 || pvid > 4094)
                  return text(QByteArrayLiteral("Bad Request"), 400);
              port->mode = mode;
              port->pvid = pvid;
              port->untagged = numbersOf(form.value(QStringLiteral("untagVlanList")));
              port->tagged = numbersOf(form.value(QStringLiteral("tagVlanList")));
              return redirect(kVlanPortPagePath.toUtf8());
          }));
    // The form replaces name, link state and flow control together, and a flag that is missing or
    // not "1" reads as off. A mere rename must therefore send the current flags along, as
    // Device::portNameForm() does.
    serve("POST", kSetPortPath, authed([](Switch &unit, const QMap<QString, QString> &form) {
              Port *port = portOf(unit, form);
              if (!port)
                  return text(QByteArrayLiteral("Bad Request"), 400);
              port->descp = form.value(QStringLiteral("description"));
              port->enabled = form.value(QStringLiteral("portLinkEnable")) == QLatin1String("1");
              port->flowControl = form.value(QStringLiteral("portCtlEnable")) == QLatin1String("1");
              return redirect(kPortConfigPagePath.toUtf8());
          }));
    // "vlanId" may hold a list such as "1,10,20". Numbers already known are passed over, so
    // creating a VLAN twice adds no second entry.
    serve("POST", kSetVlanPath, authed([](Switch &unit, const QMap<QString, QString> &form) {
              for (const int v : numbersOf(form.value(QStringLiteral("vlanId"))))
                  if (!unit.vlans.contains(v))
                      unit.vlans.append(v);
              return redirect(QByteArrayLiteral("/save/ethernet_vlan_basic.asp"));
          }));
    serve("POST", kSaveConfigPath, authed([](Switch &, const QMap<QString, QString> &) {
              return redirect(QByteArrayLiteral("/save/head.asp"));
          }));
    serve("POST", kRebootPath,
          authed([](Switch &, const QMap<QString, QString> &) { return text(QByteArray()); }));
}

std::unique_ptr<DemoEndpoint> DemoSwitches::make(const DeviceItem &)
{
    return std::make_unique<DemoSwitches>();
}

// The map key is the host without its port, so "host" and "host:port" lead to the same switch;
// text that does not parse is its own key. The reference points into a QHash, and a first request
// to another address may move the entries, so it must not be kept across calls.
DemoSwitches::Switch &DemoSwitches::switchAt(const QString &host)
{
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(host);
    const QString address = endpoint ? endpoint->host : host;
    if (auto found = m_switches.find(address); found != m_switches.end())
        return *found;
    Switch unit;
    for (int p = 0; p < kDefaultPortCount; ++p) {
        Port port;
        // p = 0 gives P1 VLAN 10 and p = 10 gives P11 VLAN 110. The ports after them keep the
        // struct's defaults, PVID 1 and untagged VLAN 1; the last two also keep the default mode
        // 1.
        if (p < 11) {
            port.mode = kInputMode;
            port.pvid = (p + 1) * 10;
            port.untagged = {port.pvid};
            unit.vlans.append(port.pvid);
        } else if (p < kDefaultPortCount - 2) {
            port.mode = kOutputMode;
        }
        unit.ports.append(port);
    }
    return *m_switches.insert(address, std::move(unit));
}

HttpResponse DemoSwitches::login(const Request &request)
{
    Switch &unit = switchAt(request.host);
    // The demo takes any account that names a user and a password.
    const QMap<QString, QString> form = formOf(request.body);
    // A refused login is a page with status 200, so the caller can't tell it from the status and
    // has to notice that no session id came back.
    if (form.value(QStringLiteral("userName")).isEmpty() || form.value(QStringLiteral("password")).isEmpty())
        return html(QByteArrayLiteral("<html><form action=\"/goform/login\"></form></html>"));
    // The counter is shared by all switches, so two logins never get the same id ("demo1",
    // "demo2"), even on different switches.
    unit.session = QStringLiteral("demo%1").arg(++m_logins);
    return redirect("/index.asp?SESSIONID=" + unit.session.toUtf8());
}

// Ends the session whatever cookie the request carries. With the session text empty, authed()
// turns away each request until the next login.
HttpResponse DemoSwitches::logout(const Request &request)
{
    switchAt(request.host).session.clear();
    return reply(200, QByteArrayLiteral("{\"success\":true}"));
}

DemoHttpDevice::Handler DemoSwitches::authed(std::function<HttpResponse(Switch &, const QMap<QString, QString> &)> handler)
{
    return [this, handler = std::move(handler)](const Request &request) {
        Switch &unit = switchAt(request.host);
        const QByteArray cookie = findHeader(request.headers, "Cookie").value_or(QByteArray());
        // The test for an empty session must stay: without it the text looked for would be just
        // "SESSIONID=", which a cookie with any id contains.
        if (unit.session.isEmpty() || !cookie.contains("SESSIONID=" + unit.session.toUtf8()))
            return redirect(QByteArrayLiteral("/login.asp"));
        return handler(unit, formOf(request.body));
    };
}

} // namespace kelzo::kv759
