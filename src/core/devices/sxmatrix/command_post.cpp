#include "core/devices/sxmatrix/command_post.h"

#include "core/devices/framework/demo_refusal.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_transport.h"
#include "core/devices/framework/login_problem.h"
#include "core/services/http/http_service.h"
#include "core/services/http/http_types.h"

#include <QDebug>

namespace kelzo::sxmatrix {

QCoro::Task<Outcome> postCommandBody(DeviceTransport &transport, SxPost post)
{
    const QString url = DeviceEndpoint::of(post.address).url(QLatin1Char('/') + post.path);
    HttpHeaders headers;
    if (!post.cookie.isEmpty())
        headers.push_back({"Cookie", post.cookie.toUtf8()});
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/x-www-form-urlencoded"), headers);
    options.totalTimeout_ms = 5000;
    qInfo().noquote() << QStringLiteral("post ") + post.path + QStringLiteral(" to ") + post.address;
    int status = 0;
    try {
        const HttpResponse reply = co_await transport.post(url, post.body.toUtf8(), options);
        status = reply.statusCode;
    } catch (const HttpError &error) {
        qInfo().noquote() << QStringLiteral("post failed: ") + QString::fromUtf8(error.what());
        if (const std::optional<QString> why = refusalOf(error))
            co_return Outcome::refusal(*why);
        if (error.kind() != HttpErrorKind::badResponse || !error.response())
            co_return Outcome::failure(QStringLiteral("Communication error: ") + loginProblemMessage(loginProblemOf(error), post.address));
        status = error.response()->statusCode;
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("post failed: ") + QString::fromUtf8(error.what());
        co_return Outcome::failure(QStringLiteral("Communication error: ") + loginProblemMessage(loginProblemOf(error), post.address));
    }
    if (post.only200 ? status == 200 : status / 100 == 2)
        co_return Outcome::success();
    co_return Outcome::failure(post.refusedText.arg(status));
}

} // namespace kelzo::sxmatrix
