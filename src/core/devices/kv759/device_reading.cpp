#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/vlan_switch/remembered_port_choices.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"
#include "core/devices/kv759/parser.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QPointer>
#include <algorithm>

namespace kelzo::kv759 {

using json::key;

namespace {

void readLog(const QString &line)
{
    qInfo().noquote() << line;
}

QString withDummy(const QString &path)
{
    return path + QStringLiteral("?dummy=") + QString::number(QDateTime::currentMSecsSinceEpoch());
}

Json pageOf(Json list)
{
    return Json{{"data", {{"ports", std::move(list)}}}};
}

} // namespace

QCoro::Task<Device::SwitchRead> Device::readSwitch(Json &perSwitch, int s, QString address, QString &)
{
    QPointer<Device> self(this);
    const std::optional<HttpResponse> table
        = co_await readAuthed(address, s, QStringLiteral("VLAN config"), true, kVlanTablePath, "start=1&length=4094");
    if (!self || !table)
        co_return SwitchRead::failed;
    const std::optional<HttpResponse> page
        = co_await readAuthed(address, s, QStringLiteral("Port config"), false, withDummy(kVlanPortPagePath), {});
    if (!self || !page)
        co_return SwitchRead::failed;
    if (table->statusCode == 200 && page->statusCode == 200) {
        const Json decoded = decodeSwitchReply(table->text());
        const QString html = page->text();
        perSwitch[kVlanPortPageKey] = html.toStdString();
        int matches = 0;
        const QMap<int, PortVlan> vlans = scrapePortVlans(html, &matches);
        readLog(QStringLiteral("Scraped %1 ports config from HTML").arg(matches));
        const Json vlanPorts = vlanPortList(vlans);
        perSwitch[kVlanPortKey] = pageOf(vlanPorts);
        if (json::has(decoded, "data"))
            perSwitch[kVlanTableKey] = pageOf(vlanTableList(vlanTexts(decoded, int(vlanPorts.size()))));
    } else if (table->statusCode == 200) {
        // Without the port page the switch's roles are unknown: what was read before stays.
        readLog(QStringLiteral("The VLAN port page of switch %1 was not read (status %2); its ports stay as they were")
                    .arg(s)
                    .arg(page->statusCode));
    }
    co_return SwitchRead::read;
}

QCoro::Task<> Device::readAfterSwitches(Json &next)
{
    co_await fetchPortConfigInto(&next);
}

QCoro::Task<bool> Device::fetchPortConfigInto(Json *target)
{
    QPointer<Device> self(this);
    if (!settingsLoaded)
        co_return true;
    const Json list = json::arrayAt(*target, {"options", "switches"});
    for (const Json &entry : list) {
        const std::optional<int> s = vlanswitch::switchIdFrom(json::at(entry, {"switchId"}));
        const QString address = _normalizeSwitchIp(json::at(entry, {"ipaddr"}));
        if (!s || !sendsTo(address))
            continue;
        if (!target->contains(key(*s)) || !(*target)[key(*s)].is_object())
            (*target)[key(*s)] = Json::object();
        try {
            const std::optional<HttpResponse> reply = co_await readAuthed(
                address, *s, QStringLiteral("fetchPortConfig"), false, withDummy(kPortConfigPagePath), {});
            if (!self)
                co_return false;
            if (!reply || reply->statusCode != 200)
                continue;
            const Json configs = portConfigList(reply->text());
            (*target)[key(*s)][kPortConfigKey] = pageOf(configs);
            readLog(QStringLiteral("Scraped config for %1 ports on switch %2").arg(configs.size()).arg(*s));
        } catch (const std::exception &error) {
            if (!self)
                co_return false;
            readLog(QStringLiteral("Error fetching port config for switch %1: ").arg(*s) + QString::fromUtf8(error.what()));
        }
    }
    co_return true;
}

QCoro::Task<bool> Device::fetchPortConfig()
{
    QPointer<Device> self(this);
    Json next = settings;
    const bool result = co_await fetchPortConfigInto(&next);
    if (!self)
        co_return false;
    // What the pages changed meanwhile is kept; only the port settings are new.
    for (auto it = next.begin(); it != next.end(); ++it)
        if (it.value().is_object() && it.value().contains(kPortConfigKey) && settings.contains(it.key())
            && settings[it.key()].is_object())
            settings[it.key()][kPortConfigKey] = it.value()[kPortConfigKey];
    ports = parsePorts(settings);
    updateLists();
    co_return result;
}

QCoro::Task<bool> Device::fetchPortNames()
{
    co_return co_await fetchPortConfig();
}

Json Device::parsePorts(const Json &from)
{
    // Only what the user chose survives a rebuild: shown flags, streams, routes.
    const vlanswitch::RememberedPortChoices remembered(ports);
    const Json source = from;
    const QList<vlanswitch::SwitchSpan> spans = rebuildPortMap(
        source, remembered,
        [](const Json &entry, const Json &pages) {
            const Json &V = json::arrayAt(pages, {kVlanPortKey, "data", "ports"});
            return !V.empty() ? int(V.size()) : vlanswitch::storedPortCount(entry, kDefaultPortCount);
        },
        true,
        [](const Json &pages, int i) {
            const Json &V = json::arrayAt(pages, {kVlanPortKey, "data", "ports"});
            const Json &C = json::arrayAt(pages, {kPortConfigKey, "data", "ports"});
            PagePort port;
            port.mode = i < int(V.size()) ? json::at(V[i], {"mode"}) : Json();
            port.type = portTypeOfMode(port.mode.is_null() ? Json(kSwitchMode) : port.mode);
            port.descp = i < int(C.size()) ? json::memberText(C[i], "descp").toStdString() : std::string();
            port.vlan = i < int(V.size()) ? int(json::memberInt(V[i], "pvid", 1)) : 1;
            return port;
        });
    for (const vlanswitch::SwitchSpan &span : spans) {
        const Json &V = json::arrayAt(source[span.key], {kVlanPortKey, "data", "ports"});
        const Json &C = json::arrayAt(source[span.key], {kPortConfigKey, "data", "ports"});
        for (int i = 0; i < span.count; ++i) {
            const std::string portKey = key(span.offset + i);
            Json &port = ports[portKey];
            if (i < int(C.size()))
                port["linkup"] = json::memberBool(C[i], "linkup", false);
            if (json::memberText(port, "portType") != QLatin1String("Output"))
                continue;
            const int t = i < int(V.size()) ? int(json::memberInt(V[i], "pvid", 1)) : 1;
            port["vlanId"] = t;
            const Json rememberedInput = remembered.input(portKey);
            if (rememberedInput.is_number_integer()
                && json::memberText(json::at(ports, {key(rememberedInput.get<int>())}), "portType") == QLatin1String("Input")) {
                port["input"] = rememberedInput;
                continue;
            }
            bool routed = false;
            if (t != 1) {
                for (auto it = ports.begin(); it != ports.end() && !routed; ++it) {
                    if (json::memberText(it.value(), "portType") == QLatin1String("Input")
                        && json::memberInt(it.value(), "vlanId", -1) == t) {
                        port["input"] = it.value()["portIndex"];
                        routed = true;
                    }
                }
            }
            if (!routed)
                port.erase("input");
        }
    }
    return ports;
}

} // namespace kelzo::kv759
