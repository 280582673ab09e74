#include "core/devices/kv759/device.h"

#include "core/common/json_read.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/kv759/parser.h"

#include <QDebug>
#include <QPointer>
#include <QCoro/QCoroTimer>
#include <chrono>

namespace kelzo::kv759 {

namespace {

void sessionLog(const QString &line)
{
    qInfo().noquote() << line;
}

// Every login, a renewal too, waits this long first: the switches refuse a
// login that follows their last request at once.
constexpr std::chrono::milliseconds kLoginPause{1000};

} // namespace

QString Device::_normalizeSwitchIp(const Json &value)
{
    if (value.is_null())
        return QString();
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    return text.trimmed();
}

HttpHeaders Device::_getHeaders(const QString &address) const
{
    HttpHeaders headers{{"X-Requested-With", "XMLHttpRequest"}};
    const auto cookie = sessionCookies.constFind(address.trimmed());
    if (cookie != sessionCookies.constEnd())
        headers.append({"Cookie", cookie->toUtf8()});
    return headers;
}

QCoro::Task<HttpResponse> Device::post(QString address, QString path, QByteArray body, HttpOptions options)
{
    if (options.contentType.isEmpty())
        options.contentType = kFormType;
    if (options.headers.isEmpty())
        options.headers = _getHeaders(address);
    // A redirect is an answer: it names the login page or carries the session.
    options.followRedirects = false;
    co_return co_await transport().post(DeviceEndpoint::of(address).url(path), body, options);
}

QCoro::Task<HttpResponse> Device::get(QString address, QString path)
{
    HttpOptions options;
    options.headers = _getHeaders(address);
    options.followRedirects = false;
    co_return co_await transport().get(DeviceEndpoint::of(address).url(path), options);
}

QCoro::Task<ConnResult> Device::_loginToSwitch(QString address, QString user, QString password)
{
    QPointer<Device> self(this);
    address = address.trimmed();
    if (!sendsTo(address)) {
        sessionLog(QStringLiteral("Login failed for ") + address + QStringLiteral(": not an address to send credentials to"));
        co_return ConnResult::failed;
    }
    if (const auto pause = transport().pause(kLoginPause); pause.count() > 0) {
        co_await QCoro::sleepFor(pause);
        if (!self)
            co_return ConnResult::failed;
    }
    const QByteArray body = formEncode({{QStringLiteral("JUMP"), QStringLiteral("login.asp")},
                                        {QStringLiteral("userId"), QStringLiteral("Username")},
                                        {QStringLiteral("userName"), user},
                                        {QStringLiteral("passwordId"), QStringLiteral("Password")},
                                        {QStringLiteral("password"), password}});
    HttpOptions options;
    options.headers = {{"Upgrade-Insecure-Requests", "1"},
                       {"Referer", DeviceEndpoint::of(address).url(QStringLiteral("/login.asp")).toUtf8()}};
    try {
        const HttpResponse reply = co_await post(address, kLoginPath, body, options);
        if (!self)
            co_return ConnResult::failed;
        std::optional<QString> id;
        if (reply.statusCode == 302)
            id = sessionIdOf(reply.header("location").value_or(QByteArray()));
        if (!id) {
            sessionLog(QStringLiteral("Login failed for %1. Status: %2").arg(address).arg(reply.statusCode));
            // The switch shows its login page again (or sends the browser
            // back to it) for a user name or password it does not take; a
            // page without a login form on it is not the switch answering.
            const bool loginPageAgain
                = (reply.statusCode == 200 && isLoginPage(reply.text()))
                  || (reply.statusCode == 302
                      && reply.header("location").value_or(QByteArray()).toLower().contains("login"));
            m_passwordRefused = m_passwordRefused || loginPageAgain;
            if (loginFailure.isEmpty())
                loginFailure = loginPageAgain
                                   ? loginProblemMessage(LoginProblem::wrongPassword, address)
                                   : loginProblemMessage(LoginProblem::refused, address)
                                         + QStringLiteral(" It answered the login with status %1.").arg(reply.statusCode);
            co_return ConnResult::failed;
        }
        sessionCookies.insert(address, QStringLiteral("BROSWERLANG=en; SESSIONID=") + *id);
        sessionLog(QStringLiteral("Login success for ") + address);
        co_return ConnResult::success;
    } catch (const std::exception &error) {
        if (self && loginFailure.isEmpty())
            loginFailure = loginProblemMessage(error, address);
        sessionLog(QStringLiteral("Login exception for ") + address + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        co_return ConnResult::exception;
    }
}

QCoro::Task<bool> Device::_recoverAuthForSwitch(QString address)
{
    QPointer<Device> self(this);
    address = address.trimmed();
    sessionLog(QStringLiteral("Attempting to recover authentication for switch at ") + address);
    sessionCookies.remove(address);
    const ConnResult result
        = co_await _loginToSwitch(address, item.username.value_or(QString()), item.password.value_or(QString()));
    if (!self)
        co_return false;
    if (result == ConnResult::success) {
        sessionLog(QStringLiteral("Successfully recovered authentication for ") + address);
        co_return true;
    }
    sessionLog(QStringLiteral("Failed to recover authentication for ") + address + QStringLiteral(": ") + connResultName(result));
    co_return false;
}

QCoro::Task<int> Device::logoutSwitch(QString address, QString id)
{
    QPointer<Device> self(this);
    try {
        HttpOptions options;
        options.contentType = QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8");
        const HttpResponse reply = co_await post(address, kLogoutPath, "name=a", options);
        if (!self)
            co_return 1;
        if (reply.statusCode != 200) {
            sessionLog(QStringLiteral("Failed to logout from switch %1 (status: %2)").arg(id).arg(reply.statusCode));
            co_return 0;
        }
        sessionCookies.remove(address);
        sessionLog(QStringLiteral("Successfully logged out from switch ") + id);
        co_return 1;
    } catch (const std::exception &error) {
        if (self)
            sessionLog(QStringLiteral("Error logging out from switch ") + id + QStringLiteral(": ")
                       + QString::fromUtf8(error.what()));
        co_return -1;
    }
}

QCoro::Task<std::optional<HttpResponse>> Device::readAuthed(QString address, int switchId, QString what, bool isPost,
                                                            QString path, QByteArray body)
{
    QPointer<Device> self(this);
    HttpOptions options;
    options.contentType = QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8");
    HttpResponse reply;
    if (isPost)
        reply = co_await post(address, path, body, options);
    else
        reply = co_await get(address, path);
    if (!self)
        co_return std::nullopt;
    if (_checkAuth(reply))
        co_return reply;
    sessionLog(QStringLiteral("notAuth detected for switch %1 (%2)").arg(switchId).arg(what));
    const bool renewed = co_await _recoverAuthForSwitch(address);
    if (!self || !renewed)
        co_return std::nullopt;
    // Fresh headers: the renewal changed the cookie.
    options.headers.clear();
    if (isPost)
        reply = co_await post(address, path, body, options);
    else
        reply = co_await get(address, path);
    if (!self)
        co_return std::nullopt;
    if (_checkAuth(reply))
        co_return reply;
    sessionLog(QStringLiteral("Still not authenticated after re-login for switch %1").arg(switchId));
    co_return std::nullopt;
}

QCoro::Task<bool> Device::writeForm(QString address, QString path, QByteArray body, QString what)
{
    QPointer<Device> self(this);
    try {
        HttpResponse reply = co_await post(address, path, body);
        if (!self)
            co_return false;
        if (_isSessionExpiredResponse(reply)) {
            sessionLog(what + QStringLiteral(": the session of ") + address + QStringLiteral(" has lapsed; logging in again"));
            const bool renewed = co_await _recoverAuthForSwitch(address);
            if (!self || !renewed)
                co_return false;
            reply = co_await post(address, path, body);
            if (!self)
                co_return false;
            if (_isSessionExpiredResponse(reply)) {
                sessionLog(what + QStringLiteral(": still not authenticated after re-login at ") + address);
                co_return false;
            }
        }
        if (reply.statusCode == 200 || reply.statusCode == 302)
            co_return true;
        sessionLog(what + QStringLiteral(": Unexpected status code: %1").arg(reply.statusCode));
        co_return false;
    } catch (const std::exception &error) {
        sessionLog(what + QStringLiteral(" error: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
}

} // namespace kelzo::kv759
