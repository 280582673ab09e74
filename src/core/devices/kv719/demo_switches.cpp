/*
 * Plays the part of real switches by answering page requests and posted forms from JSON kept in
 * memory. Each host has one JSON object, keyed by page path, which pagesOf() makes on first use;
 * take() hands a form to the function that changes that object, and page() reads it back, so a
 * posted change shows in the next request. The VLAN page holds the routes twice, as bit masks on
 * the inputs and as a source on the outputs, and takeRoutes() writes both. The panel page is
 * worked out from those routes on each request.
 */
#include "core/devices/kv719/demo_switches.h"

#include "core/data/device_item.h"
#include "core/devices/kv719/family.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kelzo::kv719 {

namespace {

std::string pageKey(const QString &path)
{
    return path.toStdString();
}

} // namespace

DemoSwitches::DemoSwitches(int portCount) : SwitchCgiDemo({.sessionCheck = kVlanPath}), m_portCount(portCount) {}

std::unique_ptr<DemoEndpoint> DemoSwitches::make(const DeviceItem &record)
{
    // A record whose kind is unset, or is another than kKind, gets 48 ports.
    return std::make_unique<DemoSwitches>(record.kvId.isSet() && record.kvId.get() == kKind ? 24 : 48);
}

Json &DemoSwitches::pagesOf(const QString &host)
{
    // The result refers to a value inside the hash, so finish with it before asking for another
    // host, whose insertion can move the values.
    auto it = m_switches.find(host);
    if (it == m_switches.end())
        it = m_switches.insert(host, newSwitchPages(m_portCount));
    return *it;
}

Json DemoSwitches::panelOf(const Json &pages) const
{
    // Holds both ends of each route: output 3 fed by input 0 puts 3 and 0 in the set, and both
    // links come up.
    QSet<qint64> routed;
    for (const Json &output : json::arrayAt(pages, {pageKey(kVlanPath), "data", "outputs"})) {
        if (json::hasValue(output, "input"))
            routed << json::memberInt(output, "outPort") << json::memberInt(output, "input");
    }
    Json links = Json::array();
    for (int i = 0; i < m_portCount; ++i)
        links.push_back({{"autoNego", true}, {"linkup", routed.contains(i)}});
    return {{"data", {{"ports", links}}}};
}

std::optional<QByteArray> DemoSwitches::page(const QString &host, const QString &path)
{
    const Json &pages = pagesOf(host);
    // Tested before the stored pages, so the computed panel wins over one stored under the same
    // path.
    if (path == kPanelPath)
        return toJsonBytes(panelOf(pages));
    if (!pages.contains(pageKey(path)))
        return std::nullopt;
    return toJsonBytes(pages[pageKey(path)]);
}

HttpResponse DemoSwitches::take(const QString &host, const QString &path, const QMap<QString, QString> &form)
{
    Json &pages = pagesOf(host);
    // A form that a handler refuses ends as 400, a path nobody handles as 404. A reboot is
    // accepted and leaves the pages as they are.
    bool taken = false;
    if (path == kRoutingPath)
        taken = takeRoutes(pages, form);
    else if (path == kPortEditPath)
        taken = takePortEdit(pages, form);
    else if (path == kPresetRenamePath)
        taken = takePresetName(pages, form);
    else if (path == kAccountAddPath || path == kAccountEditPath || path == kAccountDeletePath)
        taken = takeAccount(pages, path, form);
    else if (path == kRebootPath)
        taken = true;
    else
        return status(404);
    return status(taken ? 200 : 400);
}

bool DemoSwitches::takeRoutes(Json &pages, const QMap<QString, QString> &form)
{
    // The first number is the input and the second the output: "outport2_5" set to "on" makes
    // input 2 feed output 5.
    static const QRegularExpression routed(QStringLiteral("^outport(\\d+)_(\\d+)$"));
    bool number = false;
    const int mode = form.value(QStringLiteral("mode")).toInt(&number);
    // Checked before anything is written, so a refused form leaves the routes untouched.
    if (!number || mode < 1 || mode > 9)
        return false;
    // Keyed by output because an output has one source at most; if the form names two, the later
    // key in text order wins.
    QMap<int, int> feeds; // output -> input, switch-local
    for (auto it = form.cbegin(); it != form.cend(); ++it) {
        const QRegularExpressionMatch match = routed.match(it.key());
        if (match.hasMatch() && it.value() == QLatin1String("on"))
            feeds.insert(match.captured(2).toInt(), match.captured(1).toInt());
    }
    Json &data = pages[pageKey(kVlanPath)]["data"];
    // Inputs that feed nothing get zero masks, so a post replaces the whole routing and does not
    // add to it.
    for (Json &input : data["inputs"]) {
        const qint64 inPort = json::memberInt(input, "inPort", -1);
        qint64 low = 0, high = 0;
        for (auto it = feeds.cbegin(); it != feeds.cend(); ++it) {
            if (it.value() != inPort)
                continue;
            // Outputs 0 to 31 go in the first mask and 32 to 63 in the second: feeding outputs 5
            // and 33 gives outmap 32 and outmap2 2.
            if (it.key() < 32)
                low |= qint64(1) << it.key();
            else if (it.key() < 64)
                high |= qint64(1) << (it.key() - 32);
        }
        input["outmap"] = low;
        input["outmap2"] = high;
    }
    // The same routes seen from the outputs, kept in step with the masks. An output missing from
    // the form loses its source.
    for (Json &output : data["outputs"]) {
        const int outPort = int(json::memberInt(output, "outPort", -1));
        output["input"] = feeds.contains(outPort) ? Json(feeds.value(outPort)) : Json(nullptr);
    }
    data["activemode"] = mode;
    return true;
}

