// Power over Ethernet of the KV-652's ports: the local state, and the form that sets it on a switch.
#include "core/devices/kv652/device.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv652/page_scraping.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

namespace kelzo::kv652 {

namespace {

// The form's values for a port's stored priority (0 low, 1 high, 2 critical
// on the page, 1 to 3 in the form) and legacy mode (1 on, 2 off in the form).
QPair<int, int> kv652PortOptions(const Json &summary, int port)
{
    const Json &priority = json::at(summary, {"port_poe_priority"});
    const Json &legacy = json::at(summary, {"port_poe_legacy_en"});
    const qint64 p = priority.is_array() && port >= 1 && port <= qsizetype(priority.size())
                         ? pageInt(priority[size_t(port - 1)], 0)
                         : 0;
    const qint64 l = legacy.is_array() && port >= 1 && port <= qsizetype(legacy.size())
                         ? pageInt(legacy[size_t(port - 1)], 0)
                         : 0;
    return {int(std::clamp<qint64>(p, 0, 2)) + 1, l == 1 ? 1 : 2};
}

} // namespace

void Device::setLocalPoe(const QString &portKey, bool enable)
{
    if (!ports.is_object() || !ports.contains(portKey.toStdString()))
        return;
    Json &port = ports[portKey.toStdString()];
    port["poeEnabled"] = enable;
    const QString switchId = json::textOrInteger(json::at(port, {"switchId"}));
    const qint64 number = pageInt(json::at(port, {"portNumber"}), 0);
    Json &state = settings[switchId.toStdString()][kPoeSummaryPath]["port_poe_state"];
    if (!state.is_array())
        state = Json::array();
    if (number >= 1) {
        while (qint64(state.size()) < number)
            state.push_back(0);
        state[size_t(number - 1)] = enable ? 1 : 0;
    }
}

QList<int> Device::setLocalPoeOfSwitch(const QString &switchId, bool enable)
{
    const int count = boundedCount(json::at(settings, {json::key(switchId), "settings", "switchPortCount"}), kMaxSwitchPorts);
    Json state = Json::array();
    QList<int> numbers;
    for (int n = 1; n <= count; ++n) {
        state.push_back(enable ? 1 : 0);
        numbers << n;
    }
    settings[switchId.toStdString()][kPoeSummaryPath]["port_poe_state"] = state;
    for (const QString &portKey : portKeysOf(switchId))
        ports[portKey.toStdString()]["poeEnabled"] = enable;
    return numbers;
}

PoePort Device::poePort(const QString &portKey) const
{
    const Json &port = json::at(ports, {json::key(portKey)});
    const auto flag = [&port](const char *key) {
        const Json &value = json::at(port, {key});
        return value.is_boolean() && value.get<bool>();
    };
    PoePort out;
    if (!port.is_object())
        return out;
    out.key = portKey;
    out.switchId = json::textOrInteger(json::at(port, {"switchId"}));
    out.number = int(pageInt(json::at(port, {"portNumber"}), 0));
    out.name = json::textOrInteger(json::at(port, {"name"}));
    out.type = json::textOrInteger(json::at(port, {"type"}));
    out.favorite = flag("isFavorite");
    out.poeEnabled = flag("poeEnabled");
    out.powerDraw = flag("powerDraw");
    out.fed = port.contains("inputs");
    return out;
}

QCoro::Task<bool> Device::sendPoe(QString switchId, QList<int> portList, bool enable, QString what)
{
    QPointer<Device> self(this);
    delayRefresh(this, 5000);
    announce(DeviceChange::status);
    // The form sets priority and legacy mode with the state: each group of
    // ports that share them goes in one request, so none is reset.
    const Json poe = json::at(settings, {json::key(switchId), kPoeSummaryPath});
    QList<QPair<int, int>> groups;
    QList<QStringList> members;
    for (int port : portList) {
        const QPair<int, int> options = kv652PortOptions(poe, port);
        qsizetype g = groups.indexOf(options);
        if (g < 0) {
            groups << options;
            members << QStringList();
            g = groups.size() - 1;
        }
        members[g] << QString::number(port);
    }
    bool all = true;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QString body = QStringLiteral("PortPoeState=%1&PortPoePri=%2&PortPoeLegacy=%3&port_list=%4")
                                 .arg(enable ? 1 : 2)
                                 .arg(groups[g].first)
                                 .arg(groups[g].second)
                                 .arg(members[g].join(u','));
        const QString path = QStringLiteral("/en/poe_set.cgi");
        const WebReply reply = co_await post(switchId, path, body);
        if (!reply.ok()) {
            qInfo().noquote() << what + QStringLiteral(" failed: ") + QString::number(reply.statusCode);
            all = false;
        }
        if (!self)
            co_return false;
    }
    announce(DeviceChange::status);
    co_return all;
}

QCoro::Task<bool> Device::setPoe(int port, bool enable, int switchIndex)
{
    const QString what = QStringLiteral("setPoe");
    const QList<int> one{port};
    const QString switchId = QString::number(switchIndex + 1);
    const bool sent = co_await sendPoe(switchId, one, enable, what);
    co_return sent;
}

QCoro::Task<bool> Device::batchSetPoe(QList<int> portList, bool enable, int switchIndex)
{
    const QString what = QStringLiteral("batchSetPoe");
    const QString switchId = QString::number(switchIndex + 1);
    const bool sent = co_await sendPoe(switchId, portList, enable, what);
    co_return sent;
}

} // namespace kelzo::kv652
