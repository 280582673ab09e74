#include "core/devices/kv719/device.h"

#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/route_lists.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/devices/switch_cgi/switch_cgi_session.h"

#include <QPointer>

namespace kelzo::kv719 {

namespace {

constexpr std::chrono::milliseconds kFirstLoginSettle{500};

} // namespace

QString Device::failureText(const QString &ip) const
{
    return m_loginMessage.isEmpty() ? loginProblemMessage(m_loginProblem, ip) : m_loginMessage;
}

QCoro::Task<ConnResult> Device::_loginToSwitch(QString ip, QString username, QString password,
                                              std::chrono::milliseconds settle)
{
    QPointer<Device> self(this);
    SwitchCgiSession *session = sessionFor(ip);
    const SwitchCgiSession::LoginResult result = co_await session->login(username, password, settle);
    if (!self)
        co_return ConnResult::failed;
    m_loginProblem = result.problem;
    m_loginMessage = result.message;
    modulus = session->modulus();
    co_return result.result;
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    loginFailure.clear();
    // A new session: the next change reads the switches first.
    forgetAnswer();
    const QString user = record.username.value_or(QString());
    const QString password = record.password.value_or(QString());
    if (user.isEmpty() || password.isEmpty()) {
        loginFailure = loginProblemMessage(LoginProblem::noCredentials);
        co_return ConnResult::nameOrPassError;
    }

    bool tried = false;
    bool anySuccess = false;
    QString firstFailure;
    const Json list = switches();
    for (const Json &entry : list) {
        const QString ip = json::memberText(entry, "ipaddr");
        if (!listed(ip))
            continue;
        tried = true;
        kvLog(QStringLiteral("Attempting login to switch at ") + ip);
        const ConnResult result = co_await _loginToSwitch(ip, user, password);
        if (!self)
            co_return ConnResult::failed;
        if (result == ConnResult::success) {
            anySuccess = true;
            kvLog(QStringLiteral("Successfully logged into switch at ") + ip);
        } else {
            kvLog(QStringLiteral("Failed to login to switch at ") + ip + QStringLiteral(": ") + connResultName(result));
            if (firstFailure.isEmpty())
                firstFailure = failureText(ip);
        }
    }
    if (tried) {
        if (!anySuccess)
            loginFailure = firstFailure;
        co_return anySuccess ? ConnResult::success : ConnResult::failed;
    }

    const QString ip = record.ipaddr.get();
    if (ip.trimmed().isEmpty()) {
        loginFailure = loginProblemMessage(LoginProblem::noAddress);
        co_return ConnResult::ipError;
    }
    // A record without a list of switches logs in at its own address; a
    // switch opened for the first time needs a moment for its new session.
    m_loginProblem = LoginProblem::none;
    m_loginMessage.clear();
    const ConnResult result = co_await _loginToSwitch(ip, user, password, kFirstLoginSettle);
    if (self && result != ConnResult::success)
        loginFailure = failureText(ip);
    co_return result;
}

QCoro::Task<int> Device::logout()
{
    QPointer<Device> self(this);
    int result = 1;
    const Json list = switches();
    for (const Json &entry : list) {
        const QString id = QString::number(json::memberInt(entry, "switchId"));
        const QString ip = json::memberText(entry, "ipaddr");
        if (!listed(ip)) {
            kvLog(QStringLiteral("Skipping logout for switch ") + id + QStringLiteral(" (demo mode or invalid IP)"));
            continue;
        }
        kvLog(QStringLiteral("Logging out from switch ") + id + QStringLiteral(" at ") + ip);
        try {
            const SwitchCgiSession::Reply reply = co_await sessionFor(ip)->get(kLogoutPath);
            if (reply.status == 200) {
                kvLog(QStringLiteral("Successfully logged out from switch ") + id);
            } else {
                kvLog(QStringLiteral("Failed to logout from switch %1 (status: %2)").arg(id).arg(reply.status));
                result = 0;
            }
        } catch (const std::exception &error) {
            kvLog(QStringLiteral("Error logging out from switch ") + id + QStringLiteral(": ")
                  + QString::fromUtf8(error.what()));
            result = -1;
        }
        if (!self)
            co_return result;
    }
    kvLog(QStringLiteral("Logout process completed for all switches"));
    co_return result;
}

} // namespace kelzo::kv719
