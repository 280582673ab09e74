#pragma once

// The application-wide HTTP client: fixed defaults for every request, refusal
// of hosts that can never be reached before any I/O, repair of an empty
// charset in replies, and the application's life-cycle hooks.
#include "core/services/http/http_client.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace kelzo {

class HttpService
{
public:
    HttpService() = delete;

    // The shared client, built on first use with the flags as they are then.
    static std::shared_ptr<HttpClient> client();

    // Statuses below 500 are replies; everything else throws HttpError.
    static QCoro::Task<HttpResponse> get(QString url, HttpOptions options = {});
    static QCoro::Task<HttpResponse> post(QString url, QByteArray data, HttpOptions options = {});
    static QCoro::Task<HttpResponse> post(QString url, QString data, HttpOptions options = {});
    // As get, with the caller's options (or none) and a body of raw bytes.
    static QCoro::Task<HttpResponse> getBinary(QString url, std::optional<HttpOptions> options = std::nullopt);

    static HttpOptions createOptions(QString contentType = {}, HttpHeaders headers = {},
                                     std::optional<int> receiveTimeout_ms = std::nullopt,
                                     std::optional<int> sendTimeout_ms = std::nullopt);

    static void enablePersistentConnections();
    static void disablePersistentConnections();
    static QCoro::Task<void> closeConnections();
    static bool persistentConnectionsEnabled();
    static bool forceConnectionClose();

    static void onAppPaused();
    static void onAppResumed();
    static void onAppDisposed();

    static bool shouldSkipNetworkRequest(const QString &url);
    static void sanitizeResponseBodyHeaders(HttpHeaders &headers);
    static QString sanitizeContentType(const QString &value);
    static QString userAgent();

private:
    static QCoro::Task<HttpResponse> send(QByteArray method, QString logMethod, QString url, QByteArray body,
                                          HttpOptions options);
};

} // namespace kelzo
