#pragma once

// The switches' web login, done the way a browser does it: a login form, then
// a cookie that carries the user name and password on every request. The
// switch keeps no session of its own, so a request is good as long as the
// cookie's credentials are.
#include "core/common/conn_result.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo {
class DeviceObject;
}

namespace kelzo::kv652 {

// Where one switch answers and the login it takes.
struct SwitchAccess
{
    QString address;
    QString username;
    QString password;
    // The login's whole time, from the wait for a connection to the switch
    // to the last byte of its reply; the other exchanges end when the switch
    // stops answering.
    int loginTotal_ms = 10000;
};

// What a page or form request gave: 500 with "error" when it failed.
struct WebReply
{
    int statusCode = 500;
    QString data = QStringLiteral("error");
    bool ok() const { return statusCode == 200; }
};

// Why requests cannot go to this switch (an address the device's transport
// cannot reach, credentials a cookie cannot carry); empty when they can.
QString accessProblem(const DeviceObject &device, const SwitchAccess &access);

// "userName=...; password=..." with both values percent-encoded.
QByteArray loginCookie(const SwitchAccess &access);

// Each exchange goes through the transport of `device`; one whose device is
// gone before its next step ends as failed.

// Posts the login form. 200 is success, 401 and 403 a refused login, any
// other answer or a failure to reach the switch failed (and `why` says so).
QCoro::Task<ConnResult> webLogin(DeviceObject &device, SwitchAccess access, QString *why = nullptr);

// One GET or POST of `path` with the browser's headers and the login cookie,
// without logging in first. A POST body goes as it is.
QCoro::Task<WebReply> webRequest(DeviceObject &device, SwitchAccess access, QByteArray method, QString path,
                                 QString body = {});

// Logs in, then sends the request; a refused login ends it with 500 "error".
QCoro::Task<WebReply> authenticatedRequest(DeviceObject &device, SwitchAccess access, QByteArray method, QString path,
                                           QString body = {});

// The VLAN-create form of the switch's "clientcookie" pages: logs in, then
// posts `body` as a form with the page's cookie, which carries the login and
// the form's values (`formCookie`, appended after the login).
QCoro::Task<WebReply> vlanCreateRequest(DeviceObject &device, SwitchAccess access, QString body, QByteArray formCookie);

// Ends the browser session at `address`: the switch answers 401 once the
// cookie is gone. Tried up to three times when the switch cannot be reached.
QCoro::Task<ConnResult> webLogout(DeviceObject &device, QString address);

} // namespace kelzo::kv652
