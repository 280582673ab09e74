#include "core/devices/sxmatrix/matrix_login.h"

#include "core/common/common_logins.h"
#include "core/devices/framework/login_problem.h"

#include <algorithm>

namespace kelzo::sxmatrix {

QCoro::Task<SxMatrixLogin> loginSxMatrix(QPointer<QObject> owner, DeviceTransport &transport, const SxDialect &dialect,
                                         DeviceItem record, QString address)
{
    SxMatrixLogin login;
    const std::optional<QString> cookie =
        sessionCookie(dialect, record.username.value_or(QString()), record.password.value_or(QString()));
    if (!cookie) {
        login.result = ConnResult::nameOrPassError;
        login.failure = QStringLiteral("The user name or password contains a line break, which cannot be sent. "
                                       "Edit the device and enter them again.");
        co_return login;
    }
    LoginSxOptions options;
    options.base64Encrypt = true;
    // A unit that is still starting answers some logins with neither status.
    for (int attempt = 0; attempt < std::max(1, dialect.loginAttempts); ++attempt) {
        const ConnResult result = co_await loginSx(transport, record, QStringLiteral("1"), options);
        login.result = result;
        if (!owner)
            co_return SxMatrixLogin{};
        if (result == ConnResult::success || result == ConnResult::nameOrPassError)
            break;
    }
    if (login.result == ConnResult::success)
        login.cookie = *cookie;
    else
        login.failure = loginProblemMessage(
            login.result == ConnResult::nameOrPassError ? LoginProblem::wrongPassword : LoginProblem::unreachable, address);
    co_return login;
}

} // namespace kelzo::sxmatrix
