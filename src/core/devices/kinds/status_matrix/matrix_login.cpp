#include "core/devices/kinds/status_matrix/matrix_login.h"

#include "core/devices/framework/common_logins.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"

#include <algorithm>

namespace kelzo::sxmatrix {

namespace {

QCoro::Task<SxMatrixLogin> loginWith(QPointer<QObject> owner, DeviceTransport &transport, std::optional<QString> cookie,
                                     SxLoginRule rule, DeviceItem record, QString address)
{
    SxMatrixLogin login;
    if (!cookie) {
        login.result = ConnResult::nameOrPassError;
        login.failure = QStringLiteral("The user name or password contains a line break, which cannot be sent. "
                                       "Edit the device and enter them again.");
        co_return login;
    }
    LoginSxOptions options;
    options.base64Encrypt = true;
    options.statusNameOrPassError = rule.wrongCredentials;
    // A unit that is still starting answers some logins with neither status.
    LoginVerdict verdict;
    for (int attempt = 0; attempt < std::max(1, rule.attempts); ++attempt) {
        verdict = co_await loginSx(transport, record, rule.success, options);
        login.result = verdict.result;
        if (!owner)
            co_return SxMatrixLogin{};
        if (verdict.result == ConnResult::success || verdict.result == ConnResult::nameOrPassError)
            break;
    }
    if (login.result == ConnResult::success)
        login.cookie = *cookie;
    else
        login.failure = loginProblemMessage(verdict, address);
    co_return login;
}

} // namespace

QCoro::Task<SxMatrixLogin> loginSxMatrix(QPointer<QObject> owner, DeviceTransport &transport, const SxDialect &dialect,
                                         DeviceItem record, QString address)
{
    const std::optional<QString> cookie =
        sessionCookie(dialect, record.username.value_or(QString()), record.password.value_or(QString()));
    SxLoginRule rule;
    rule.attempts = dialect.loginAttempts;
    co_return co_await loginWith(std::move(owner), transport, cookie, rule, std::move(record), std::move(address));
}

QCoro::Task<SxMatrixLogin> loginSxDevice(DeviceObject &device, const SxDialect &dialect, DeviceItem record)
{
    QPointer<DeviceObject> self(&device);
    device.loginFailure.clear();
    if (const QString why = addressProblem(device); !why.isEmpty()) {
        device.loginFailure = why;
        SxMatrixLogin refused;
        refused.result = ConnResult::ipError;
        refused.failure = why;
        co_return refused;
    }
    const QString address = recordAddress(record);
    SxMatrixLogin login = co_await loginSxMatrix(&device, device.transport(), dialect, std::move(record), address);
    if (!self)
        co_return SxMatrixLogin{};
    login.asked = true;
    device.loginFailure = login.failure;
    co_return login;
}

QCoro::Task<SxMatrixLogin> loginSxMatrix(QPointer<QObject> owner, DeviceTransport &transport, SxLoginRule rule,
                                         DeviceItem record, QString address)
{
    const std::optional<QString> cookie =
        sessionCookie(true, record.username.value_or(QString()), record.password.value_or(QString()));
    co_return co_await loginWith(std::move(owner), transport, cookie, std::move(rule), std::move(record), std::move(address));
}

} // namespace kelzo::sxmatrix
