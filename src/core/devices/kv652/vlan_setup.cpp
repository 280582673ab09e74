// Preparing the switches for routing: the VLAN of every input on every
// switch, and the check that each switch holds its own inputs' VLANs.
#include "core/devices/kv652/device.h"

#include "core/common/json_read.h"
#include "core/devices/kv652/page_scraping.h"
#include "core/devices/kv652/page_scraping.h"
#include "core/devices/kv652/routing_wizard.h"
#include "core/services/http/http_service.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QPointer>
#include <chrono>
#include <vector>

namespace kelzo::kv652 {

namespace {

// A switch takes a new VLAN only once it has stored the one before.
constexpr std::chrono::milliseconds kVlanCreateGap(1500);

} // namespace

QCoro::Task<QList<bool>> Device::setupSwitchVlans(QString password, QString switchId, QString switchIp, Json state,
                                                  QString username)
{
    QPointer<Device> self(this);
    const Json &inputs = json::at(state, {"settings", "inputs"});
    QList<bool> results;
    struct Create {
        qint64 vid;
        PortMasks masks;
        QString body;
        QByteArray cookie;
    };
    QList<Create> creates;
    if (inputs.is_array())
        for (const Json &entry : inputs) {
            const qint64 vid = pageInt(json::at(entry, {"vid"}), -1);
            qInfo().noquote() << QStringLiteral("Processing VLAN %1...").arg(vid);
            QList<int> members;
            if (json::textOrInteger(json::at(entry, {"switchId"})) == switchId)
                members << int(pageInt(json::at(entry, {"portNumber"}), -1));
            const PortMasks m = createMask(members);
            const QString range = members.size() >= 2 ? QStringLiteral("1") : QStringLiteral("0");
            const QString body = QStringLiteral("MskLow=0x%1&MskHi=0x%2&is_range=%3&is_desc=1&VID=%4&vlanDec=%4&ok=Apply")
                                     .arg(m.mskLo, m.mskHi, range)
                                     .arg(vid);
            const QByteArray cookie = QStringLiteral("VID_VALUE=%1; VALUE_DEC=%1; is_range_VALUE=%2; Msk_VALUE=").arg(vid).arg(range).toUtf8()
                                      + QByteArray::number(m.mskLo.toUInt(nullptr, 16)) + "%2C"
                                      + QByteArray::number(m.mskHi.toUInt(nullptr, 16));
            creates << Create{vid, m, body, cookie};
        }
    const SwitchAccess access{switchIp, username, password};
    for (qsizetype i = 0; i < creates.size(); ++i) {
        const Create &c = creates[i];
        const WebReply created = co_await vlanCreateRequest(*this, access, c.body, c.cookie);
        if (!self)
            co_return results;
        // On the input's own switch the input's port becomes the member.
        if (QString::number(c.vid).left(1) == switchId) {
            const QString modify = QStringLiteral("VID=%1&MskLow=0x%2&MskHi=0x%3&is_desc=255&ok=Apply")
                                       .arg(c.vid)
                                       .arg(c.masks.mskLo, c.masks.mskHi);
            const QByteArray post("POST");
            co_await authenticatedRequest(*this, access, post, QStringLiteral("/en/vlan_modify.cgi"), modify);
            if (!self)
                co_return results;
        }
        if (created.ok()) {
            results << true;
        } else {
            qInfo().noquote() << QStringLiteral("Request failed with status: %1.").arg(created.statusCode);
            qInfo().noquote() << QStringLiteral("Max attempts reached for VLAN %1").arg(c.vid);
            results << false;
        }
        const std::chrono::milliseconds gap = transport().pause(kVlanCreateGap);
        if (i + 1 < creates.size() && gap.count() > 0) {
            co_await QCoro::sleepFor(gap);
            if (!self)
                co_return results;
        }
    }
    co_return results;
}

QCoro::Task<QList<bool>> Device::checkSwitchVlans(const RoutingWizard &wizard, int n)
{
    // Not a coroutine: the wizard's entry is copied before the check starts.
    return checkSwitchVlans(wizard.switchEntry(n));
}

QCoro::Task<QList<bool>> Device::setupSwitchVlans(const RoutingWizard &wizard, int n)
{
    const SwitchProperties s = wizard.switchProperties(n);
    return setupSwitchVlans(s.password, QString::number(n), s.address, wizard.working, s.username);
}

QCoro::Task<bool> Device::takeRoutingSetup(const RoutingWizard &wizard)
{
    applyRoutingSetup(wizard.working);
    return storeRecord(true);
}

QCoro::Task<QList<bool>> Device::checkSwitchVlans(Json switchSettings)
{
    QPointer<Device> self(this);
    const Json &s = json::at(switchSettings, {"settings"});
    const Json &inputs = json::at(s, {"inputs"});
    QList<bool> found;
    const int count = inputs.is_array() ? int(inputs.size()) : 0;
    bool allMarked = true;
    for (int i = 0; i < count; ++i) {
        const Json &mark = json::at(inputs[size_t(i)], {"vlanExists"});
        allMarked = allMarked && mark.is_boolean() && mark.get<bool>();
    }
    const SwitchAccess access{json::textOrInteger(json::at(s, {"switchIp"})), json::textOrInteger(json::at(s, {"username"})),
                              json::textOrInteger(json::at(s, {"password"}))};
    if (allMarked) {
        for (int i = 0; i < count; ++i)
            found << true;
        co_return found;
    }
    const ConnResult login = co_await webLogin(*this, access);
    if (!self || login != ConnResult::success) {
        for (int i = 0; i < count; ++i)
            found << false;
        co_return found;
    }
    std::vector<QCoro::Task<WebReply>> pages;
    for (int i = 0; i < count; ++i)
        pages.push_back(webRequest(*this, access, "GET", vlanPath(pageInt(json::at(inputs[size_t(i)], {"vid"}), -1))));
    QList<WebReply> replies;
    for (auto &page : pages)
        replies << co_await std::move(page);
    for (int i = 0; i < count; ++i) {
        const QString text = replies[i].data;
        bool exists = false;
        if (replies[i].ok() && !text.contains(QLatin1String("The VLAN does not exist. Please try again."))) {
            const Json parsed = parseData(text, vlanPagePattern());
            const Json &mask = json::at(parsed, {"PortMask"});
            if (mask.is_array() && mask.size() >= 2)
                exists = expandMsk(bareText(mask[0]), bareText(mask[1]))
                             .contains(int(pageInt(json::at(inputs[size_t(i)], {"portNumber"}), -1)));
        }
        found << exists;
    }
    qInfo().noquote() << (found.contains(false) ? QStringLiteral("VLANs do not exist") : QStringLiteral("VLANs exist"));
    co_return found;
}

} // namespace kelzo::kv652

