#pragma once

// The HTTP client of one application context: fixed defaults for every
// request, refusal of hosts that can never be reached before any I/O, repair
// of an empty charset in replies, and the application's life-cycle hooks.
#include "core/services/http/http_client.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace kelzo {

class HttpService
{
public:
    HttpService() = default;
    HttpService(const HttpService &) = delete;
    HttpService &operator=(const HttpService &) = delete;

    // The shared client, built on first use with the flags as they are then.
    std::shared_ptr<HttpClient> client();

    // Statuses below 500 are replies; everything else throws HttpError.
    QCoro::Task<HttpResponse> get(QString url, HttpOptions options = {});
    QCoro::Task<HttpResponse> post(QString url, QByteArray data, HttpOptions options = {});
    QCoro::Task<HttpResponse> post(QString url, QString data, HttpOptions options = {});
    // As get, with the caller's options (or none) and a body of raw bytes.
    QCoro::Task<HttpResponse> getBinary(QString url, std::optional<HttpOptions> options = std::nullopt);

    static HttpOptions createOptions(QString contentType = {}, HttpHeaders headers = {},
                                     std::optional<int> receiveTimeout_ms = std::nullopt,
                                     std::optional<int> sendTimeout_ms = std::nullopt);

    void enablePersistentConnections();
    void disablePersistentConnections();
    QCoro::Task<void> closeConnections();
    bool persistentConnectionsEnabled() const { return m_persistentConnectionsEnabled; }
    bool forceConnectionClose() const { return m_forceConnectionClose; }

    void onAppPaused();
    void onAppResumed();
    void onAppDisposed();

    static bool shouldSkipNetworkRequest(const QString &url);
    static void sanitizeResponseBodyHeaders(HttpHeaders &headers);
    static QString sanitizeContentType(const QString &value);
    static QString userAgent();

private:
    QCoro::Task<HttpResponse> send(QByteArray method, QString logMethod, QString url, QByteArray body,
                                   HttpOptions options);

    std::shared_ptr<HttpClient> m_client;
    bool m_persistentConnectionsEnabled = true;
    bool m_forceConnectionClose = false;
};

} // namespace kelzo
