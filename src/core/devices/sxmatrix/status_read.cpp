#include "core/devices/sxmatrix/status_read.h"

#include "core/devices/framework/device_transport.h"
#include "core/devices/framework/login_problem.h"
#include "core/services/http/http_types.h"

#include <QDateTime>
#include <QDebug>

namespace kelzo::sxmatrix {

QCoro::Task<SxStatusRead> readSxStatus(DeviceTransport &transport, const SxDialect &dialect, QString address)
{
    SxStatusRead read;
    const QString url = statusUrl(dialect, address, QDateTime::currentMSecsSinceEpoch());
    HttpOptions options;
    options.totalTimeout_ms = 5000;
    options.responseType = HttpResponseType::Bytes;
    HttpResponse reply;
    try {
        reply = co_await transport.get(url, options);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("getAllSettings: ") + QString::fromUtf8(error.what());
        read.unreachable = loginProblemMessage(loginProblemOf(error), address);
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
