#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv719/device.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include "core/common/value_helpers.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "platform/kelzo_exception.h"

#include <QPointer>
#include <exception>
#include <vector>

namespace kelzo::kv719 {

namespace {

bool anyNotAuth(const QList<Json> &replies)
{
    for (const Json &reply : replies) {
        if (json::memberText(reply, "reason") == QLatin1String("notAuth"))
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<QList<Json>> Device::fetchAll(QString ip)
{
    // All 13 are asked at once; the first that fails ends the switch's reading.
    const QList<SwitchCgiSession::Reply> pages = co_await sessionFor(ip)->getAll(pollPaths());
    QList<Json> replies;
    for (const SwitchCgiSession::Reply &page : pages)
        replies.append(jsonDecode(QString::fromUtf8(page.body)));
    co_return replies;
}

QCoro::Task<void> Device::getAllSettings()
{
    QPointer<Device> self(this);
    const PollPass pass = beginPollPass();
    const QString address = recordAddress();
    if (!transport().reachesIpv4(address)) {
        kvLog(QStringLiteral("KV719: no switch address to read - updating lists"));
        settingsLoaded = true;
        updateLists();
        kvLog(QStringLiteral("KV719: lists updated - inputList: %1, outputList: %2")
                  .arg(inputList.size())
                  .arg(outputList.size()));
        markAnswered();
        co_return;
    }

    if (isProcessing()) {
        // The switches are still taking routes; what they answer now is
        // older than what the pages show.
        kvLog(QStringLiteral("getAllSettings skipped: routing still being sent"));
        co_return;
    }

    bool anyAnswered = false;
    QString firstProblem;
    try {
        const Json list = switches();
        for (const Json &entry : list) {
            const QString ip = json::memberText(entry, "ipaddr");
            if (!listed(ip))
                continue;
            const QString id = QString::number(json::memberInt(entry, "switchId"));
            kvLog(QStringLiteral("getAllSettings for switch ") + id + QStringLiteral(" at ") + ip);
            QList<Json> replies;
            try {
                replies = co_await fetchAll(ip);
            } catch (const std::exception &error) {
                if (!self)
                    co_return;
                kvLog(QStringLiteral("Error fetching data for switch ") + id + QStringLiteral(": ")
                      + QString::fromUtf8(error.what()));
                if (firstProblem.isEmpty())
                    firstProblem = QStringLiteral("Switch %1 at %2 does not answer (%3). Check that it is powered and on this network.")
                                       .arg(id, ip, QString::fromUtf8(error.what()));
                continue;
            }
            if (!self)
                co_return;
            if (!passIsCurrent(pass)) {
                // A route was made while the switches answered: what they
                // said is older than what the pages show.
                kvLog(QStringLiteral("getAllSettings: a change was made during the pass; its answers are dropped"));
                co_return;
            }
            if (anyNotAuth(replies)) {
                kvLog(QStringLiteral("Authentication required for switch ") + id + QStringLiteral(", attempting login..."));
                ConnResult result = ConnResult::failed;
                try {
                    result = co_await _loginToSwitch(ip, recordUser(), recordPassword());
                } catch (const std::exception &error) {
                    kvLog(QStringLiteral("Login error for switch ") + id + QStringLiteral(": ")
                          + QString::fromUtf8(error.what()));
                }
                if (!self)
                    co_return;
                if (result != ConnResult::success) {
                    kvLog(QStringLiteral("Failed to login to switch ") + id);
                    continue;
                }
                kvLog(QStringLiteral("Successfully logged into switch ") + id
                      + QStringLiteral(", retrying getAllSettings..."));
                try {
                    replies = co_await fetchAll(ip);
                } catch (const std::exception &error) {
                    if (!self)
                        co_return;
                    kvLog(QStringLiteral("Error fetching data for switch ") + id + QStringLiteral(" after login: ")
                          + QString::fromUtf8(error.what()));
                    continue;
                }
                if (!self || !passIsCurrent(pass))
                    co_return;
            }
            Json &stored = settings[json::key(id)];
            if (!stored.is_object())
                stored = Json::object();
            for (qsizetype i = 0; i < replies.size(); ++i)
                stored[json::key(pollPaths().at(i))] = std::move(replies[i]);
            anyAnswered = true;
        }
        parsePorts(settings);
        parsePresets(settings);
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("getAllSettings error: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;

    co_await updateUserOperationMode(settings);
    if (!self)
        co_return;
    updateLists();
    settingsLoaded = true;
    item.savemodelist = jsonEncode(settings);
    item.portnamelist = jsonEncode(ports);
    item.modenamelist = jsonEncode(modes);
    if (anyAnswered) {
        markAnswered();
        setReach(DeviceReach::reachable);
    } else if (!firstProblem.isEmpty()) {
        setReach(DeviceReach::unreachable, firstProblem);
    }
}

Json Device::parsePorts(const Json &from)
{
    return rebuildPorts(from);
}

const Json &Device::rebuildPorts(const Json &from)
{
    const Json &source = from;

    QMap<QString, Json> shown;
    if (ports.is_object()) {
        for (auto it = ports.begin(); it != ports.end(); ++it) {
            if (json::has(it.value(), "show") && !it.value().at("show").is_null())
                shown.insert(QString::fromStdString(it.key()), it.value().at("show"));
        }
    }
    const auto showFor = [&shown](int number) { return shown.value(QString::number(number), Json(true)); };

    ports = Json::object();
    int offset = 0;
    for (const Json &entry : json::arrayAt(source, {"options", "switches"})) {
        const int id = int(json::memberInt(entry, "switchId"));
        const std::string k = json::key(id);
        if (!source.contains(k))
            continue;
        const Json &vlan = json::at(source, {k, json::key(kVlanPath), "data"});
        const Json &portInfo = json::arrayAt(source, {k, json::key(kPortPath), "data", "ports"});
        const int count = int(portInfo.size());
        const Json &inputs = json::arrayAt(vlan, {"inputs"});
        const Json &outputs = json::arrayAt(vlan, {"outputs"});
        const bool wide = usesSecondMask(count);
        const auto field = [&portInfo](int n, const char *name) {
            const Json &entry = portInfo.at(n);
            return entry.is_object() ? entry.value(name, Json("")) : Json("");
        };

        for (int i = 0; i < count; ++i)
            ports[json::key(offset + i)] = Json::object();

        for (const Json &input : inputs) {
            if (!json::hasValue(input, "inPort"))
                continue;
            const int inPort = portNumber(input, "inPort");
            QString bits = maskBits(json::memberInt(input, "outmap"), 32);
            if (wide)
                bits += maskBits(json::memberInt(input, "outmap2"), 0);
            Json record = input;
            record["switchId"] = id;
            ports[json::key(offset + inPort)] = std::move(record);
            for (int j = 0; j < std::min<int>(bits.size(), count); ++j) {
                if (bits.at(j) != u'1')
                    continue;
                Json &target = ports[json::key(offset + j)];
                if (!target.is_object())
                    target = Json::object();
                target["input"] = inPort;
                target["switchId"] = id;
            }
        }
        for (const Json &input : inputs) {
            if (!json::hasValue(input, "inPort"))
                continue;
            const int inPort = portNumber(input, "inPort");
            Json &record = ports[json::key(offset + inPort)];
            record["inPort"] = inPort;
            if (inPort >= 0 && inPort < count) {
                record["descp"] = field(inPort, "descp");
                record["modetype"] = field(inPort, "modetype");
            }
            record["show"] = showFor(offset + inPort);
            record["switchId"] = id;
        }
        for (const Json &output : outputs) {
            if (!json::hasValue(output, "outPort"))
                continue;
            const int outPort = portNumber(output, "outPort");
            Json &record = ports[json::key(offset + outPort)];
            if (!record.is_object())
                record = Json::object();
            record["outPort"] = outPort;
            record["descp"] = output.value("descp", Json(""));
            if (outPort >= 0 && outPort < count)
                record["modetype"] = field(outPort, "modetype");
            record["show"] = showFor(offset + outPort);
            record["switchId"] = id;
        }
        for (int n = 0; n < count; ++n) {
            if (parsePortMode(portInfo.at(n)) != QLatin1String("Mgmt"))
                continue;
            ports[json::key(offset + n)] = {{"descp", field(n, "descp")},
                                      {"modetype", field(n, "modetype")},
                                      {"show", showFor(offset + n)},
                                      {"switchId", id}};
        }
        const Json &streams = json::at(source, {"streams"});
        if (streams.is_object()) {
            for (auto it = streams.begin(); it != streams.end(); ++it) {
                const QString name = QString::fromStdString(it.key());
                if (!name.startsWith(QLatin1String("input_")) || it.value().is_null())
                    continue;
                bool ok = false;
                const int m = name.mid(6).toInt(&ok);
                if (ok && ports.contains(json::key(offset + m)))
                    ports[json::key(offset + m)]["streamUrl"] = it.value();
            }
        }
        offset += count;
    }
    return ports;
}

Json Device::parsePresets(const Json &from)
{
    const Json &primary = json::at(from, {"1"});
    if (!primary.is_object() || primary.empty()) {
        kvLog(QStringLiteral("No primary switch data available for preset parsing"));
        return modes;
    }
    const Json &list = json::arrayAt(primary, {json::key(kVlanPath), "data", "presets"});
    for (int n = 1; n <= 8; ++n) {
        const Json *named = nullptr;
        for (const Json &entry : list) {
            if (json::memberInt(entry, "val", -1) == n) {
                named = &entry;
                break;
            }
        }
        if (!named)
            throw KelzoException(QStringLiteral("No preset %1 in the switch's preset list").arg(n));
        const Json name = named->value("name", Json(""));
        modes[json::key(n)] = {{"val", n}, {"name", name}, {"data", json::at(primary, {json::key(presetPath(n)), "data"})}};
        Json &names = settings["options"]["modeNames"];
        if (!names.is_array())
            names = Json::array();
        while (names.size() < size_t(n))
            names.push_back("");
        names[n - 1] = name;
    }
    return modes;
}

} // namespace kelzo::kv719
