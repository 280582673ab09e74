#include "core/devices/kv759/parser.h"

#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/kinds/vlan_switch/switch_settings.h"
#include "core/devices/kinds/vlan_switch/vlan_text.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace kelzo::kv759 {

namespace {

int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : fallback;
}

// A port number a page may name.
bool onSwitch(int port)
{
    return port >= 1 && port <= kMaxSwitchPorts;
}

bool namesNotAuth(const QString &body)
{
    const Json decoded = decodeSwitchReply(body);
    return decoded.is_object() && json::at(decoded, {"reason"}) == Json("notAuth");
}

} // namespace

QString portTypeOfMode(const Json &mode)
{
    if (mode.is_number_integer() && mode.get<qint64>() == kInputMode)
        return QStringLiteral("Input");
    if (mode.is_number_integer() && mode.get<qint64>() == kOutputMode)
        return QStringLiteral("Output");
    return QStringLiteral("Switch");
}

QByteArray formEncode(const QList<QPair<QString, QString>> &fields)
{
    QByteArrayList pairs;
    for (const auto &[name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

bool _checkAuth(const HttpResponse &reply)
{
    if (reply.statusCode == 302 && reply.header("location").value_or(QByteArray()).contains("login.asp"))
        return false;
    if (reply.statusCode != 200)
        return false;
    const QString body = reply.text();
    if (body.contains(QLatin1String("login.asp")) || body.contains(QLatin1String("dologin.asp")))
        return false;
    if (body.contains(QLatin1String("<!DOCTYPE html>"))
        && (body.contains(QLatin1String("login")) || body.contains(QLatin1String("password"))
            || body.contains(QLatin1String("userName"))))
        return false;
    if (body.contains(QLatin1String("<title>Vlan Port Configuration</title>")))
        return true;
    return !namesNotAuth(body);
}

bool _isSessionExpiredResponse(const HttpResponse &reply)
{
    if (reply.statusCode == 302)
        return reply.header("location").value_or(QByteArray()).toLower().contains("login.asp");
    if (reply.statusCode == 401 || reply.statusCode == 403)
        return true;
    const QString body = reply.text();
    const QString lower = body.toLower();
    if (lower.contains(QLatin1String("login.asp")) || lower.contains(QLatin1String("dologin.asp")))
        return true;
    return namesNotAuth(body);
}

bool isLoginPage(const QString &body)
{
    static const QRegularExpression form(QStringLiteral("login|\\blog ?(in|on)\\b|\\bsign[ -]?in\\b|type\\s*=\\s*[\"']?password"),
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(body).hasMatch();
}

std::optional<QString> sessionIdOf(const QByteArray &location)
{
    if (!location.contains("SESSIONID="))
        return std::nullopt;
    const QUrl url(QString::fromUtf8(location));
    const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("SESSIONID"), QUrl::FullyDecoded);
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QMap<int, PortVlan> scrapePortVlans(const QString &page, int *matches)
{
    static const QRegularExpression statement(
        QStringLiteral("portVlan\\[\\d+\\]\\s*=\\s*new\\s*portVlanItem\\((\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,"));
    QMap<int, PortVlan> ports;
    int count = 0;
    for (auto it = statement.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ++count;
        const int port = numberOr(match.captured(1), 0);
        if (!onSwitch(port))
            continue;
        ports[port] = PortVlan{numberOr(match.captured(2), 1), numberOr(match.captured(3), 0)};
    }
    if (matches)
        *matches = count;
    return ports;
}

Json vlanPortList(const QMap<int, PortVlan> &ports)
{
    const int n = ports.isEmpty() ? kDefaultPortCount : std::clamp(ports.lastKey(), 1, kMaxSwitchPorts);
    Json list = Json::array();
    for (int i = 0; i < n; ++i) {
        const PortVlan port = ports.value(i + 1, PortVlan{});
        list.push_back(Json{{"mode", port.mode},
                            {"pvid", port.pvid},
                            {"tagAll", false},
                            {"taggedVlans", Json::array()},
                            {"untaggedVlans", Json::array({port.pvid})}});
    }
    return list;
}

QStringList vlanTexts(const Json &table, int portCount)
{
    QList<QStringList> tokens(portCount);
    for (const Json &entry : json::requireArray(table, {"data"})) {
        const Json &vid = json::at(entry, {"vid"});
        const Json &members = json::at(entry, {"M"});
        const Json &untagged = json::at(entry, {"U"});
        if (!vid.is_number_integer() || !members.is_string() || !untagged.is_string())
            throw KelzoException(QStringLiteral("a VLAN of the table has no number or membership"));
        const QString m = QString::fromStdString(members.get<std::string>());
        const QString u = QString::fromStdString(untagged.get<std::string>());
        const QString v = QString::number(vid.get<qint64>());
        // Character 0 stands for no port.
        for (int j = 1; j < m.size(); ++j) {
            const int k = j - 1;
            if (k >= portCount || m.at(j) != QLatin1Char('1'))
                continue;
            const bool untaggedMember = j < u.size() && u.at(j) == QLatin1Char('1');
            tokens[k].append(v + (untaggedMember ? QStringLiteral("UP") : QStringLiteral("T")));
        }
    }
    QStringList texts;
    for (QStringList &port : tokens) {
        std::stable_partition(port.begin(), port.end(), [](const QString &t) { return t.contains(QLatin1Char('P')); });
        texts.append(port.join(QLatin1Char(' ')));
    }
    return texts;
}

Json vlanTableList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts)
        list.push_back(Json{{"adminVlans", text.toStdString()}, {"operVlans", text.toStdString()}});
    return list;
}

Json portConfigList(const QString &page)
{
    static const QRegularExpression configCall(
        QStringLiteral("new\\s*portConfigItem\\((\\d+)\\s*,\\s*\\d+\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)"
                       "\\s*,\\s*(\\d+)\\s*,\\s*\\d+\\s*,\\s*'([^']*)'"));
    static const QRegularExpression statusCall(
        QStringLiteral("new\\s*portStatusItem\\((\\d+)\\s*,\\s*\\d+\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\)"));
    struct Config
    {
        bool disabled = false;
        int flowControl = 0;
        QString description;
    };
    struct Status
    {
        bool linkup = false;
        int speed = 0;
        int duplex = 0;
    };
    QMap<int, Config> configs;
    QMap<int, Status> statuses;
    for (auto it = configCall.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int port = numberOr(match.captured(1), 0);
        if (onSwitch(port))
            configs[port] = Config{match.captured(2) == QLatin1String("1"), numberOr(match.captured(6), 0), match.captured(7)};
    }
    for (auto it = statusCall.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int port = numberOr(match.captured(1), 0);
        if (onSwitch(port))
            statuses[port] = Status{match.captured(2) == QLatin1String("1"), numberOr(match.captured(3), 0),
                                    numberOr(match.captured(4), 0)};
    }
    const int n = configs.isEmpty() ? kConfigPagePorts : std::clamp(configs.lastKey(), 1, kMaxSwitchPorts);
    Json list = Json::array();
    for (int p = 1; p <= n; ++p) {
        const Config config = configs.value(p);
        const Status status = statuses.value(p);
        list.push_back(Json{{"port", p},
                            {"descp", config.description.toStdString()},
                            {"adminStatus", config.disabled ? "off" : "on"},
                            {"adminSpeed", "auto"},
                            {"adminDuplex", "auto"},
                            {"adminFlowCtrl", config.flowControl == 1 ? "enable" : "disable"},
                            {"linkup", status.linkup},
                            {"operSpeed", status.speed},
                            {"operDuplex", status.duplex}});
    }
    return list;
}

Json vlanTableEntry(const QString &vlanText)
{
    return Json{{"mode", kInputMode}, {"adminVlans", vlanText.toStdString()}, {"operVlans", vlanText.toStdString()}};
}

Json vlanPortEntry(int mode, int pvid)
{
    return Json{{"mode", mode},
                {"pvid", pvid},
                {"tagAll", false},
                {"taggedVlans", Json::array()},
                {"untaggedVlans", Json::array({pvid})},
                {"adminVlans", vlanswitch::formatVlanString(pvid).toStdString()}};
}

Json generatedPortConfig(int port)
{
    return Json{{"port", port},           {"descp", ""},       {"adminStatus", "on"},
                {"adminSpeed", "auto"},   {"adminDuplex", "auto"}, {"adminFlowCtrl", "disable"},
                {"linkup", false},        {"operSpeed", 0},    {"operDuplex", 0}};
}

Json generatedSwitch(int portCount)
{
    constexpr int inputs = kDefaultPortCount / 2 - 1;
    constexpr int outputs = kDefaultPortCount - 2 - inputs;
    Json table = Json::array();
    Json vlanPorts = Json::array();
    Json portConfig = Json::array();
    for (int i = 0; i < portCount; ++i) {
        const bool input = i < inputs;
        const bool output = !input && i < inputs + outputs;
        table.push_back(vlanTableEntry(input ? vlanswitch::formatVlanString((i + 1) * 10) : QStringLiteral("1UP")));
        vlanPorts.push_back(vlanPortEntry(input ? kInputMode : output ? kOutputMode : kSwitchMode, input ? (i + 1) * 10 : 1));
        portConfig.push_back(generatedPortConfig(i + 1));
    }
    auto page = [](Json list) { return Json{{"data", {{"ports", std::move(list)}}}}; };
    return Json{{kVlanTableKey, page(table)},
                {kVlanPortKey, page(vlanPorts)},
                {kPortConfigKey, page(portConfig)},
                {kAccountKey, vlanswitch::defaultSwitchAccounts()}};
}

} // namespace kelzo::kv759
