/*
 * Sends small GET and form POST requests through the HttpService it is given and reduces each
 * outcome to a bool. Each helper logs its call, answers true for the demo address before a request
 * is made, then awaits the service and turns an HttpError into false. Strings are taken by value
 * because a suspended coroutine needs its own copies; the service is a reference and must live
 * until the task ends.
 */
#include "core/devices/framework/http_generic.h"

#include "core/data/device_item.h"
#include "core/services/http/http_service.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <chrono>

namespace kelzo {

namespace {

const QString kFormType = QStringLiteral("application/x-www-form-urlencoded");

void httpLog(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace

QCoro::Task<bool> getGeneric(HttpService &http, QString ip, QString url)
{
    httpLog(QStringLiteral("getGeneric: ") + ip + QStringLiteral(", ") + url);
    // The address serves only the log and this check; the request goes to `url` as given, so the
    // caller must keep the two in step.
    if (ip == kDemoAddress)
        co_return true;
    try {
        const HttpResponse response = co_await http.get(url);
        co_return response.statusCode == 200;
    } catch (const HttpError &) {
        co_return false; // the service has logged it
    }
}

QCoro::Task<bool> postGeneric(HttpService &http, QString data, QString ip, QString path)
{
    httpLog(QStringLiteral("postGeneric: ") + data + QStringLiteral(", ") + ip + QStringLiteral(", ") + path);
    if (ip == kDemoAddress)
        co_return true;
    try {
        const HttpResponse response = co_await http.post(QStringLiteral("http://%1/%2").arg(ip, path), data,
                                                         HttpService::createOptions(kFormType));
        co_return response.statusCode == 200;
    } catch (const HttpError &error) {
        httpLog(QStringLiteral("postGeneric: ") + error.message());
        co_return false;
    }
}

QCoro::Task<bool> postWithCookie(HttpService &http, QString cookie, std::optional<QString> ip, QString path, QString data,
                                 int attempts)
{
    // A missing address becomes the demo address, so such a call answers true below without
    // sending.
    const QString address = ip.value_or(kDemoAddress);
    const QString url = ip ? QStringLiteral("http://%1/%2").arg(address, path) : QStringLiteral("http://") + address;
    httpLog(QStringLiteral("postWithCookie: ") + data + QLatin1Char('\n') + url);
    if (address == kDemoAddress)
        co_return true;

    HttpHeaders headers;
    if (!cookie.isEmpty())
        headers.emplaceBack(QByteArray("Cookie"), cookie.toUtf8());
    // With `attempts` at 0 or less the body never runs and the answer is false, which also keeps
    // the division below from seeing a zero.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool failed = false;
        try {
            const HttpResponse response =
                co_await http.post(url, data, HttpService::createOptions(kFormType, headers));
            if (cookie.isEmpty())
                httpLog(QStringLiteral("postWithCookie: no cookie; unauthenticated POST"));
            httpLog(QStringLiteral("postWithCookie: %1 %2 | %3").arg(url).arg(response.statusCode).arg(data));
            if (response.statusCode >= 200 && response.statusCode <= 299)
                co_return true;
        } catch (const HttpError &error) {
            httpLog(QStringLiteral("postWithCookie catch: %1 %2").arg(url, error.message()));
            failed = true;
        }
        // co_await is not allowed inside a catch handler, so the handler only sets the flag and
        // the pause is made here. The division is on integers: 3 attempts wait 333 ms each. A
        // single attempt that fails answers false only after 1000 ms.
        if (failed)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1000 / attempts));
    }
    co_return false;
}

} // namespace kelzo
