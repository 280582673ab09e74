/*
 * Posts one form-encoded command to the matrix and retries until it is accepted, the attempts run
 * out or rule.owner is gone. Each try ends with an HTTP status or, when no answer came, with
 * status 0 and a problem text. The last problem noted becomes the failure returned. The two text
 * functions leave "%1" open for the status.
 */
#include "core/devices/kinds/status_matrix/command_post.h"

#include "core/devices/framework/demo_refusal.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_transport.h"
#include "core/devices/framework/login_problem.h"
#include "core/services/http/http_service.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <algorithm>
#include <chrono>

namespace kelzo::sxmatrix {

QString refusedAskLogin()
{
    return QStringLiteral("Communication error: the matrix refused the command (status %1). Log in again from the device "
                          "list, then try again.");
}

QString refusedWithStatus()
{
    return QStringLiteral("Communication error: the matrix refused the command (status %1).");
}

QCoro::Task<Outcome> postCommandBody(DeviceTransport &transport, SxPost post, SxPostRule rule)
{
    const QString url = DeviceEndpoint::of(post.address).url(QLatin1Char('/') + post.path);
    HttpHeaders headers = rule.headers;
    if (!post.cookie.isEmpty())
        headers.push_back({"Cookie", post.cookie.toUtf8()});
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), headers);
    qInfo().noquote() << QStringLiteral("post ") + post.path + QStringLiteral(" to ") + post.address;
    // Zero or negative attempts still give one try.
    const int attempts = std::max(1, rule.attempts);
    QString problem = QStringLiteral("Communication error");
    for (int attempt = 0; attempt < attempts; ++attempt) {
        int status = 0;
        try {
            const HttpResponse reply = co_await transport.post(url, post.body.toUtf8(), options);
            status = reply.statusCode;
        } catch (const HttpError &error) {
            qInfo().noquote() << QStringLiteral("post failed: ") + QString::fromUtf8(error.what());
            // A refusal recognised by refusalOf ends the command at once, as another try is not
            // made for it.
            if (const std::optional<QString> why = refusalOf(error))
                co_return Outcome::refusal(*why);
            // An error that carries a response is treated like an ordinary answer with that
            // status, so the checks below choose its text.
            if (error.kind() == HttpErrorKind::badResponse && error.response())
                status = error.response()->statusCode;
            else
                problem = rule.problemPrefix + loginProblemMessage(error, post.address);
        } catch (const std::exception &error) {
            qInfo().noquote() << QStringLiteral("post failed: ") + QString::fromUtf8(error.what());
            problem = rule.problemPrefix + loginProblemMessage(error, post.address);
        }
        // With only200 a 204 counts as refused; without it, 200 to 299 all pass.
        if (post.only200 ? status == 200 : status / 100 == 2)
            co_return Outcome::success();
        // The matrix answered but refused: the next try follows without a pause, and the loop
        // condition ends the tries.
        if (status != 0) {
            problem = rule.refusedFor ? rule.refusedFor(status) : post.refusedText.arg(status);
            if (!rule.owner)
                break;
            continue;
        }
        if (attempt + 1 == attempts || !rule.owner)
            break;
        // Spreads the pauses over about a second: 4 attempts ask for 250 ms each. The wait stands
        // after the handlers because co_await is not allowed inside a catch block.
        if (const auto wait = transport.pause(std::chrono::milliseconds(1000 / attempts)); wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        // The owner may have gone during the sleep, so it is tested again before transport is used
        // for another try.
        if (!rule.owner)
            break;
    }
    co_return Outcome::failure(problem);
}

} // namespace kelzo::sxmatrix
