/*
 * Answers the switch CGI from memory, with one settings block per switch address. A request
 * reaches get, which finds or makes the block through switchAt and then either returns what the
 * block holds under the read path or hands a set command to setPorts, setVlan or setPoe. Those
 * edit the block in place, so the next read shows the change. The stored record only supplies
 * starting blocks; edits go to the copies in m_switches and are not written back to it.
 */
#include "core/devices/fabric/demo_switches.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/data/device_item.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/devices/fabric/switch_models.h"
#include "core/devices/framework/device_endpoint.h"

#include <QUrlQuery>

namespace kelzo::fabric {

namespace {

// Without a "?" the result is empty, so get finds no command and answers 404.
QString demoQueryPart(const QString &path)
{
    const qsizetype at = path.indexOf(QLatin1Char('?'));
    return at < 0 ? QString() : path.mid(at + 1);
}

// Full decoding undoes the percent-encoding of the request: an alias sent as "A%26B" is stored as
// "A&B". A missing key reads as an empty string.
QString queryValue(const QUrlQuery &query, const char *key)
{
    return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

HttpResponse demoJsonReply(const Json &body)
{
    return DemoEndpoint::reply(200, QByteArray::fromStdString(body.dump()));
}

HttpResponse demoDone()
{
    return DemoEndpoint::reply(200, QByteArrayLiteral("{\"status\":\"ok\"}"));
}

// The pointer leads into the list itself so that callers can edit the entry; it must not be used
// after the list grows. The first match wins, and a value that is not an array gives null.
Json *demoEntryWith(Json &list, const char *key, int number)
{
    if (!list.is_array())
        return nullptr;
    for (Json &entry : list)
        if (entry.is_object() && asInt(json::at(entry, {key})) == number)
            return &entry;
    return nullptr;
}

} // namespace

// Anything but an object is replaced by an empty one, so later lookups by key can rely on the
// type. Requests below "/protected/", which include save and reboot, are answered with success and
// change nothing.
DemoSwitches::DemoSwitches(Json stored, int defaultPortCount)
    : m_stored(stored.is_object() ? std::move(stored) : Json::object()), m_defaultPortCount(defaultPortCount)
{
    serve("GET", QStringLiteral("/switch.cgi*"), [this](const Request &request) { return get(request); });
    serve("GET", QStringLiteral("/protected/*"), [](const Request &) { return demoDone(); });
}

std::unique_ptr<DemoEndpoint> DemoSwitches::make(const DeviceItem &record)
{
    Json stored = Json::object();
    const QString text = record.savemodelist.isSet() ? record.savemodelist.get() : QString();
    if (!text.isEmpty() && text != QLatin1String("null")) {
        try {
            stored = jsonDecode(text);
        } catch (const std::exception &) {
            // An unreadable record gives new switches.
        }
    }
    const QString kvId = record.kvId.isSet() ? record.kvId.get() : QString();
    // This port count serves only addresses that the record's switch list does not name; a listed
    // switch brings its own.
    return std::make_unique<DemoSwitches>(std::move(stored), resolveFabricSwitchModel(defaultModelForKvId(kvId)).portCount);
}

Json &DemoSwitches::switchAt(const QString &host)
{
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(host);
    // Dropping the port lets "host" and "host:port" share one block. Text that does not parse is
    // used as the key unchanged.
    const QString address = endpoint ? endpoint->host : host;
    if (auto found = m_switches.find(address); found != m_switches.end())
        return *found;
    // Starting values for an unlisted address: with two switches already made, the next one gets
    // id 3. A matching list entry replaces both values below.
    int id = int(m_switches.size()) + 1;
    int portCount = m_defaultPortCount;
    for (const Json &entry : json::arrayAt(m_stored, {"options", "switches"}))
        if (entry.is_object() && textOrNumber(json::at(entry, {"ipaddr"})) == address) {
            id = asInt(json::at(entry, {"switchId"})).value_or(id);
            portCount = entryPortCount(entry);
            break;
        }
    const std::string key = std::to_string(id);
    const Json *kept = m_stored.contains(key) ? portListOf(m_stored[key]) : nullptr;
    // A stored block is reused only when its port records match the expected count: 24 records for
    // a 28-port switch lead to a newly built block.
    Json block = kept && int(kept->size()) == portCount ? m_stored[key] : buildDemoSwitchSettings(portCount, id);
    if (!json::at(block, {kVlanPath.toStdString(), "vlans"}).is_array())
        block[kVlanPath.toStdString()] = Json{{"vlans", Json::array()}};
    // The reference points into the hash, and inserting another address can move its values, so it
    // should not be held across a further call.
    return *m_switches.insert(address, std::move(block));
}

HttpResponse DemoSwitches::get(const Request &request)
{
    Json &block = switchAt(request.host);
    const QUrlQuery query(demoQueryPart(request.path));
    const QString command = queryValue(query, "cmd");
    const QString target = queryValue(query, "target");
    if (command == QLatin1String("get")) {
        // The key is rebuilt from the target alone, so the order of the query items in the request
        // does not matter.
        const std::string path = QStringLiteral("/switch.cgi?cmd=get&target=%1&select=all").arg(target).toStdString();
        if (block.contains(path))
            return demoJsonReply(block[path]);
        return DemoEndpoint::reply(404, QByteArrayLiteral("{\"error\":\"unknown target\"}"));
    }
    if (command == QLatin1String("set")) {
        if (target == QLatin1String("ports"))
            return setPorts(block, query);
        if (target == QLatin1String("vlan"))
            return setVlan(block, query);
        if (target == QLatin1String("poe"))
            return setPoe(block, query);
    }
    return DemoEndpoint::reply(404, QByteArrayLiteral("{\"error\":\"unknown command\"}"));
}

HttpResponse DemoSwitches::setPorts(Json &block, const QUrlQuery &query)
{
    const std::optional<int> number = asInt(Json(queryValue(query, "select").toStdString()));
    Json *port = number ? demoEntryWith(block[kPortsPath.toStdString()]["ports"], "portNumber", *number) : nullptr;
    if (!port)
        return DemoEndpoint::reply(400, QByteArrayLiteral("{\"error\":\"no such port\"}"));
    // Only items present in the query are changed: "clearInput" sends a PVID without a mode, so
    // the port keeps its mode.
    if (query.hasQueryItem(QStringLiteral("pvid"))) {
        const std::optional<int> pvid = asInt(Json(queryValue(query, "pvid").toStdString()));
        if (!pvid)
            return DemoEndpoint::reply(400, QByteArrayLiteral("{\"error\":\"bad pvid\"}"));
        (*port)["pvid"] = *pvid;
    }
    if (query.hasQueryItem(QStringLiteral("mode")))
        (*port)["mode"] = queryValue(query, "mode").toStdString();
    if (query.hasQueryItem(QStringLiteral("portAlias")))
        (*port)["portAlias"] = queryValue(query, "portAlias").toStdString();
    for (const char *key : {"taggedVlanAdd", "taggedVlanRemove"}) {
        if (!query.hasQueryItem(QLatin1String(key)))
            continue;
        const std::optional<int> vlan = asInt(Json(queryValue(query, key).toStdString()));
        if (!vlan)
            return DemoEndpoint::reply(400, QByteArrayLiteral("{\"error\":\"bad vlan\"}"));
        Json &tagged = (*port)["taggedVlanIds"];
        if (!tagged.is_array())
            tagged = Json::array();
        // The id is taken out first in both cases and appended again for an add, so it cannot
        // appear twice: adding 3 to [3, 5] gives [5, 3], removing 3 gives [5].
        Json kept = Json::array();
        for (const Json &id : tagged)
            if (asInt(id) != vlan)
                kept.push_back(id);
        if (QLatin1String(key) == QLatin1String("taggedVlanAdd"))
            kept.push_back(*vlan);
        tagged = std::move(kept);
    }
    return demoDone();
}

HttpResponse DemoSwitches::setVlan(Json &block, const QUrlQuery &query)
{
    const std::optional<int> id = asInt(Json(queryValue(query, "select").toStdString()));
    if (!id)
        return DemoEndpoint::reply(400, QByteArrayLiteral("{\"error\":\"bad vlan\"}"));
    Json &vlans = block[kVlanPath.toStdString()]["vlans"];
    Json *vlan = demoEntryWith(vlans, "vlanId", *id);
    // Unlike a port, an unknown VLAN is created. The pointer is taken after push_back, because
    // growing the array can move its elements.
    if (!vlan) {
        vlans.push_back(Json{{"vlanId", *id}, {"untaggedMembers", Json::array()}, {"taggedMembers", Json::array()}});
        vlan = &vlans.back();
    }
    if (query.hasQueryItem(QStringLiteral("vlanAlias")))
        (*vlan)["vlanAlias"] = queryValue(query, "vlanAlias").toStdString();
    if (query.hasQueryItem(QStringLiteral("enabled")))
        (*vlan)["enabled"] = queryValue(query, "enabled") == QLatin1String("true");
    return demoDone();
}

HttpResponse DemoSwitches::setPoe(Json &block, const QUrlQuery &query)
{
    // Must equal the path get builds for the target "poe", or a change would not show in the next
    // read.
    const std::string path = "/switch.cgi?cmd=get&target=poe&select=all";
    const std::optional<int> number = asInt(Json(queryValue(query, "select").toStdString()));
    // The contains test comes before the index operator, which would add an empty member; get
    // would then answer that member instead of 404.
    Json *port = number && block.contains(path) ? demoEntryWith(block[path]["poe"], "portNumber", *number) : nullptr;
    if (!port)
        return DemoEndpoint::reply(400, QByteArrayLiteral("{\"error\":\"no such port\"}"));
    (*port)["enabled"] = queryValue(query, "enabled") == QLatin1String("true");
    return demoDone();
}

} // namespace kelzo::fabric
