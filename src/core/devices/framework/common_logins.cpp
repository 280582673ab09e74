/*
 * Posts one login to the matrix and turns the outcome into a LoginVerdict. The user name and
 * password, coded first if the options ask for it, go into both the body and the session cookie.
 * The verdict starts as a refusal, which a status in a 200 reply or an HttpError then replaces.
 */
#include "core/devices/framework/common_logins.h"

#include "core/common/value_helpers.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_transport.h"
#include "core/services/http/http_service.h"

#include <QDateTime>
#include <QDebug>

namespace kelzo {

// Joins the values as given; after a login with base64Encrypt, the coded values must be passed to
// get the cookie that login sent.
QString sxLoginCookie(const QString &userName, const QString &password)
{
    return QStringLiteral("sx_login_name=") + userName + QStringLiteral("; sx_login_pwd=") + password;
}

QCoro::Task<LoginVerdict> loginSx(DeviceTransport &transport, DeviceItem record, QString expectedStatus, LoginSxOptions options)
{
    const QString ip = record.ipaddr.isSet() ? record.ipaddr.get() : QString();
    qInfo().noquote() << QStringLiteral("loginSx(%1, %2)").arg(record.kvId.isSet() ? record.kvId.get() : QString(), ip);
    // The current time in milliseconds follows login.set, so the path changes with the time of the
    // login.
    const QString url = DeviceEndpoint::of(ip).url(QStringLiteral("/login.set") + QString::number(QDateTime::currentMSecsSinceEpoch()));
    QString user = record.username.value_or(QString());
    QString password = record.password.value_or(QString());
    // Coding comes before the body and the cookie are built, so both carry the same form.
    if (options.base64Encrypt) {
        user = base64UrlEncode(user);
        password = base64UrlEncode(password);
    }
    const QByteArray body = (QStringLiteral("#login id=") + user + QStringLiteral(" psd=") + password).toUtf8();
    qInfo().noquote() << QStringLiteral("POST ") + url;

    const QString formType = QStringLiteral("application/x-www-form-urlencoded");
    // The body is already UTF-8 here, so its size is the count of bytes that Content-Length needs,
    // not of characters.
    const HttpHeaders headers = {{"Content-Type", formType.toLatin1()},
                                 {"Cookie", sxLoginCookie(user, password).toUtf8()},
                                 {"Content-Length", QByteArray::number(body.size())}};
    // This verdict stands when the reply is not a 200 or carries no status.
    LoginVerdict verdict = declinedLogin(false);
    try {
        HttpOptions requestOptions = HttpService::createOptions(formType, headers);
        requestOptions.totalTimeout_ms = options.total_ms;
        const HttpResponse response = co_await transport.post(url, body, requestOptions);
        // Only a reply that carries the login's status is the matrix's answer.
        const auto pairs = response.statusCode == 200 ? extractKeyValuePairs(response.text()) : QMap<QString, QString>();
        if (response.statusCode == 200)
            qInfo().noquote() << QStringLiteral("loginSx: reply status ") + pairs.value(QStringLiteral("status"));
        else
            qInfo().noquote() << QStringLiteral("loginSx: HTTP status %1").arg(response.statusCode);
        if (pairs.contains(QStringLiteral("status"))) {
            const QString status = pairs.value(QStringLiteral("status"));
            // The matrix's own answer with neither status: a unit that is
            // still starting takes no login yet.
            verdict = {ConnResult::failed, LoginProblem::busy};
            // The later test wins. With expectedStatus "1" and the default options, "0" is a
            // refused name or password, "1" a success, and "7" leaves the verdict at busy.
            if (status == options.statusNameOrPassError)
                verdict = declinedLogin(true);
            if (status == expectedStatus)
                verdict = {ConnResult::success, LoginProblem::none};
        }
    } catch (const HttpError &error) {
        qInfo().noquote() << QStringLiteral("Error: ") + error.message();
        verdict = {ConnResult::failed, loginProblemOf(error), httpStatusOf(error), peerFailureOf(error)};
    }
    qInfo().noquote() << connResultName(verdict.result);
    co_return verdict;
}

} // namespace kelzo
