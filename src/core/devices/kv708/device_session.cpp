#include "core/devices/kv708/device.h"

#include "core/common/error_text.h"
#include "core/common/tcp_turns.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/login_problem.h"
#include "core/services/http/http_service.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>

namespace kelzo::kv708 {

namespace {

void sessionLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("KV708: ") + line;
}

constexpr int kBetweenRequests_ms = 250;
constexpr int kReach_ms = 2000;

// The session id in the unit's Set-Cookie answer; empty when it sent none.
QString sessionIdOf(const HttpResponse &response)
{
    static const QByteArray marker = "JSESSIONID=";
    for (const auto &[name, value] : response.headers) {
        if (name.compare("set-cookie", Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype at = value.indexOf(marker);
        if (at < 0)
            continue;
        QByteArray id = value.mid(at + marker.size());
        if (const qsizetype end = id.indexOf(';'); end >= 0)
            id.truncate(end);
        return QString::fromLatin1(id.trimmed());
    }
    return QString();
}

// The "code" of the unit's JSON answer; throws when the body is not a JSON object.
int replyCode(const HttpResponse &response, Json *data = nullptr)
{
    const Json body = parseJson(response.body);
    if (!body.is_object())
        throw KelzoException(QStringLiteral("the answer is not a JSON object"));
    if (data)
        *data = body.value("data", Json());
    const Json code = body.value("code", Json());
    return code.is_number_integer() ? code.get<int>() : code.is_string() ? code.get<QString>().toInt() : -1;
}

// Whether anything listens on the command line port, within 2 s.
QCoro::Task<QString> reachCommandLine(std::unique_ptr<QTcpSocket> socket, QString host, quint16 port)
{
    TcpTurns turns(std::move(socket));
    if (const std::optional<QString> why = co_await turns.connectTo(host, port, std::chrono::milliseconds(kReach_ms)))
        co_return why->isEmpty() ? QStringLiteral("no answer within 2 s") : *why;
    co_await turns.close();
    co_return QString();
}

QString describeResponse(const HttpResponse &response)
{
    return QStringLiteral("status %1 %2").arg(response.statusCode).arg(response.text());
}

Json emptyForm(const QString &key)
{
    if (key == QLatin1String("/system/buttons"))
        return Json{{"connectedDevs", Json::array()}, {"pairedDevs", Json::array()}};
    return Json{{"params", Json::array()}};
}

} // namespace

HttpOptions Device::requestOptions(const QString &contentType) const
{
    HttpHeaders headers{{"Content-Type", "application/json; charset=UTF-8"}};
    if (!m_sessionId.isEmpty())
        headers.push_back({"Cookie", "JSESSIONID=" + m_sessionId.toLatin1()});
    HttpOptions options = HttpService::createOptions(contentType, headers);
    return options;
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    item = record;
    loginFailure.clear();
    const QString where = address();
    sessionLog(QStringLiteral("logging in to ") + where);
    if (where.isEmpty()) {
        loginFailure = loginProblemMessage(LoginProblem::noAddress);
        sessionLog(QStringLiteral("login result: ") + connResultName(ConnResult::failed));
        co_return ConnResult::failed;
    }

    const DeviceEndpoint endpoint = DeviceEndpoint::of(where);
    const QString unreachable = co_await reachCommandLine(std::unique_ptr<QTcpSocket>(transport().lineSocket(nullptr)),
                                                        endpoint.host, commandPort);
    if (!self)
        co_return ConnResult::failed;
    if (!unreachable.isEmpty()) {
        sessionLog(QStringLiteral("Error: ") + unreachable);
        loginFailure = QStringLiteral("The presentation system at %1 did not accept a connection on port %2 (%3). "
                                      "Check that it is on and that its address is right.")
                           .arg(where)
                           .arg(commandPort)
                           .arg(unreachable);
        sessionLog(QStringLiteral("login result: ") + connResultName(ConnResult::telnetError));
        co_return ConnResult::telnetError;
    }

    const Json credentials = {{"username", item.username.value_or(QString())},
                              {"password", item.password.value_or(QString())}};
    ConnResult result = ConnResult::failed;
    try {
        const HttpResponse response = co_await transport().post(
            urlOf(QStringLiteral("/signIn")), toJsonBytes(credentials), requestOptions(QStringLiteral("application/json")));
        if (!self)
            co_return ConnResult::failed;
        if (response.statusCode != 200) {
            sessionLog(QStringLiteral("Error: the sign-in was answered with HTTP status %1").arg(response.statusCode));
            loginFailure = loginProblemMessage(LoginProblem::refused, where);
        } else if (const int code = replyCode(response); code == 200) {
            sessionLog(QStringLiteral("Login successful"));
            if (const QString id = sessionIdOf(response); !id.isEmpty())
                m_sessionId = id;
            result = ConnResult::success;
        } else if (code == 404) {
            sessionLog(QStringLiteral("Invalid login"));
            loginFailure = loginProblemMessage(LoginProblem::wrongPassword, where);
            result = ConnResult::nameOrPassError;
        } else {
            sessionLog(QStringLiteral("Error: %1").arg(code));
            loginFailure = loginProblemMessage(LoginProblem::refused, where);
        }
    } catch (const HttpError &error) {
        if (!self)
            co_return ConnResult::failed;
        sessionLog(QStringLiteral("Error: ") + errorText(error));
        loginFailure = loginProblemMessage(error, where);
    } catch (const std::exception &error) {
        if (!self)
            co_return ConnResult::failed;
        // An answer that is no JSON object with a code is not the system's.
        sessionLog(QStringLiteral("Error: ") + errorText(error));
        loginFailure = loginProblemMessage(LoginProblem::refused, where);
    }
    sessionLog(QStringLiteral("login result: ") + connResultName(result));
    co_return result;
}

QCoro::Task<> Device::getAllSettings()
{
    QPointer<Device> self(this);
    if (!settings.is_object() || settings.empty()) {
        try {
            initSettings();
        } catch (const std::exception &error) {
            sessionLog(QStringLiteral("getAllSettings: ") + errorText(error));
        }
    }
    if (pollingHeld())
        co_return;
    if (m_polling) {
        sessionLog(QStringLiteral("getAllSettings: the previous poll is still running; this one is skipped"));
        co_return;
    }
    m_polling = true;
    struct PollFlag
    {
        QPointer<Device> device;
        ~PollFlag()
        {
            if (device)
                device->m_polling = false;
        }
    } running{self};

    const QString before = toJsonText(settings);
    Json fresh = {{"queries", {{"button listsharing", Json::array()}, {"volume ?", Json::array()}}}};
    for (const QString &key : webEndpoints())
        fresh[key.toStdString()] = emptyForm(key);

    // A batch that fails fails the poll: the last reading stays.
    const QStringList queries = {QStringLiteral("button listsharing"), QStringLiteral("volume ?")};
    const Json replies = co_await sendBatch(queries);
    if (!self)
        co_return;
    for (const QString &query : queries) {
        Json lines = Json::array();
        for (const Json &entry : replies) {
            const auto found = entry.find(query.toStdString());
            if (found == entry.end())
                continue;
            for (const Json &line : *found)
                lines.push_back(line.get<QString>().trimmed());
            break;
        }
        fresh["queries"][query.toStdString()] = lines;
    }

    for (const QString &key : webEndpoints()) {
        const std::string name = key.toStdString();
        bool read = false;
        bool pause = false;
        try {
            const HttpResponse response = co_await transport().get(urlOf(key), requestOptions());
            if (!self)
                co_return;
            pause = true;
            if (response.statusCode == 200) {
                Json data;
                const int code = replyCode(response, &data);
                if (code == 200) {
                    fresh[name] = data;
                    read = true;
                } else if (code == 400) {
                    sessionLog(QStringLiteral("Invalid login, reauthenticating"));
                    co_await login(item);
                    if (!self)
                        co_return;
                } else {
                    sessionLog(QStringLiteral("Error: %1").arg(code));
                }
            }
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            sessionLog(QStringLiteral("Error: ") + errorText(error));
        }
        if (!read && settings.contains(name)) {
            // A reading that failed keeps the last good one, so one lost
            // request does not empty the presenter list.
            fresh[name] = settings[name];
        }
        if (pause) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(kBetweenRequests_ms));
            if (!self)
                co_return;
        }
    }

