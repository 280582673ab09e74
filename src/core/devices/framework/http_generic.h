#pragma once

// Small request helpers of the HTTP-driven device families, all through the
// HTTP client they are given. None raises: failures answer false. The demo address
// "999.999.999.999" always agrees without any request.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace kelzo {

class HttpService;

// GET of a whole URL; true for status 200.
QCoro::Task<bool> getGeneric(HttpService &http, QString ip, QString url);

// Form POST of a device command to "http://<ip>/<path>"; true for status 200.
QCoro::Task<bool> postGeneric(HttpService &http, QString data, QString ip, QString path);

// Form POST with the session cookie (none when empty); up to `attempts`
// tries, a non-2xx reply retried at once, a failed request after a pause of
// 1000 / attempts ms. True for the first 2xx status.
QCoro::Task<bool> postWithCookie(HttpService &http, QString cookie, std::optional<QString> ip, QString path, QString data,
                                 int attempts = 1);

} // namespace kelzo
