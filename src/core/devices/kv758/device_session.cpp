#include "core/devices/kv758/device.h"

#include "core/common/error_text.h"
#include "core/common/json_read.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/kinds/vlan_switch/remembered_port_choices.h"
#include "core/devices/kv758/switch_pages.h"
#include "core/services/http/http_service.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace kelzo::kv758 {

namespace {

void sessionLog(const QString &line)
{
    qInfo().noquote() << line;
}

const QStringList &pollPaths()
{
    static const QStringList paths = {kAccountPath, kPanelPath, kMembershipPath, kVlanPortPath};
    return paths;
}

} // namespace

SwitchCgiSession *Device::sessionFor(const QString &address)
{
    SwitchCgiSession *&session = m_sessions[address];
    if (!session) {
        session = new SwitchCgiSession(transport(), {.sessionCheck = kMembershipPath}, this);
        session->setAddress(address);
    }
    return session;
}

QCoro::Task<ConnResult> Device::_loginToSwitch(QString address, QString user, QString password)
{
    QPointer<Device> self(this);
    const SwitchCgiSession::LoginResult result = co_await sessionFor(address)->login(user, password);
    if (self && result.result != ConnResult::success && loginFailure.isEmpty())
        loginFailure = result.message;
    co_return result.result;
}

QCoro::Task<int> Device::logoutSwitch(QString address, QString id)
{
    try {
        const Reply reply = co_await sessionFor(address)->get(QStringLiteral("/cgi/set.cgi?cmd=home_logout"));
        if (reply.status != 200) {
            sessionLog(QStringLiteral("Failed to logout from switch %1 (status: %2)").arg(id).arg(reply.status));
            co_return 0;
        }
        sessionLog(QStringLiteral("Successfully logged out from switch ") + id);
        co_return 1;
    } catch (const std::exception &error) {
        sessionLog(QStringLiteral("Error logging out from switch ") + id + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        co_return -1;
    }
}

QCoro::Task<Device::SwitchRead> Device::readSwitch(Json &perSwitch, int s, QString address, QString &problem)
{
    QPointer<Device> self(this);
    sessionLog(QStringLiteral("Fetching settings for switch %1 at ").arg(s) + address);
    // The four pages are on the wire together; each has its own deadline.
    SwitchCgiSession *session = sessionFor(address);
    std::vector<QCoro::Task<Reply>> pending;
    for (const QString &path : pollPaths())
        pending.push_back(session->get(path));
    QList<Reply> replies;
    QString error;
    for (auto &task : pending) {
        try {
            replies.append(co_await std::move(task));
        } catch (const std::exception &e) {
            if (error.isEmpty()) {
                error = errorText(e);
                if (problem.isEmpty())
                    problem = loginProblemMessage(e, address);
            }
        }
    }
    if (!self)
        co_return SwitchRead::failed;
    if (!error.isEmpty()) {
        sessionLog(QStringLiteral("Error fetching settings for switch %1: ").arg(s) + error);
        co_return SwitchRead::failed;
    }
    for (int i = 0; i < replies.size(); ++i) {
        if (!replies.at(i).notAuth())
            continue;
        sessionLog(QStringLiteral("notAuth detected for switch %1 in ").arg(s) + pollPaths().at(i)
                   + QStringLiteral(", triggering login"));
        sessionLog(QStringLiteral("Logging in to switch %1").arg(s));
        const ConnResult result
            = co_await _loginToSwitch(address, item.username.value_or(QString()), item.password.value_or(QString()));
        if (self)
            sessionLog(QStringLiteral("Login result for switch %1: ").arg(s) + connResultName(result));
        co_return SwitchRead::passed;
    }
    for (int i = 0; i < replies.size(); ++i) {
        Json page = decodeSwitchReply(replies.at(i).body);
        if (pollPaths().at(i) == kPanelPath && json::at(page, {"data", "ports"}).is_array()) {
            for (Json &port : page["data"]["ports"])
                if (port.is_object() && !json::hasValue(port, "linkup"))
                    port["linkup"] = true;
        }
        perSwitch[key(pollPaths().at(i))] = std::move(page);
    }
    co_return SwitchRead::read;
}

Json Device::parsePorts(const Json &from)
{
    // Only what the user chose survives a rebuild: shown flags, streams, routes.
    const vlanswitch::RememberedPortChoices remembered(ports);
    const Json source = from;
    const QList<vlanswitch::SwitchSpan> spans = rebuildPortMap(
        source, remembered,
        [](const Json &entry, const Json &pages) {
            const Json &M = json::arrayAt(pages, {key(kMembershipPath), "data", "ports"});
            const Json &L = json::arrayAt(pages, {key(kPanelPath), "data", "ports"});
            return !M.empty() ? int(M.size()) : !L.empty() ? int(L.size()) : portCountOf(entry);
        },
        false,
        [](const Json &pages, int i) {
            const Json &M = json::arrayAt(pages, {key(kMembershipPath), "data", "ports"});
            const Json &V = json::arrayAt(pages, {key(kVlanPortPath), "data", "ports"});
            const Json &P = json::arrayAt(pages, {key(kPortPortPath), "data", "ports"});
            PagePort port;
            port.mode = i < int(V.size()) ? json::at(V[i], {"mode"}) : Json();
            port.type = i < int(V.size()) ? portTypeOfMode(port.mode) : QStringLiteral("Switch");
            port.descp = i < int(P.size()) ? textOf(json::at(P[i], {"descp"})).toStdString() : std::string();
            if (i < int(M.size())) {
                const Json &admin = json::at(M[i], {"adminVlans"});
                port.vlan = parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
            }
            return port;
        });
    // Outputs show the first input in their VLAN.
    for (const vlanswitch::SwitchSpan &span : spans) {
        const Json &M = json::arrayAt(source[span.key], {key(kMembershipPath), "data", "ports"});
        for (int i = 0; i < span.count; ++i) {
            const std::string portKey = key(span.offset + i);
            Json &output = ports[portKey];
            if (textOf(output["portType"]) != QLatin1String("Output"))
                continue;
            int l = span.offset + i + 2;
            if (i < int(M.size())) {
                const Json &admin = json::at(M[i], {"adminVlans"});
                l = parseVlanString(admin.is_string() ? textOf(admin) : QStringLiteral("1UP")).vlanId;
            }
            bool routed = false;
            if (l > 1) {
                for (auto it = ports.begin(); it != ports.end() && !routed; ++it) {
                    if (textOf(it.value()["portType"]) == QLatin1String("Input")
                        && json::memberInt(it.value(), "vlanId", -1) == l) {
                        output["input"] = it.value()["portIndex"];
                        routed = true;
                    }
                }
                const Json rememberedInput = remembered.input(portKey);
                if (!routed && rememberedInput.is_number_integer()) {
                    const std::string inputKey = key(rememberedInput.get<int>());
                    if (ports.contains(inputKey) && textOf(ports[inputKey]["portType"]) == QLatin1String("Input")) {
                        output["input"] = rememberedInput;
                        routed = true;
                    }
                }
            }
            if (!routed)
                output.erase("input");
        }
    }
    return ports;
}

QCoro::Task<bool> Device::fetchPortNames()
{
    QPointer<Device> self(this);
    if (!settingsLoaded)
        co_return true;
    bool result = true;
    try {
        const Json list = switches();
        for (const Json &entry : list) {
            const QString address = textOf(json::at(entry, {"ipaddr"}));
            if (!sendsTo(address))
                continue;
            const int s = int(json::memberInt(entry, "switchId"));
            try {
                const Reply reply = co_await sessionFor(address)->get(
                    kPortPortPath + QStringLiteral("&dummy=") + QString::number(QDateTime::currentMSecsSinceEpoch()));
                if (!self)
                    co_return false;
                if (reply.status != 200) {
                    result = false;
                    continue;
                }
                QString body = QString::fromUtf8(reply.body).trimmed();
                if (body.count(QLatin1Char('{')) != body.count(QLatin1Char('}')))
                    body += QLatin1Char('}');
                const Json decoded = jsonDecode(body);
                if (!settings.contains(key(s)) || !settings[key(s)].is_object())
                    settings[key(s)] = Json::object();
                settings[key(s)][key(kPortPortPath)] = decoded;
            } catch (const std::exception &error) {
                sessionLog(QStringLiteral("fetchPortNames error for switch %1: ").arg(s) + QString::fromUtf8(error.what()));
                result = false;
            }
        }
        ports = parsePorts(settings);
        updateLists();
    } catch (const std::exception &error) {
        sessionLog(QStringLiteral("fetchPortNames error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
    co_return result;
}

QCoro::Task<Device::Reply> Device::postOnce(QString address, QString path, QByteArray body, QString contentType)
{
    HttpOptions options;
    options.contentType = contentType;
    options.totalTimeout_ms = SwitchCgiSession::kRequestMs;
    const HttpResponse response = co_await transport().post(DeviceEndpoint::of(address).url(path), body, options);
    co_return Reply{response.statusCode, response.body};
}

QCoro::Task<bool> Device::write(QString address, QString path, QByteArray body, QString contentType, QString what)
{
    QPointer<Device> self(this);
    try {
        Reply reply = co_await postOnce(address, path, body, contentType);
        if (!self)
            co_return false;
        if (reply.notAuth()) {
            sessionLog(QStringLiteral("The switch at ") + address + QStringLiteral(" ended the session; logging in again"));
            const ConnResult login = co_await _loginToSwitch(address, item.username.value_or(QString()),
                                                            item.password.value_or(QString()));
            if (!self || login != ConnResult::success)
                co_return false;
            reply = co_await postOnce(address, path, body, contentType);
        }
        co_return reply.status == 200 && !reply.notAuth();
    } catch (const std::exception &error) {
        sessionLog(what + QStringLiteral(" error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

} // namespace kelzo::kv758