namespace kelzo::kv652 {

namespace {

bool kv652vHasPort(const Json &list, qint64 port)
{
    if (list.is_array())
        for (const Json &entry : list)
            if (pageInt(json::at(entry, {"portNumber"}), -1) == port)
                return true;
    return false;
}

} // namespace

void Device::applyRoutingSetup(Json working)
{
    Json &g = working["settings"];
    const int switches = boundedCount(json::at(g, {"switchCount"}), kMaxSwitches);
    Json inputs = Json::array();
    Json outputs = Json::array();
    qint64 inputCount = 0;
    qint64 outputCount = 0;
    for (int n = 1; n <= switches; ++n) {
        const Json &s = json::at(working, {QString::number(n).toStdString(), "settings"});
        inputCount += pageInt(json::at(s, {"inputCount"}), 0);
        outputCount += pageInt(json::at(s, {"outputCount"}), 0);
        for (const char *list : {"inputs", "outputs"})
            if (json::at(s, {list}).is_array())
                for (const Json &entry : json::at(s, {list}))
                    (QByteArrayView(list) == "inputs" ? inputs : outputs).push_back(entry);
    }
    g["inputCount"] = inputCount;
    g["outputCount"] = outputCount;
    g["inputs"] = inputs;
    g["outputs"] = outputs;
    g["routingEnabled"] = true;

    // What the user gave the ports so far, by switch and port number.
    QHash<QString, QPair<Json, bool>> kept;
    if (ports.is_object())
        for (const auto &[key, port] : ports.items()) {
            const Json &fav = json::at(port, {"isFavorite"});
            kept.insert(json::textOrInteger(json::at(port, {"switchId"})) + u'/'
                            + QString::number(pageInt(json::at(port, {"portNumber"}), -1)),
                        {json::at(port, {"name"}), fav.is_boolean() && fav.get<bool>()});
        }

    Json map = Json::object();
    int inputsSoFar = 0;
    int outputsSoFar = 0;
    int count = 0;
    for (int n = 1; n <= switches; ++n) {
        const std::string id = std::to_string(n);
        Json &sw = working[id];
        // A copy: adding the pages below may move the switch object's members.
        const Json s = json::at(sw, {"settings"});
        const int m = boundedCount(json::at(s, {"switchPortCount"}), kMaxSwitchPorts);
        for (int p = 1; p <= m; ++p) {
            Json port = {{"name", QString::number(p)}, {"type", ""}, {"vid", 100 * n + p},
                         {"outputs", Json::array()}, {"inputs", Json::array()}, {"switchId", QString::number(n)},
                         {"portNumber", p}, {"position", nullptr}, {"poeEnabled", true},
                         {"powerDraw", false}, {"isFavorite", false}};
            if (kv652vHasPort(json::at(s, {"inputs"}), p)) {
                port["type"] = "Tx";
                port["name"] = QStringLiteral("Input %1").arg(inputsSoFar + 1);
                port["position"] = inputsSoFar++;
            } else if (kv652vHasPort(json::at(s, {"outputs"}), p)) {
                port["type"] = "Rx";
                port["name"] = QStringLiteral("Output %1").arg(outputsSoFar + 1);
                port["position"] = outputsSoFar++;
            }
            const auto before = kept.constFind(QString::number(n) + u'/' + QString::number(p));
            if (before != kept.cend()) {
                // A name the user gave; numbered and default names follow the new setup.
                static const QRegularExpression numbered(QStringLiteral("^(Input|Output) \\d+$"));
                const QString name = before->first.is_string() ? before->first.get<QString>() : QString();
                if (!name.isEmpty() && !numbered.match(name).hasMatch() && name != QString::number(p)
                    && name != QString::number(100 * n + p) && name != QString::number(100 + p))
                    port["name"] = name;
                port["isFavorite"] = before->second;
            }
            map[std::to_string(++count)] = port;
        }
        sw[kPoeSummaryPath] = defaultPoePage(m);
        QList<const Json *> pages;
        const Json &own = json::at(s, {"inputs"});
        Json ownCopy = own.is_array() ? own : Json::array();
        for (const Json &entry : ownCopy)
            pages << &entry;
        for (const Json &entry : inputs)
            pages << &entry;
        for (const Json *entry : std::as_const(pages)) {
            const qint64 vid = pageInt(json::at(*entry, {"vid"}), -1);
            sw[vlanPath(vid).toStdString()] = {{"numPorts", m},
                                               {"vid", vid},
                                               {"VlanDesc", QString::number(vid)},
                                               {"PortMask", Json::array({"0", "0"})},
                                               {"AccPortMask", Json::array({"4294967295", "983039"})},
                                               {"AggPortInfo", Json::array()},
                                               {"voip_vlan", "0"},
                                               {"vvlanAutoArray", Json::array({"0"})},
                                               {"user_level", "1"}};
        }
    }
    settings = working;
    ports = map;
    portCount = count;
    inputPorts.clear();
    outputPorts.clear();
    writeStateIntoRecord();
    ports = parsePorts(settings);
    updateLists();
    markSummaryDue();
    announce(DeviceChange::routes | DeviceChange::names | DeviceChange::switches | DeviceChange::status);
}

} // namespace kelzo::kv652
