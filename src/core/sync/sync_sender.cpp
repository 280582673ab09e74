#include "core/sync/sync_sender.h"

#include "core/common/ipv4_text.h"
#include "core/sync/sync_merge.h"
#include "core/services/http/http_service.h"
#include "core/sync/sync_discovery.h"
#include "platform/platform_services.h"
#include "platform/services.h"

#include <QNetworkInterface>

namespace kelzo::sync {

namespace {

Json tryJson(const QByteArray &bytes)
{
    try {
        return parseJson(bytes);
    } catch (const std::exception &) {
        return Json();
    }
}

// Posts JSON with the token header through the given client. Replies below
// 500 come back; a cancel becomes SyncCancelledError; every other failure is
// logged under logPrefix and thrown with the peer's message when its body
// has one, else the client's.
QCoro::Task<HttpResponse> postJson(HttpService &http, QString url, QByteArray body, QString token, std::chrono::milliseconds sendTimeout,
                                   std::chrono::milliseconds receiveTimeout, QPointer<SyncCancelToken> cancel,
                                   std::function<void(qint64, qint64)> progress, QString logPrefix)
{
    HttpOptions options = HttpService::createOptions(QStringLiteral("application/json"),
                                                     {{QByteArray(kTokenHeader), token.toUtf8()}},
                                                     int(receiveTimeout.count()), int(sendTimeout.count()));
    options.cancelToken = cancel;
    options.onSendProgress = std::move(progress);
    try {
        co_return co_await http.post(std::move(url), std::move(body), std::move(options));
    } catch (const HttpError &error) {
        if (error.kind() == HttpErrorKind::cancel)
            throw SyncCancelledError();
        qWarning().noquote() << "[sync]" << logPrefix << error.message();
        QString message;
        if (const auto &reply = error.response()) {
            const Json replyBody = tryJson(reply->body);
            if (replyBody.is_object())
                message = jsonText(replyBody, "message");
        }
        if (message.isEmpty())
            message = error.message();
        throw KelzoException(message.isEmpty() ? QStringLiteral("Network error") : message);
    }
}

// An address of this machine that another can reach: IPv4, neither 0.0.0.0 nor loopback.
bool isReachableLocalIpv4(const QString &ip)
{
    const std::optional<quint32> address = parseIpv4(ip);
    return address && *address != 0 && (*address >> 24) != 127;
}

} // namespace

QCoro::Task<SyncReceiveOutcome> sendConfigTo(HttpService &http, QString host, int port, QList<Json> devices, SyncPayloadFormat format,
                                             SyncReceiveOperation operation, SyncSendOptions options)
{
    QList<Json> maps;
    maps.reserve(devices.size());
    for (const Json &device : devices)
        maps.append(sanitizeDeviceMapForSync(device));
    Json body;
    if (format == SyncPayloadFormat::modern) {
        SyncRequestPayload payload;
        payload.operation = operation;
        payload.devices = std::move(maps);
        payload.senderName = options.senderName;
        payload.sentAt = sentAtNow();
        payload.imageAssets = options.imageAssets;
        body = payload.toMap();
    } else {
        body = Json::array();
        for (Json &m : maps)
            body.push_back(std::move(m));
    }
    const HttpResponse r = co_await postJson(http, QStringLiteral("http://%1:%2/sync-receive").arg(host).arg(port),
                                             toJsonBytes(body), options.syncToken, kSyncSendTimeout,
                                             kSyncReceiveTimeout, options.cancelToken, options.onSendProgress,
                                             QStringLiteral("Sync send error:"));
    if (r.statusCode == 401)
        throw SyncTokenRefusedError();
    if (r.statusCode != 200)
        throw KelzoException(QStringLiteral("Sync failed: %1 %2").arg(r.statusCode).arg(QString::fromUtf8(r.reasonPhrase)));
    const Json reply = tryJson(r.body);
    const QString status = reply.is_object() ? jsonText(reply, "status") : QString();
    QString message = reply.is_object() ? jsonText(reply, "message") : QString();
    if (status == QLatin1String("error"))
        throw KelzoException(message.isEmpty() ? QStringLiteral("Unknown error") : message);
    SyncReceiveOutcome outcome;
    outcome.applied = status == QLatin1String("applied");
    outcome.expired = status == QLatin1String("expired");
    if (message.isEmpty())
        message = outcome.applied ? QStringLiteral("Config applied")
                  : outcome.expired ? QStringLiteral("Confirmation expired")
                                    : QStringLiteral("Discarded by receiver");
    outcome.message = message;
    co_return outcome;
}

QCoro::Task<Json> postPortableLayoutToPeer(HttpService &http, Json body, QString host, int port, QString token)
{
    const HttpResponse r = co_await postJson(http, QStringLiteral("http://%1:%2/kv2/portable-layout").arg(host).arg(port),
                                             toJsonBytes(body), token, kLayoutTimeout, kLayoutTimeout, nullptr,
                                             nullptr, QStringLiteral("Portable layout push error:"));
    if (r.statusCode != 200) {
        const Json replyBody = tryJson(r.body);
        const QString message = replyBody.is_object() ? jsonText(replyBody, "message") : QString();
        throw KelzoException(message.isEmpty() ? QStringLiteral("Portable layout push failed: %1 %2")
                                                     .arg(r.statusCode)
                                                     .arg(QString::fromUtf8(r.reasonPhrase))
                                               : message);
    }
    Json reply;
    try {
        reply = parseJson(r.body);
    } catch (const std::exception &) {
        throw KelzoException(QStringLiteral("Portable layout push returned unexpected body"));
    }
    if (!reply.is_object())
        throw KelzoException(QStringLiteral("Portable layout push returned non-object JSON"));
    if (jsonText(reply, "status") == QLatin1String("error")) {
        const QString message = jsonText(reply, "message");
        throw KelzoException(message.isEmpty() ? QStringLiteral("Portable layout push failed") : message);
    }
    co_return reply;
}

LocalSyncNetworkInfo resolveLocalSyncNetworkInfo(PlatformServices &platform)
{
    LocalSyncNetworkInfo info;
    try {
        if (NetworkInfo *service = platform.get<NetworkInfo>()) {
            if (const auto wifi = service->wifiAddress()) {
                const QString ip = wifi->address.toString();
                if (isReachableLocalIpv4(ip))
                    info.localIpv4s.append(ip);
            }
        }
    } catch (const std::exception &) {
    }
    for (const QString &ip : localBroadcastIps()) {
        if (isReachableLocalIpv4(ip) && !info.localIpv4s.contains(ip))
            info.localIpv4s.append(ip);
    }
    if (!info.localIpv4s.isEmpty())
        info.primaryIpv4 = info.localIpv4s.first();
    return info;
}

} // namespace kelzo::sync
