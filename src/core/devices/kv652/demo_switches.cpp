/*
 * Answers HTTP requests from state in memory, in place of real switches. The constructor binds
 * each path to a handler, and the handlers for pages and settings look up the unit of the
 * requested host. setPoe() and setVlan() store what a form asks for; summaryPage() and vlanPage()
 * build their script variables from the same unit, so a change shows the next time the page is
 * fetched.
 */
#include "core/devices/kv652/demo_switches.h"

#include "core/data/device_item.h"
#include "core/devices/kv652/family.h"
#include "core/devices/kv652/page_scraping.h"

#include <QStringList>
#include <QUrlQuery>

namespace kelzo::kv652 {

namespace {

HttpResponse page(QByteArray html, int status = 200)
{
    return DemoEndpoint::reply(status, std::move(html), QByteArrayLiteral("text/html"));
}

QString formValue(const QByteArray &form, const QString &key)
{
    return QUrlQuery(QString::fromUtf8(form)).queryItemValue(key, QUrl::FullyDecoded);
}

// A mask word as the form writes it: "0x" and hex digits.
std::optional<quint32> maskWord(QString text)
{
    if (!text.startsWith(QLatin1String("0x")))
        return std::nullopt;
    bool ok = false;
    // A bare "0x", other characters or a value beyond 32 bits make ok false, so setVlan() refuses
    // the form instead of storing a zero mask.
    const quint32 word = text.mid(2).toUInt(&ok, 16);
    return ok ? std::optional<quint32>(word) : std::nullopt;
}

QByteArray joined(const QStringList &values)
{
    return values.join(u',').toUtf8();
}

} // namespace

DemoSwitches::DemoSwitches(int portCount) : m_portCount(portCount)
{
    serve("POST", QStringLiteral("/en/login_cookie.htm"), [](const Request &) { return page("<html>ok</html>"); });
    // The browser's logout: the emptied cookie is no login.
    serve("GET", QStringLiteral("/en/login_cookie.htm"), [](const Request &) { return page("login required", 401); });
    serve("GET", QString::fromLatin1(kPoeSummaryPath),
          [this](const Request &request) { return summaryPage(unitOf(request)); });
    serve("GET", QString::fromLatin1(kVlanPathPrefix) + u'*', [this](const Request &request) {
        bool ok = false;
        // Only the part after "?" is the query. A missing or non-numeric VID makes ok false and is
        // answered with 400, while a number without a VLAN is left to vlanPage().
        const int vid = QUrlQuery(request.path.mid(request.path.indexOf(u'?') + 1)).queryItemValue(QStringLiteral("VID")).toInt(&ok);
        return ok ? vlanPage(unitOf(request), vid) : page("bad request", 400);
    });
    serve("POST", QStringLiteral("/en/poe_set.cgi"),
          [this](const Request &request) { return setPoe(unitOf(request), request.body); });
    serve("POST", QStringLiteral("/clientcookie/vlan_create.cgi"),
          [this](const Request &request) { return setVlan(unitOf(request), request.body); });
    serve("POST", QStringLiteral("/en/vlan_modify.cgi"),
          [this](const Request &request) { return setVlan(unitOf(request), request.body); });
    serve("POST", QStringLiteral("/en/reset.asp"), [](const Request &) { return page("<html>ok</html>"); });
    serve("POST", QStringLiteral("/en/save_config.cgi"), [](const Request &) { return page("<html>ok</html>"); });
}

std::unique_ptr<DemoEndpoint> DemoSwitches::make(const DeviceItem &record)
{
    // A record without a model id gets 48 ports, like one with any id other than k652.
    const bool small = record.kvId.isSet() && record.kvId.get() == QLatin1String(k652);
    return std::make_unique<DemoSwitches>(small ? 24 : 48);
}

const DemoSwitches::Unit &DemoSwitches::unit(const QString &host)
{
    auto found = m_units.find(host);
    if (found == m_units.end()) {
        Unit fresh;
        for (int n = 0; n < m_portCount; ++n)
            fresh.poe << true;
        found = m_units.insert(host, fresh);
    }
    return *found;
}

DemoSwitches::Unit &DemoSwitches::unitOf(const Request &request)
{
    // unit() makes the switch if it is new, so the lookup after it finds one with its ports set.
    // The operator[] alone would add a unit without ports.
    unit(request.host);
    return m_units[request.host];
}

HttpResponse DemoSwitches::summaryPage(const Unit &unit) const
{
    QStringList state;
    QStringList power;
    QStringList zeros;
    // The power differs from port to port: n = 1 gives 3200 + 137 = 3337, and n = 30 wraps at 4100
    // to give 3210, so it stays below 7300.
    for (qsizetype n = 0; n < unit.poe.size(); ++n) {
        state << (unit.poe[n] ? QStringLiteral("1") : QStringLiteral("0"));
        // Milliwatts drawn; 0 for a port without power.
        power << QString::number(unit.poe[n] ? 3200 + int(n * 137 % 4100) : 0);
        zeros << QStringLiteral("0");
    }
    QByteArray html = "<html><head><script language=\"javascript\">\n";
    html += "var InitportArray = new Array(" + QByteArray::number(unit.poe.size()) + ");\n";
    html += "var port_poe_state = new Array(" + joined(state) + ");\n";
    html += "var port_poe_power_info = new Array(" + joined(power) + ");\n";
    html += "var port_poe_priority = new Array(" + joined(zeros) + ");\n";
    html += "var port_poe_legacy_en = new Array(" + joined(zeros) + ");\n";
    html += "var MaxPortNo = " + QByteArray::number(unit.poe.size()) + ";\n";
    html += "var SoftwareVersion = \"01.00.07\";\n";
    html += "function init() {}\n</script></head><body onload=\"init()\"></body></html>";
    return page(html);
}

HttpResponse DemoSwitches::vlanPage(const Unit &unit, int vid) const
{
    const auto found = unit.vlans.constFind(vid);
    // This answer has status 200 as well, so a caller has to look at the content to learn that the
    // VLAN is missing.
    if (found == unit.vlans.cend())
        return page("<html><body><script>alert(\"The VLAN does not exist. Please try again.\");</script></body></html>");
    QByteArray html = "<html><head><script LANGUAGE=\"JavaScript\" TYPE=\"text/javascript\">\n";
    html += "var VID = " + QByteArray::number(vid) + ";\n";
    html += "var PortMask = new Array(\"" + QByteArray::number(found->first) + "\",\"" + QByteArray::number(found->second)
            + "\");\n";
    html += "function init() {}\n</script></head><body onload=\"init()\"></body></html>";
    return page(html);
}

HttpResponse DemoSwitches::setPoe(Unit &unit, const QByteArray &form)
{
    const QString state = formValue(form, QStringLiteral("PortPoeState"));
    // The form codes on as 1 and off as 2, whereas the summary page shows 1 and 0.
    if (state != QLatin1String("1") && state != QLatin1String("2"))
        return page("bad form", 400);
    for (const QString &port : formValue(form, QStringLiteral("port_list")).split(u',', Qt::SkipEmptyParts)) {
        // toInt() gives 0 for text that is no number. The range test skips that, as it does a port
        // the switch lacks, and the rest of the list is still applied.
        const int n = port.toInt();
        if (n >= 1 && n <= unit.poe.size())
            unit.poe[n - 1] = state == QLatin1String("1");
    }
    return page("<html>ok</html>");
}

HttpResponse DemoSwitches::setVlan(Unit &unit, const QByteArray &form)
{
    bool ok = false;
    const int vid = formValue(form, QStringLiteral("VID")).toInt(&ok);
    const std::optional<quint32> low = maskWord(formValue(form, QStringLiteral("MskLow")));
    const std::optional<quint32> high = maskWord(formValue(form, QStringLiteral("MskHi")));
    // Everything is checked before the insert, so a bad form changes nothing. Create and modify
    // both end here, and a VID that exists gets the new masks. "0x1f" is kept as 31, which
    // vlanPage() writes in decimal.
    if (!ok || vid < 1 || vid > 4094 || !low || !high)
        return page("bad form", 400);
    unit.vlans.insert(vid, {*low, *high});
    return page("<html>ok</html>");
}

} // namespace kelzo::kv652
