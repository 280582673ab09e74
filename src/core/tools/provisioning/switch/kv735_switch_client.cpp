/*
 * Talks to the switch's CGI over HTTP. Every read and write goes through one queued request
 * function, which sends the credentials, checks the status and pauses before the next request may
 * start. Reads then decode the body and insist on an object, while writes ignore the body and rely
 * on the status alone. The public methods only build a path and start one of these coroutines on
 * the shared state.
 */
#include "core/tools/provisioning/switch/kv735_switch_client.h"

#include "core/common/ipv4_text.h"
#include "core/common/keyed_turns.h"
#include "core/common/value_helpers.h"
#include "core/devices/fabric/cgi_data.h"
#include "core/devices/fabric/command_templates.h"
#include "core/devices/fabric/switch_blocks.h"
#include "core/services/http/http_service.h"
#include "core/tools/provisioning/switch/switch_login_exception.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace kelzo::provisioning {

// Shared by the client and its requests, so a request in flight keeps its host, headers and queue
// even if the client object is destroyed.
struct Kv735SwitchClient::State
{
    HttpService &http;
    QString host;
    HttpHeaders headers;
    KeyedTurns queue;
};

namespace {

using State = Kv735SwitchClient::State;

// One request in the client's queue; the pause after a success keeps the
// switch's CGI from being driven faster than it applies settings.
QCoro::Task<QString> queuedGet(std::shared_ptr<State> state, QString path)
{
    // A single key puts all requests in one line. The turn is held until this coroutine ends, so
    // the pause below also delays the next request; a failed request throws before the pause and
    // frees the turn at once.
    KeyedTurns::Turn turn = co_await state->queue.acquire(0);
    HttpOptions options = HttpService::createOptions({}, state->headers, Kv735SwitchClient::kTimeout_ms,
                                                     Kv735SwitchClient::kTimeout_ms);
    options.connectTimeout_ms = Kv735SwitchClient::kTimeout_ms;
    // A redirect is not followed and so fails the 2xx check below: a 302 becomes an error instead
    // of a request to another location.
    options.followRedirects = false;
    const HttpResponse response = co_await state->http.get(QStringLiteral("http://") + state->host + path, options);
    // Tested before the general status check, so that refused credentials can be told apart from
    // other failures.
    if (response.statusCode == 401 || response.statusCode == 403)
        throw SwitchLoginException(response.statusCode);
    if (response.statusCode < 200 || response.statusCode > 299)
        throw KelzoException(QStringLiteral("Switch answered HTTP %1 for %2").arg(response.statusCode).arg(path));
    const QString body = response.text();
    // Precise: a coarse timer may end the pause up to 5 % early.
    QTimer pause;
    pause.setTimerType(Qt::PreciseTimer);
    pause.setSingleShot(true);
    pause.start(Kv735SwitchClient::kRequestSpacing);
    co_await pause;
    co_return body;
}

QCoro::Task<Json> readObject(std::shared_ptr<State> state, QString path)
{
    const QString body = co_await queuedGet(state, path);
    const Json decoded = fabric::decodeCgiData(body);
    if (!decoded.is_object())
        throw KelzoException(QStringLiteral("Unexpected CGI response for %1: %2").arg(path, body));
    co_return decoded;
}

QCoro::Task<> write(std::shared_ptr<State> state, QString path)
{
    co_await queuedGet(state, path);
}

} // namespace

// The address is checked before the credentials are encoded. User name and password are joined by
// a colon as UTF-8 and sent as Basic authorization with each request.
Kv735SwitchClient::Kv735SwitchClient(HttpService &http, const QString &host, QString username, QString password)
{
    const QString address = host.trimmed();
    if (!isDeviceIpv4(address))
        throw KelzoException(QStringLiteral("Switch IP must be an IPv4 address"));
    HttpHeaders headers;
    if (!username.isEmpty())
        headers.append({QByteArray("Authorization"), "Basic " + (username + QLatin1Char(':') + password).toUtf8().toBase64()});
    m_state = std::shared_ptr<State>(new State{http, address, std::move(headers), {}});
}

const QString &Kv735SwitchClient::host() const
{
    return m_state->host;
}

QCoro::Task<Json> Kv735SwitchClient::getPorts()
{
    return readObject(m_state, fabric::kPortsPath);
}

QCoro::Task<Json> Kv735SwitchClient::getVlans()
{
    return readObject(m_state, fabric::kVlanPath);
}

QCoro::Task<Json> Kv735SwitchClient::getPoe()
{
    return readObject(m_state, fabric::kPoePath);
}

QCoro::Task<> Kv735SwitchClient::setPortAccessPvid(int port, int pvid)
{
    return write(m_state, fabric::commandPath(QStringLiteral("setInput"), {QString::number(port), QString::number(pvid)}));
}

// VLAN 103 without an alias is sent as "vlan103".
QCoro::Task<> Kv735SwitchClient::ensureVlan(int vlan, QString alias)
{
    if (alias.isEmpty())
        alias = QStringLiteral("vlan") + QString::number(vlan);
    return write(m_state, fabric::commandPath(QStringLiteral("setVlan"), {QString::number(vlan), alias, QStringLiteral("true")}));
}

QCoro::Task<> Kv735SwitchClient::saveToBoot()
{
    return write(m_state, fabric::commandPath(QStringLiteral("save"), {}));
}

// Takes its place in the queue like any other request, so the answer can wait behind earlier ones.
// Only a KelzoException becomes false; other exceptions reach the caller.
QCoro::Task<bool> Kv735SwitchClient::pingReachable()
{
    try {
        co_await readObject(m_state, fabric::kPortsPath);
        co_return true;
    } catch (const KelzoException &) {
        co_return false;
    }
}

// The three list helpers send nothing: they pick the records out of an object already read by the
// matching getter.
QList<Json> Kv735SwitchClient::portsList(const Json &object)
{
    return fabric::cgiRecords(object, "ports");
}

QList<Json> Kv735SwitchClient::vlansList(const Json &object)
{
    return fabric::cgiRecords(object, "vlans");
}

QList<Json> Kv735SwitchClient::poeList(const Json &object)
{
    return fabric::cgiRecords(object, "poe");
}

} // namespace kelzo::provisioning
