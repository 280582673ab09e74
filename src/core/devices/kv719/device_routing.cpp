/*
 * Keeps routes in two forms and sends them: ports has an input on each routed output record,
 * settings has a bit mask of outputs on each input. routeOutputs edits the records after a fresh
 * read; sendRouting turns them into masks with parseSettings, hands those to parsePorts and posts
 * each listed switch its complete set of routes. recallPreset takes a preset's stored routes
 * instead, through loadModeOnPressed. Port numbers in records and masks are local to a switch, so
 * lookups pair them with switchId.
 */
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv719/device.h"

#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"
#include "platform/kelzo_exception.h"

#include <QPointer>
#include <vector>

namespace kelzo::kv719 {

namespace {

// The first character is the lowest bit, so reading runs from the end: for "1010" value goes 0, 1,
// 2, 5, which is 1 + 4.
qint64 readMask(const QString &bits)
{
    qint64 value = 0;
    for (qsizetype i = bits.size() - 1; i >= 0; --i)
        value = value * 2 + (bits.at(i) == u'1' ? 1 : 0);
    return value;
}

} // namespace

// Rewrites the masks of the inputs found in portMap. An input that no output uses gets masks of 0,
// which is how a cleared route leaves the masks. A switch without settings or vlan data is
// skipped, but a missing input entry throws, and inputs handled before it stay rewritten.
Json &Device::parseSettings(const Json &portMap)
{
    QList<int> order;
    QMap<int, QList<int>> inputsBySwitch;
    for (auto it = portMap.begin(); it != portMap.end(); ++it) {
        const Json &record = it.value();
        if (!json::hasValue(record, "inPort") || !json::hasValue(record, "switchId"))
            continue;
        const int id = int(json::memberInt(record, "switchId"));
        if (!inputsBySwitch.contains(id))
            order.append(id);
        inputsBySwitch[id].append(int(json::memberInt(record, "inPort")));
    }

    for (const int id : order) {
        const std::string k = json::key(id);
        if (!settings.contains(k)) {
            kvLog(QStringLiteral("Switch %1 not found in settings").arg(id));
            continue;
        }
        if (!settings[k].contains(json::key(kVlanPath))) {
            kvLog(QStringLiteral("Switch %1 does not have hdmi_hdmiportVlan data").arg(id));
            continue;
        }
        Json &inputs = settings[k][json::key(kVlanPath)]["data"]["inputs"];
        const int switchPorts = switchPortCount(id);
        for (const int inPort : inputsBySwitch.value(id)) {
            QList<int> outs;
            for (auto it = portMap.begin(); it != portMap.end(); ++it) {
                const Json &record = it.value();
                if (json::memberInt(record, "switchId", -1) == id && json::hasValue(record, "input") && json::hasValue(record, "outPort")
                    && json::memberInt(record, "input", -1) == inPort)
                    outs.append(int(json::memberInt(record, "outPort")));
            }
            const Outmaps masks = generateOutmaps(inPort, outs, switchPorts);
            Json *entry = nullptr;
            if (inputs.is_array()) {
                for (Json &candidate : inputs) {
                    if (json::memberInt(candidate, "inPort", -1) == inPort) {
                        entry = &candidate;
                        break;
                    }
                }
            }
            if (!entry)
                throw KelzoException(QStringLiteral("Switch %1 has no input entry for port %2").arg(id).arg(inPort));
            (*entry)["outmap"] = masks.outmap;
            (*entry)["outmap2"] = masks.outmap2;
        }
    }
    return settings;
}

// With a list, outputs 1 and 3 set characters 1 and 3 of low, giving 2 + 8 = 10; output 35 on a
// wide switch sets character 3 of high, giving an outmap2 of 8. Without a list the bits come from
// the device's own records, one per key.
Device::Outmaps Device::generateOutmaps(int inPort, const std::optional<QList<int>> &outputs, int switchPorts) const
{
    // Ports 32 and up live in the second mask, which only switches of more
    // than 24 ports carry.
    const bool wide = usesSecondMask(switchPorts);
    QString low(32, u'0');
    QString high = wide ? QString(32, u'0') : QString();
    if (outputs) {
        for (const int b : *outputs) {
            if (b >= 0 && b < 32)
                low[b] = u'1';
            else if (b >= 32 && b - 32 < high.size())
                high[b - 32] = u'1';
        }
    } else {
        low.clear();
        high.clear();
        for (int n = 0; n < int(ports.size()); ++n) {
            const Json &record = json::at(ports, {json::key(n)});
            const QChar bit = json::hasValue(record, "input") && json::memberInt(record, "input", -1) == inPort ? u'1' : u'0';
            (n < 32 ? low : high).append(bit);
        }
    }
    return {readMask(low), wide ? readMask(high) : 0};
}

// The reverse of generateOutmaps: a set bit becomes a pair of input and output. It reads settings
// and not ports, so parseSettings must have run first. Without stored data the body carries the
// mode alone; mode 3 gives "_ds=1&mode=3&presets=3&_de=1".
QString Device::setPostStringForSwitch(int mode, int switchId)
{
    const std::string k = json::key(switchId);
    if (!settings.contains(k)) {
        kvLog(QStringLiteral("Switch %1 not found in settings").arg(switchId));
        return QStringLiteral("_ds=1&mode=%1&presets=%1&_de=1").arg(mode);
    }
    if (!settings[k].contains(json::key(kVlanPath))) {
        kvLog(QStringLiteral("Switch %1 does not have hdmi_hdmiportVlan data").arg(switchId));
        return QStringLiteral("_ds=1&mode=%1&presets=%1&_de=1").arg(mode);
    }
    const Json &data = json::at(settings, {k, json::key(kVlanPath), "data"});
    const Json &outputs = json::arrayAt(data, {"outputs"});
    const bool wide = usesSecondMask(switchPortCount(switchId));
    QList<RoutePair> pairs;
    for (const Json &input : json::arrayAt(data, {"inputs"})) {
        const int inPort = int(json::memberInt(input, "inPort"));
        QString bits = maskBits(json::memberInt(input, "outmap"), 32);
        // The bits of outmap2 follow the 32 of outmap, so j is the output number across both
        // masks: character 35 is bit 3 of outmap2.
        if (wide)
            bits += maskBits(json::memberInt(input, "outmap2"), 0);
        for (int j = 0; j < bits.size(); ++j) {
            if (bits.at(j) != u'1')
                continue;
            // A bit counts only if the switch lists that output, so a bit for a port that is no
            // output is not sent.
            for (const Json &output : outputs) {
                if (json::hasValue(output, "outPort") && json::memberInt(output, "outPort", -1) == j) {
                    pairs.append({inPort, j});
                    break;
                }
            }
        }
    }
    return routingBody(mode, pairs);
}

// True means that no posted switch refused. Switches without a listed address or without vlan data
// are passed over and do not count as failures, while an exception during the building of the
// bodies gives false.
QCoro::Task<bool> Device::sendRouting(int mode)
{
    QPointer<Device> self(this);
    struct Post
    {
        QString id;
        QString ip;
        QCoro::Task<bool> done;
    };
    std::vector<Post> posts;
    try {
        noteLocalChange();
        // The order matters: an edited route may exist only in ports until parseSettings has
        // copied it into the masks, and only then may parsePorts work from settings. The lists are
        // refreshed last, from the result.
        parseSettings(ports);
        parsePorts(settings);
        updateLists();
        delayRefresh(1000);

        // Every switch's body is built and queued before anything is awaited,
        // so each switch's queue holds the states in the order they were made.
        for (const Json &entry : switches()) {
            const QString ip = json::memberText(entry, "ipaddr");
            if (!listed(ip))
                continue;
            const int id = int(json::memberInt(entry, "switchId"));
            const std::string k = json::key(id);
            if (!settings.contains(k) || !settings[k].contains(json::key(kVlanPath))) {
                kvLog(QStringLiteral("Switch %1 does not have required data for routing").arg(id));
                continue;
            }
            Json &vlan = settings[k][json::key(kVlanPath)];
            if (json::memberInt(json::at(vlan, {"data"}), "activemode", -1) != mode) {
                // The new masks stay; only the active mode changes.
                Json copy = vlan;
                copy["data"]["activemode"] = mode;
                vlan = std::move(copy);
            }
            settings[k][json::key(vlanModePath(mode))] = vlan;
            // A switch without routes is posted too: that is how its last
            // route is cleared.
            const QString body = setPostStringForSwitch(mode, id);
            kvLog(QStringLiteral("Routing for switch %1: ").arg(id) + body);
            posts.push_back({QString::number(id), ip,
                             sessionFor(ip)->postState(kRoutingPath, body.toUtf8())});
        }
    } catch (const std::exception &error) {
        // Posts already queued still go out: they carry the newest state.
        kvLog(QStringLiteral("sendRouting error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }

    bool result = true;
    for (Post &post : posts) {
        const bool ok = co_await std::move(post.done);
        if (ok) {
            kvLog(QStringLiteral("Successfully sent routing to switch ") + post.id + QStringLiteral(" at ") + post.ip);
        } else {
            kvLog(QStringLiteral("Failed to send routing to switch ") + post.id + QStringLiteral(" at ") + post.ip);
            result = false;
        }
    }
    co_return result;
}

// Points into ports, so use it before ports is parsed anew. switchId is compared as well, since
// each switch numbers its outputs from 0. Null when no record matches.
Json *Device::outputRecord(const MatrixPort &output)
{
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        Json &record = it.value();
        if (json::hasValue(record, "outPort") && json::memberInt(record, "outPort") == output.port
            && json::memberInt(record, "switchId") == output.switchId)
            return &record;
    }
    return nullptr;
}

// Only the admin privilege sends into the mode now active. Any other privilege, or none, is moved
// to mode 1, and the stored activemode of switch 1 is set to match.
int Device::prepareSendMode()
{
    if (json::memberText(json::at(settings, {"options"}), "privilege") == QLatin1String("admin"))
        return activeMode();
    settings["1"][json::key(kVlanPath)]["data"]["activemode"] = 1;
    return 1;
}

// Without an input the given outputs are cleared. An output that has no record is passed over, and
// the posts still go out for the rest.
QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    // Routes are posted as the whole state of a switch: never from a state
    // older than what the switches last said.
    if (!co_await readBeforeSending() || !self)
        co_return Outcome::failure(self && !reachProblem().isEmpty()
                                       ? reachProblem()
                                       : QStringLiteral("The switches could not be read, so nothing was sent."));
    noteLocalChange();
    delayRefresh(2000);
    for (const MatrixPort &output : outputs) {
        Json *record = outputRecord(output);
        if (!record)
            continue;
        if (input) {
            (*record)["input"] = input->port;
            continue;
        }
        // A cleared route has to leave two places: the record, from which parseSettings makes the
        // masks, and the output entry in settings, which sendRouting hands to parsePorts.
        record->erase("input");
        Json &vlanOutputs = settings[json::key(output.switchId)][json::key(kVlanPath)]["data"]["outputs"];
        if (!vlanOutputs.is_array())
            continue;
        for (Json &entry : vlanOutputs)
            if (json::hasValue(entry, "outPort") && json::memberInt(entry, "outPort") == output.port)
                entry.erase("input");
    }
    if (input)
        parseSettings(ports);
    const bool ok = co_await sendRouting(prepareSendMode());
    if (!self)
        co_return Outcome::failure(QString());
    fillTypedLists();
    co_return ok ? Outcome::success()
                 : Outcome::failure(QStringLiteral("A switch did not take the route; the next poll shows what it has."));
}

QCoro::Task<Outcome> Device::routeAllOutputs(MatrixPort input)
{
    co_return co_await routeOutputs(outputPorts(), input);
}

QCoro::Task<Outcome> Device::recallPreset(int number)
{
    QPointer<Device> self(this);
    auto hold = holdPolling();
    noteLocalChange();
    // activemode and the lists change before the switches answer, so the new preset shows at once.
    settings["1"][json::key(kVlanPath)]["data"]["activemode"] = number;
    updateLists();
    // A named local: GCC 12 destroys a ?: temporary twice inside a co_await.
    const QString address = item.ipaddr.isSet() ? item.ipaddr.get() : QString();
    // loadModeOnPressed counts from 0 and adds 1 itself, so preset 3 goes in as 2. A post that
    // fails is only logged there, and the outcome is still success.
    co_await loadModeOnPressed(number - 1, address);
    if (self)
        updateLists();
    co_return Outcome::success();
}

} // namespace kelzo::kv719
