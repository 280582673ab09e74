#pragma once

// The login of the matrix protocol that posts "#login" to login.set and keeps
// its session in the cookies sx_login_name and sx_login_pwd.
#include "core/common/conn_result.h"
#include "core/data/device_item.h"
#include "core/devices/framework/login_problem.h"

#include <QCoro/QCoroTask>

namespace kelzo {

class DeviceTransport;

struct LoginSxOptions {
    // Send the user name and the password base64-coded and percent-encoded.
    bool base64Encrypt = false;
    // The reply status that means a wrong user name or password.
    QString statusNameOrPassError = QStringLiteral("0");
    // The login's whole exchange, from the wait for a connection to the
    // reply's last byte: a unit that answers one byte at a time ends it too.
    int total_ms = 10000;
};

// Through the device's transport, so a demo's device answers it. Never
// raises: a failed request gives `failed` with what the failure says (no
// answer, a time-out, a busy device's status of 500 or above) and what the
// device did (refused, dropped, silent, too slow, ...); a reply
// without the login's status gives `failed` for a refused login, and one
// whose status is neither a unit that is still starting.
QCoro::Task<LoginVerdict> loginSx(DeviceTransport &transport, DeviceItem record, QString expectedStatus, LoginSxOptions options = {});

// The session cookie that the login sends and later commands carry.
QString sxLoginCookie(const QString &userName, const QString &password);

} // namespace kelzo