    if (toJsonText(fresh) == before || pollingHeld())
        co_return;
    settings = fresh;
    ports = parsePorts(settings);
    for (const Json &param : settings["/display/screenLayout"].value("params", Json::array())) {
        if (!param.is_object() || param.value("name", QString()) != QLatin1String("shareScreenLayout"))
            continue;
        const Json val = param.value("val", Json());
        bool ok = false;
        const int id = val.is_number_integer() ? val.get<int>() : val.is_string() ? val.get<QString>().toInt(&ok) : 0;
        if (val.is_number_integer() || ok)
            screenLayoutId = id;
        else
            sessionLog(QStringLiteral("getAllSettings: the screen layout \"%1\" is not a number; the last one is kept")
                           .arg(toJsonText(val)));
        break;
    }
    Q_EMIT changed(DeviceChange::status);
}

QCoro::Task<HttpResponse> Device::getRequest(QString url)
{
    if (!url.contains(QStringLiteral("http://")))
        url.prepend(QStringLiteral("http://"));
    const HttpResponse response = co_await transport().get(url, requestOptions());
    sessionLog(QStringLiteral("device.getRequest: ") + url + QLatin1Char('\n') + describeResponse(response));
    co_return response;
}

QCoro::Task<HttpResponse> Device::postRequest(QString body, QString url)
{
    if (!url.contains(QStringLiteral("http://")))
        url.prepend(QStringLiteral("http://"));
    const HttpResponse response =
        co_await transport().post(url, body.toUtf8(), requestOptions(QStringLiteral("application/json")));
    sessionLog(QStringLiteral("device.postRequest: ") + url + QLatin1Char('\n') + body + QLatin1Char('\n')
               + describeResponse(response));
    co_return response;
}

} // namespace kelzo::kv708
