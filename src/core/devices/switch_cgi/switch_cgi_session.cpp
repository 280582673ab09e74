#include "core/devices/switch_cgi/switch_cgi_session.h"

#include "core/common/detach.h"
#include "core/common/json.h"
#include "core/common/rsa_encrypt.h"
#include "core/common/value_helpers.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_transport.h"
#include "core/services/http/http_cancel_token.h"
#include "core/services/http/http_client.h"
#include "core/services/http/http_service.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <memory>
#include <vector>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

namespace kelzo {

namespace {

void cgiLog(const QString &line)
{
    qInfo().noquote() << line;
}

QString why(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

bool isHex(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
    return hex.match(text).hasMatch();
}

// A switch's own pages may carry trailing commas; anything else that does
// not decode throws.
Json decodeLeniently(const QByteArray &body)
{
    return jsonDecode(QString::fromUtf8(body));
}

SwitchCgiSession::LoginResult failedLogin(ConnResult result, LoginProblem problem, const QString &at,
                                          const QString &message = QString())
{
    return {result, problem, message.isEmpty() ? loginProblemMessage(problem, at) : message};
}

QString checkTheAddress()
{
    return QStringLiteral(" Check that the address belongs to this kind of device and that nothing else (a proxy or "
                          "another web server) answers there.");
}

} // namespace

bool SwitchCgiSession::Reply::notAuth() const
{
    static const QRegularExpression reason(QStringLiteral("\"reason\"\\s*:\\s*\"notAuth\""));
    return status == 200 && reason.match(QString::fromUtf8(body)).hasMatch();
}

SwitchCgiSession::SwitchCgiSession(HttpService &http, Paths paths, QObject *parent)
    : QObject(parent), m_ownTransport(std::make_unique<DeviceTransport>(http)), m_transport(*m_ownTransport),
      m_paths(std::move(paths))
{
}

SwitchCgiSession::SwitchCgiSession(DeviceTransport &transport, Paths paths, QObject *parent)
    : QObject(parent), m_transport(transport), m_paths(std::move(paths))
{
}

SwitchCgiSession::~SwitchCgiSession() = default;

QString SwitchCgiSession::url(const QString &path) const
{
    return DeviceEndpoint::of(m_address).url(path);
}

QCoro::Task<SwitchCgiSession::Reply> SwitchCgiSession::get(QString path, int totalMs, QPointer<HttpCancelToken> cancel)
{
    HttpOptions options;
    options.totalTimeout_ms = totalMs;
    options.cancelToken = cancel;
    const HttpResponse response = co_await m_transport.get(url(path), options);
    co_return Reply{response.statusCode, response.body};
}

namespace {

// One reading's pages and what its requests share: the next page to ask for,
// the replies, and the first failure, which ends the others.
struct Reading
{
    QStringList paths;
    int totalMs = SwitchCgiSession::kRequestMs;
    qsizetype next = 0;
    QList<SwitchCgiSession::Reply> replies;
    HttpCancelToken cancel;
    std::exception_ptr first;
};

// Asks for one page after another until none is left or a request failed.
QCoro::Task<void> readPages(QPointer<SwitchCgiSession> session, std::shared_ptr<Reading> reading)
{
    while (session && !reading->first && reading->next < reading->paths.size()) {
        const qsizetype page = reading->next++;
        try {
            reading->replies[page] = co_await session->get(reading->paths.at(page), reading->totalMs, &reading->cancel);
        } catch (...) {
            if (!reading->first) {
                reading->first = std::current_exception();
                reading->cancel.cancel();
            }
            co_return;
        }
    }
}

} // namespace

QCoro::Task<QList<SwitchCgiSession::Reply>> SwitchCgiSession::getAll(QStringList paths, int totalMs)
{
    QPointer<SwitchCgiSession> self(this);
    auto reading = std::make_shared<Reading>();
    reading->paths = std::move(paths);
    reading->totalMs = totalMs;
    reading->replies.resize(reading->paths.size());
    // As many on the wire as the host has connections, so none waits for one
    // with its time running and a failure leaves nothing queued behind it.
    std::vector<QCoro::Task<void>> readers;
    const qsizetype lanes = std::min<qsizetype>(reading->paths.size(), HttpClient::kConnectionsPerHost);
    for (qsizetype lane = 0; lane < lanes; ++lane)
        readers.push_back(readPages(self, reading));
    for (auto &reader : readers)
        co_await std::move(reader);
    if (reading->first)
        std::rethrow_exception(reading->first);
    if (!self || reading->next < reading->paths.size())
        throw HttpError(HttpErrorKind::cancel, QStringLiteral("The switch's session was closed"), "GET", QUrl());
    co_return reading->replies;
}

QCoro::Task<SwitchCgiSession::Reply> SwitchCgiSession::post(QString path, QByteArray body, int totalMs,
                                                              bool withLength)
{
    HttpOptions options;
    options.contentType = QStringLiteral("application/x-www-form-urlencoded");
    options.totalTimeout_ms = totalMs;
    if (withLength)
        options.headers.append({QByteArray("Content-Length"), QByteArray::number(body.size())});
    const HttpResponse response = co_await m_transport.post(url(path), body, options);
    co_return Reply{response.statusCode, response.body};
}

std::optional<QString> SwitchCgiSession::seal(const QString &password) const
{
    if (!isHex(m_modulus))
        return std::nullopt;
    try {
        return RSAEncrypt(password, m_modulus, QStringLiteral("10001")).encrypt();
    } catch (const std::exception &error) {
        cgiLog(QStringLiteral("Sealing a password with the switch's key failed - ") + why(error));
        return std::nullopt;
    }
}

QCoro::Task<SwitchCgiSession::LoginResult> SwitchCgiSession::login(QString user, QString password,
                                                                    std::chrono::milliseconds settle)
{
    QPointer<SwitchCgiSession> self(this);
    const QString at = m_address;
    const QString device = QStringLiteral("The device at ") + at;
    try {
        co_await get(m_paths.logout);
    } catch (const std::exception &) {
        // An old session that cannot be ended does not stop a new one.
    }
    if (!self)
        co_return LoginResult{};

    Reply page;
    try {
        page = co_await get(m_paths.loginPage);
    } catch (const std::exception &error) {
        cgiLog(QStringLiteral("login page of ") + at + QStringLiteral(" not read: ") + why(error));
        if (!self)
            co_return LoginResult{};
        co_return failedLogin(ConnResult::failed, loginProblemOf(error), at, loginProblemMessage(error, at));
    }
    if (!self)
        co_return LoginResult{};
    if (page.status != 200)
        co_return failedLogin(ConnResult::failed, LoginProblem::refused, at,
                              device + QStringLiteral(" answered the request for its login page with status %1.")
                                           .arg(page.status)
                                  + checkTheAddress());
    m_modulus.clear();
    try {
        const Json decoded = decodeLeniently(page.body);
        const Json data = decoded.is_object() ? decoded.value("data", Json()) : Json();
        if (!data.is_object()) {
            cgiLog(QStringLiteral("login page of ") + at + QStringLiteral(" holds no login data: ") + describeBody(page.body));
            co_return failedLogin(ConnResult::failed, LoginProblem::refused, at,
                                  device + QStringLiteral(" sent a login page without its login data (")
                                      + describeBody(page.body) + QStringLiteral(").") + checkTheAddress());
        }
        if (data.contains("modulus") && data["modulus"].is_string())
            m_modulus = QString::fromStdString(data["modulus"].get<std::string>());
    } catch (const std::exception &error) {
        cgiLog(QStringLiteral("login page of ") + at + QStringLiteral(" is not JSON: ") + why(error));
        co_return failedLogin(ConnResult::failed, LoginProblem::refused, at,
                              device + QStringLiteral(" sent a login page that cannot be read (")
                                  + describeBody(page.body) + QStringLiteral(").") + checkTheAddress());
    }
    const std::optional<QString> sealed = seal(password);
    if (!sealed) {
        cgiLog(QStringLiteral("The switch at ") + at
            + QStringLiteral(" offered no usable encryption key; the password is not sent"));
        co_return failedLogin(ConnResult::failed, LoginProblem::noEncryptionKey, at);
    }

    const QByteArray form = formBody({{QStringLiteral("username"), user}, {QStringLiteral("password"), *sealed, true}});
    Reply auth;
    try {
        auth = co_await post(m_paths.loginAuth, form);
    } catch (const std::exception &error) {
        cgiLog(QStringLiteral("login post to ") + at + QStringLiteral(" failed: ") + why(error));
        if (!self)
            co_return LoginResult{};
        co_return failedLogin(ConnResult::failed, loginProblemOf(error), at, loginProblemMessage(error, at));
    }
    if (!self)
        co_return LoginResult{};
    if (auth.status != 200)
        co_return failedLogin(ConnResult::failed, LoginProblem::refused, at,
                              device + QStringLiteral(" answered the login with status %1.").arg(auth.status)
                                  + checkTheAddress());
    if (const auto pause = m_transport.pause(settle); pause.count() > 0) {
        co_await QCoro::sleepFor(pause);
        if (!self)
            co_return LoginResult{};
    }

    Reply check;
    try {
        check = co_await get(m_paths.sessionCheck);
    } catch (const std::exception &error) {
        cgiLog(QStringLiteral("login check at ") + at + QStringLiteral(" failed: ") + why(error));
        co_return failedLogin(ConnResult::exception, loginProblemOf(error), at, loginProblemMessage(error, at));
    }
    if (check.status != 200)
        co_return failedLogin(ConnResult::failed, LoginProblem::refused, at,
                              device + QStringLiteral(" answered the first read after the login with status %1.")
                                           .arg(check.status)
                                  + checkTheAddress());
    // Only the switch's own data proves the login; a page from something in
    // between does not.
    Json proof;
    try {
        proof = decodeLeniently(check.body);
    } catch (const std::exception &) {
    }
    if (!proof.is_object()) {
        cgiLog(QStringLiteral("login check at ") + at + QStringLiteral(" is not the switch's data: ") + describeBody(check.body));
        co_return failedLogin(ConnResult::exception, LoginProblem::refused, at,
                              device + QStringLiteral(" answered the first read after the login with ")
                                  + describeBody(check.body) + QStringLiteral(" instead of its data.") + checkTheAddress());
    }
    if (jsonText(proof, "reason") == QLatin1String("notAuth"))
        co_return failedLogin(ConnResult::nameOrPassError, LoginProblem::wrongPassword, at);
    co_return LoginResult{ConnResult::success, LoginProblem::none, QString()};
}

QCoro::Task<int> SwitchCgiSession::logout()
{
    try {
        const Reply reply = co_await get(m_paths.logout);
        co_return reply.status == 200 ? 1 : 0;
    } catch (const std::exception &error) {
        cgiLog(QStringLiteral("logout failed: ") + why(error));
        co_return -1;
    }
}

QString SwitchCgiSession::describeBody(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body).simplified();
    if (text.isEmpty())
        return QStringLiteral("an empty reply");
    if (text.startsWith(u'<'))
        return QStringLiteral("an HTML page");
    constexpr qsizetype kShown = 60;
    return QLatin1Char('"') + (text.size() > kShown ? text.left(kShown) + QStringLiteral("\u2026") : text) + QLatin1Char('"');
}

QCoro::Task<bool> SwitchCgiSession::postState(QString path, QByteArray body, int totalMs)
{
    const quint64 ticket = ++m_lastTicket;
    m_waitingState = {ticket, std::move(path), std::move(body), totalMs};
    m_stateWaiting = true;
    if (!m_stateSending)
        detach(drainStates(), QStringLiteral("Posting a state to the switch"));
    QPointer<SwitchCgiSession> self(this);
    while (self && m_doneThrough < ticket)
        co_await qCoro(this, &SwitchCgiSession::statePosted);
    co_return self && stateResult(ticket);
}

QCoro::Task<void> SwitchCgiSession::drainStates()
{
    constexpr int kKeptResults = 64;
    QPointer<SwitchCgiSession> self(this);
    m_stateSending = true;
    while (m_stateWaiting) {
        const StatePost job = m_waitingState;
        m_stateWaiting = false;
        bool taken = false;
        try {
            taken = (co_await post(job.path, job.body, job.totalMs)).status == 200;
        } catch (const std::exception &error) {
            // The session may have gone while the post was out.
            if (self)
                cgiLog(QStringLiteral("state post to ") + m_address + QStringLiteral(" failed: ") + why(error));
        }
        if (!self)
            co_return;
        m_stateResults.insert(job.ticket, taken);
        while (m_stateResults.size() > kKeptResults)
            m_stateResults.erase(m_stateResults.begin());
        m_doneThrough = job.ticket;
        // A waiter woken below may post again: with nothing left this drain
        // ends and the new post starts its own; with a post waiting, the new
        // one just replaces it.
        const bool more = m_stateWaiting;
        if (!more)
            m_stateSending = false;
        Q_EMIT statePosted(job.ticket);
        if (!self || !more)
            co_return;
    }
    m_stateSending = false;
}

bool SwitchCgiSession::stateResult(quint64 ticket) const
{
    // The first post at or after the ticket carried its state.
    const auto it = m_stateResults.lowerBound(ticket);
    return it != m_stateResults.end() && it.value();
}

QString SwitchCgiSession::formValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QByteArray SwitchCgiSession::formBody(const QList<Field> &fields)
{
    QString body = QStringLiteral("_ds=1");
    for (const Field &field : fields)
        body += QLatin1Char('&') + field.name + QLatin1Char('=') + (field.sealed ? field.value : formValue(field.value));
    return (body + QStringLiteral("&_de=1")).toUtf8();
}

} // namespace kelzo