bool DemoSwitches::takePortEdit(Json &pages, const QMap<QString, QString> &form)
{
    const QString list = form.value(QStringLiteral("portList"));
    bool number = false;
    // The form counts ports from 1 and the pages from 0, so "GE5" is port 4. Text without the
    // prefix or with more than a number after it is refused, as is "GE0".
    const int local = list.startsWith(QLatin1String("GE")) ? list.mid(2).toInt(&number) - 1 : -1;
    Json &ports = pages[pageKey(kPortPath)]["data"]["ports"];
    if (!number || local < 0 || local >= int(ports.size()))
        return false;
    const QString role = form.value(QStringLiteral("modetype"));
    const QString descp = form.value(QStringLiteral("descp"));
    const QString &roleText = role == QLatin1String("Input")    ? kInputRole
                              : role == QLatin1String("Output") ? kOutputRole
                                                                : kMgmtRole;
    ports[local] = {{"descp", descp.toStdString()}, {"modetype", roleText.toStdString()}};
    Json &data = pages[pageKey(kVlanPath)]["data"];
    // Taken out of both lists before it joins one, so a port never has two roles; a management
    // port ends up in neither. The new record starts without routes.
    removePort(data["inputs"], "inPort", local);
    removePort(data["outputs"], "outPort", local);
    if (role == QLatin1String("Input"))
        data["inputs"].push_back({{"inPort", local}, {"descp", descp.toStdString()}, {"outmap", 0}, {"outmap2", 0}});
    else if (role == QLatin1String("Output"))
        data["outputs"].push_back({{"outPort", local}, {"descp", descp.toStdString()}, {"input", nullptr}});
    // The new record was appended at the end, so port order has to be restored.
    sortBy(data["inputs"], "inPort");
    sortBy(data["outputs"], "outPort");
    return true;
}

bool DemoSwitches::takePresetName(Json &pages, const QMap<QString, QString> &form)
{
    // Missing or non-numeric text reads as 0 and is refused. The ninth entry cannot be renamed.
    const int preset = form.value(QStringLiteral("selPreset")).toInt();
    if (preset < 1 || preset > 8)
        return false;
    const std::string name = form.value(QStringLiteral("presetRename")).toStdString();
    for (Json &entry : pages[pageKey(kVlanPath)]["data"]["presets"])
        if (json::memberInt(entry, "val") == preset)
            entry["name"] = name;
    return true;
}

bool DemoSwitches::takeAccount(Json &pages, const QString &path, const QMap<QString, QString> &form)
{
    Json &users = pages[pageKey(kAccountPath)]["data"]["users"];
    const bool deleting = path == kAccountDeletePath;
    const QString user = form.value(deleting ? QStringLiteral("user") : QStringLiteral("userName"));
    if (user.isEmpty())
        return false;
    Json kept = Json::array();
    bool known = false;
    // Each entry is a copy, so moving it into `kept` leaves the old array whole until it is
    // replaced below.
    for (Json entry : users) {
        if (json::memberText(entry, "user") != user) {
            kept.push_back(std::move(entry));
            continue;
        }
        known = true;
        if (deleting)
            continue;
        // An empty privilege means no change, so an edit can leave it out.
        if (const QString priv = form.value(QStringLiteral("priv")); !priv.isEmpty())
            entry["priv"] = priv.toInt();
        kept.push_back(std::move(entry));
    }
    // Adding a name that exists works as an edit: the loop has already updated it, and no second
    // record is made.
    if (path == kAccountAddPath && !known)
        kept.push_back({{"user", user.toStdString()}, {"priv", form.value(QStringLiteral("priv")).toInt()}});
    users = std::move(kept);
    // Editing or deleting an unknown name is refused.
    return known || path == kAccountAddPath;
}

} // namespace kelzo::kv719
