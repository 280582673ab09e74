/*
 * Asks the matrix for its status with one GET and turns the outcome into an SxStatusRead. A
 * transport failure fills unreachable, an answer other than 200 leaves only its status code, and a
 * 200 goes through parseStatus(), which yields a record or the text for unreadable.
 */
#include "core/devices/kinds/status_matrix/status_read.h"

#include "core/devices/framework/device_transport.h"
#include "core/devices/framework/login_problem.h"
#include "core/services/http/http_types.h"

#include <QDateTime>
#include <QDebug>

namespace kelzo::sxmatrix {

QCoro::Task<SxStatusRead> readSxStatus(DeviceTransport &transport, const SxDialect &dialect, QString address,
                                       SxStatusAsk ask)
{
    SxStatusRead read;
    // The clock is read only without a session; with one, 0 is passed as the time.
    const QString url = statusUrl(dialect, address, ask.session ? 0 : QDateTime::currentMSecsSinceEpoch());
    HttpOptions options;
    options.responseType = HttpResponseType::bytes;
    if (ask.session)
        options.headers = {{"Content-Type", "application/json"}, {"Cookie", ask.session->toUtf8()}};
    HttpResponse reply;
    try {
        reply = co_await transport.get(url, options);
    } catch (const std::exception &error) {
        // With a session, an error status is the matrix answering.
        const auto *http = dynamic_cast<const HttpError *>(&error);
        // A 401 under a session thus returns status 401 with unreachable empty; without a session
        // the same error fills unreachable.
        if (ask.session && http && http->kind() == HttpErrorKind::badResponse && http->response()) {
            read.status = http->response()->statusCode;
            co_return read;
        }
        qInfo().noquote() << QStringLiteral("getAllSettings: ") + QString::fromUtf8(error.what());
        read.unreachable = loginProblemMessage(error, address);
        co_return read;
    }
    read.status = reply.statusCode;
    if (reply.statusCode != 200)
        co_return read;
    SxParseResult parsed = parseStatus(dialect, reply.body);
    if (!parsed.record)
        read.unreadable = (parsed.markerMissing ? QStringLiteral("parseData: ") : QStringLiteral("getAllSettings: ")) + parsed.error;
    read.record = std::move(parsed.record);
    co_return read;
}

} // namespace kelzo::sxmatrix
