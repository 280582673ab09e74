#include "core/devices/framework/device_endpoint.h"
#include "core/devices/kv719/device.h"

#include "core/common/rsa_encrypt.h"
#include "core/common/value_helpers.h"
#include "core/devices/kv719/device_log.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/switch_cgi.h"
#include "core/devices/kv719/switch_http.h"
#include "platform/kelzo_exception.h"

#include <QPointer>
#include <QCoro/QCoroTimer>
#include <chrono>

namespace kelzo::kv719 {

namespace {

QString url(const QString &ip, const QString &path)
{
    return DeviceEndpoint::of(ip).url(path);
}

bool isListedAddress(const QString &ip)
{
    return !ip.isEmpty() && ip != kDemoAddress;
}

// The proving request: status 200 without "notAuth" means logged in.
QCoro::Task<ConnResult> proveLogin(HttpService &http, QString ip, LoginProblem &problem)
{
    CgiReply reply;
    try {
        reply = co_await cgiGet(http, url(ip, kVlanPath));
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("login check error at ") + ip + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        problem = loginProblemOf(error);
        co_return ConnResult::exception;
    }
    if (reply.status != 200) {
        problem = LoginProblem::refused;
        co_return ConnResult::failed;
    }
    try {
        const Json decoded = jsonDecode(QString::fromUtf8(reply.body));
        if (memberText(decoded, "reason") == QLatin1String("notAuth")) {
            problem = LoginProblem::wrongPassword;
            co_return ConnResult::nameOrPassError;
        }
    } catch (const std::exception &) {
        // A body that is no JSON still proves the session.
    }
    co_return ConnResult::success;
}

} // namespace

void Device::setStatusInfo(const Json &reply)
{
    const Json decoded = jsonDecode(reply);
    const Json &value = at(decoded, {"data", "modulus"});
    // Without a key the next encryption step fails, so the password is never
    // sent in the clear.
    modulus = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QStringLiteral("-");
}

void Device::setToken0(const QString &username, const QString &password)
{
    if (modulus.isEmpty())
        throw KelzoException(QStringLiteral("The switch offered no encryption key; the password is not sent"));
    token0 = loginBody(username, RSAEncrypt(password, modulus, exponent).encrypt());
}

QCoro::Task<int> Device::_getModulusForSwitch(QString ip)
{
    QPointer<Device> self(this);
    HttpService &http = this->http();
    try {
        co_await cgiGet(http, url(ip, kLogoutPath));
    } catch (const std::exception &) {
        // An old session that cannot be ended does not stop a new login.
    }
    CgiReply reply;
    try {
        reply = co_await cgiGet(http, url(ip, kLoginInfoPath));
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("getModulus error at ") + ip + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        if (self)
            m_loginProblem = loginProblemOf(error);
        co_return -1;
    }
    if (!self)
        co_return -1;
    if (reply.status != 200) {
        m_loginProblem = LoginProblem::refused;
        co_return 0;
    }
    try {
        setStatusInfo(jsonDecode(QString::fromUtf8(reply.body)));
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("getModulus reply error: ") + QString::fromUtf8(error.what()));
        modulus = QStringLiteral("-");
    }
    m_switchModulus.insert(ip, modulus);
    co_return 1;
}

QCoro::Task<int> Device::_sendToken0ToSwitch(QString ip)
{
    QPointer<Device> self(this);
    try {
        const CgiReply reply = co_await cgiPost(http(), url(ip, kLoginPath), token0.toUtf8());
        if (reply.status == 200)
            co_return 1;
        if (self)
            m_loginProblem = LoginProblem::refused;
        co_return 0;
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("sendToken0 error at ") + ip + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        if (self)
            m_loginProblem = loginProblemOf(error);
        co_return -1;
    }
}

QCoro::Task<int> Device::getModulus(const DeviceItem &record)
{
    return _getModulusForSwitch(record.ipaddr.get());
}

QCoro::Task<int> Device::sendToken0(const DeviceItem &record)
{
    return _sendToken0ToSwitch(record.ipaddr.get());
}

QCoro::Task<ConnResult> Device::_loginToSwitch(QString ip, QString username, QString password)
{
    QPointer<Device> self(this);
    m_loginProblem = LoginProblem::none;
    if (co_await _getModulusForSwitch(ip) != 1 || !self)
        co_return ConnResult::failed;
    if (!sealPassword(username, password))
        co_return ConnResult::failed;
    if (co_await _sendToken0ToSwitch(ip) != 1 || !self)
        co_return ConnResult::failed;
    co_return co_await proveLogin(http(), ip, m_loginProblem);
}

bool Device::sealPassword(const QString &username, const QString &password)
{
    // Without the switch's key the password is never sent, not even in the clear.
    if (modulus.isEmpty() || modulus == QLatin1String("-")) {
        m_loginProblem = LoginProblem::noEncryptionKey;
        return false;
    }
    try {
        setToken0(username, password);
        return true;
    } catch (const std::exception &error) {
        kvLog(QStringLiteral("The switch's key cannot seal the password: ") + QString::fromUtf8(error.what()));
        m_loginProblem = LoginProblem::noEncryptionKey;
        return false;
    }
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
        const QString ip = memberText(entry, "ipaddr");
        if (!isListedAddress(ip))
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
                firstFailure = loginProblemMessage(m_loginProblem, ip);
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
    m_loginProblem = LoginProblem::none;
    const ConnResult result = co_await loginAtRecordAddress(record, user, password);
    if (self && result != ConnResult::success)
        loginFailure = loginProblemMessage(m_loginProblem, ip);
    co_return result;
}

QCoro::Task<ConnResult> Device::loginAtRecordAddress(DeviceItem record, QString user, QString password)
{
    QPointer<Device> self(this);
    HttpService &http = this->http();
    const int keyed = co_await getModulus(record);
    if (!self || keyed != 1 || !sealPassword(user, password))
        co_return ConnResult::failed;
    const int sent = co_await sendToken0(record);
    if (!self || sent != 1)
        co_return ConnResult::failed;
    co_await QCoro::sleepFor(std::chrono::milliseconds(500));
    if (!self)
        co_return ConnResult::failed;
    co_return co_await proveLogin(http, record.ipaddr.get(), m_loginProblem);
}

QCoro::Task<int> Device::logout()
{
    if (isDemo())
        co_return 1;
    QPointer<Device> self(this);
    HttpService &http = this->http();
    int result = 1;
    const Json list = switches();
    for (const Json &entry : list) {
        const QString id = QString::number(memberInt(entry, "switchId"));
        const QString ip = memberText(entry, "ipaddr");
        if (!isListedAddress(ip)) {
            kvLog(QStringLiteral("Skipping logout for switch ") + id + QStringLiteral(" (demo mode or invalid IP)"));
            continue;
        }
        kvLog(QStringLiteral("Logging out from switch ") + id + QStringLiteral(" at ") + ip);
        try {
            const CgiReply reply = co_await cgiGet(http, url(ip, kLogoutPath));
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
