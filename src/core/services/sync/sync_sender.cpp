/*
 * Posts configuration to a peer's sync receiver over HTTP and turns the answer into a result or an
 * exception. sendConfigTo and postPortableLayoutToPeer each build a URL, let postJson do the
 * exchange through one shared network manager, then sort the PostResult it brings back: no reply
 * or a 5xx status, another status than 200, or a 200 whose JSON body may still report an error.
 * Cancelling surfaces as SyncCancelledError, the failures sorted here as KelzoException.
 * Separately, resolveLocalSyncNetworkInfo gathers the addresses this machine can be reached on.
 */
#include "core/services/sync/sync_sender.h"

#include "core/data/sync_merge.h"
#include "core/services/sync/sync_discovery.h"
#include "platform/platform_services.h"
#include "platform/services.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kelzo::sync {

namespace {

struct PostResult {
    int status = 0;  // 0 when no reply came
    QByteArray reason;
    QByteArray body;
    QString error;
};

QNetworkAccessManager &network()
{
    // Made on first use and shared by both kinds of post. A network manager belongs to the thread
    // that creates it, so later posts have to come from that same thread.
    static QNetworkAccessManager manager;
    return manager;
}

// Returns a PostResult for HTTP errors and network failures alike and throws only for a cancel, so
// judging the status is left to the caller. url, body and token are references that are read
// before the co_await; using them after it would need the caller's arguments to be still alive.
QCoro::Task<PostResult> postJson(const QString &url, const QByteArray &body, const QString &token,
                                 std::chrono::milliseconds timeout, QPointer<SyncCancelToken> cancel,
                                 std::function<void(qint64, qint64)> progress)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(kTokenHeader, token.toUtf8());
    request.setTransferTimeout(int(timeout.count()));
    // A redirect is not followed, so the token and the body go to the given host alone; a 3xx
    // status comes back as it is and the callers treat it as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network().post(request, body);
    bool cancelled = false;
    if (cancel) {
        // A token cancelled before the post has no further signal to send, so its state is checked
        // here as well as connected below.
        if (cancel->isCancelled()) {
            cancelled = true;
            reply->abort();
        }
        QObject::connect(cancel.data(), &SyncCancelToken::cancelled, reply, [reply, &cancelled] {
            cancelled = true;
            reply->abort();
        });
    }
    if (progress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);
    // The abort above finishes the reply at once, and then there is no finished signal left to
    // wait for.
    if (!reply->isFinished())
        co_await reply;
    reply->deleteLater();
    // An aborted reply looks like a network failure with status 0; the flag is what tells a cancel
    // apart, so it is checked before the result is read.
    if (cancelled)
        throw SyncCancelledError();
    PostResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    result.body = reply->readAll();
    if (result.status == 0)
        result.error = reply->errorString();
    co_return result;
}

// Null stands for a body that is not JSON. Callers test is_object() before looking up fields,
// which covers this case and JSON of another shape.
Json tryJson(const QByteArray &bytes)
{
    try {
        return parseJson(bytes);
    } catch (const std::exception &) {
        return Json();
    }
}

// The reason a failed post reached the caller with: the peer's message when
// its body has one, else the client's.
QString failureMessage(const PostResult &r, const QString &fallback)
{
    const Json body = tryJson(r.body);
    if (body.is_object()) {
        const QString message = jsonText(body, "message");
        if (!message.isEmpty())
            return message;
    }
    return fallback;
}

bool isUsableIpv4(const QString &ip)
{
    return !ip.isEmpty() && ip != QLatin1String("0.0.0.0") && !ip.startsWith(QLatin1String("127."));
}

} // namespace

// The parameters are taken by value because the coroutine outlives the call that started it. Each
// device map is sanitized before it enters either format: the modern one wraps the maps in an
// object with operation, sender and time, the other sends a bare array, which carries neither the
// operation nor the sender's name.
QCoro::Task<SyncReceiveOutcome> sendConfigTo(QString host, int port, QList<Json> devices, SyncPayloadFormat format,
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
    const QString url = QStringLiteral("http://%1:%2/sync-receive").arg(host).arg(port);
    const PostResult r = co_await postJson(url, toJsonBytes(body), options.syncToken, kSyncReceiveTimeout,
                                           options.cancelToken, options.onSendProgress);
    // A 503 whose body is {"message":"Busy"} throws "Busy"; without a message it throws "HTTP 503"
    // and the reason phrase. The log line gets the client's text in both cases.
    if (r.status == 0 || r.status >= 500) {
        const QString clientError = r.status == 0 ? r.error
                                                  : QStringLiteral("HTTP %1 %2").arg(r.status).arg(QString::fromUtf8(r.reason));
        qWarning().noquote() << "[sync] Sync send error:" << clientError;
        throw KelzoException(failureMessage(r, clientError.isEmpty() ? QStringLiteral("Network error") : clientError));
    }
    if (r.status != 200)
        throw KelzoException(QStringLiteral("Sync failed: %1 %2").arg(r.status).arg(QString::fromUtf8(r.reason)));
    const Json reply = tryJson(r.body);
    const QString status = reply.is_object() ? jsonText(reply, "status") : QString();
    QString message = reply.is_object() ? jsonText(reply, "message") : QString();
    if (status == QLatin1String("error"))
        throw KelzoException(message.isEmpty() ? QStringLiteral("Unknown error") : message);
    // A 200 that is neither "applied" nor "expired", including a body that is not a JSON object,
    // leaves both flags false and counts as discarded by the receiver.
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

// Stricter about the answer than sendConfigTo: a 200 must carry a JSON object, which is returned
// whole to the caller, and a 4xx also uses the peer's message when there is one.
QCoro::Task<Json> postPortableLayoutToPeer(Json body, QString host, int port, QString token)
{
    const QString url = QStringLiteral("http://%1:%2/kv2/portable-layout").arg(host).arg(port);
    const PostResult r = co_await postJson(url, toJsonBytes(body), token, kLayoutTimeout, nullptr, nullptr);
    if (r.status == 0 || r.status >= 500) {
        const QString clientError = r.status == 0 ? r.error
                                                  : QStringLiteral("HTTP %1 %2").arg(r.status).arg(QString::fromUtf8(r.reason));
        qWarning().noquote() << "[sync] Portable layout push error:" << clientError;
        throw KelzoException(failureMessage(r, clientError.isEmpty() ? QStringLiteral("Network error") : clientError));
    }
    if (r.status != 200)
        throw KelzoException(failureMessage(
            r, QStringLiteral("Portable layout push failed: %1 %2").arg(r.status).arg(QString::fromUtf8(r.reason))));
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

LocalSyncNetworkInfo resolveLocalSyncNetworkInfo()
{
    LocalSyncNetworkInfo info;
    try {
        if (NetworkInfo *service = platformService<NetworkInfo>()) {
            if (const auto wifi = service->wifiAddress()) {
                const QString ip = wifi->address.toString();
                if (isUsableIpv4(ip))
                    info.localIpv4s.append(ip);
            }
        }
    } catch (const std::exception &) {
    }
    for (const QString &ip : localBroadcastIps()) {
        if (isUsableIpv4(ip) && !info.localIpv4s.contains(ip))
            info.localIpv4s.append(ip);
    }
    if (!info.localIpv4s.isEmpty())
        info.primaryIpv4 = info.localIpv4s.first();
    return info;
}

} // namespace kelzo::sync
