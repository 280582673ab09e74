#pragma once

// The web configuration server: a small HTTP server on the local network
// through which a browser, with the stored credentials, views the device
// list, downloads it, adds a device and applies an edited list. One per
// application context, held by named clients ("ui", "mcp"); it runs while
// at least one holds it.
#include "core/common/json.h"
#include "core/common/login_backoff.h"
#include "core/services/server/http_server.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelzo {

class ServiceProvider;
class AppData;
class ProductItem;

class WebConfigServer : public QObject
{
    Q_OBJECT
public:
    static inline const QString kUiClient = QStringLiteral("ui");
    static inline const QString kMcpClient = QStringLiteral("mcp");
    static constexpr quint16 kDefaultPort = 8080;
    // Largest accepted "/submit" body: a whole device list with its layouts.
    static constexpr qint64 kMaxSubmitBytes = 32 * 1024 * 1024;

    explicit WebConfigServer(ServiceProvider &context, QObject *parent = nullptr);

    // Whether the client now holds a running server. Port 0 binds any free
    // port, or accepts the port already in use.
    QCoro::Task<bool> start(const QString &client, quint16 port = kDefaultPort);
    // Whether the server still runs afterwards (other clients hold it).
    QCoro::Task<bool> stop(const QString &client);

    bool isRunning() const { return m_server != nullptr; }
    std::optional<QString> url() const { return m_url; }
    std::optional<quint16> port() const { return m_port; }
    const QStringList &clients() const { return m_clients; }
    Json statusJson() const;

    // Guessing of the credentials is held back per client address, so one
    // host cannot lock the others out and one's success frees no other; the
    // count is fresh at each start.
    LoginBackoff &loginBackoff(const QHostAddress &client);
    // The clock of every address's count (tests); empty: the steady clock.
    void setLoginClock(LoginBackoff::Clock clock);
    // What one browser may leave the server holding (tests make the windows
    // short); taken at the next start.
    void setClientLimits(const HttpClientLimits &limits) { m_clientLimits = limits; }

    // Builds the home page while the web configuration page is open.
    std::function<std::optional<QString>()> homePageBuilder;

    static QString fixedHomePage();
    // The map that "/add-device" starts from.
    static Json _blankDeviceMap();
    static void _applyProduct(Json &map, const ProductItem &product);

Q_SIGNALS:
    void stateChanged();

private:
    enum class Route { home, devices, download, status, addDevice, submit, notFound };
    HttpHandler handlerFor(Route route);
    QCoro::Task<> _handleRequest(HttpExchangePtr exchange, Route route);
    QCoro::Task<bool> admit(HttpExchangePtr exchange);
    QCoro::Task<> addDevice(HttpExchangePtr exchange);
    QCoro::Task<> submit(HttpExchangePtr exchange);
    QString currentUrl(quint16 port) const;

    ServiceProvider &m_context;
    QPointer<HttpServer> m_server;
    std::optional<QString> m_url;
    std::optional<quint16> m_port;
    QStringList m_clients;
    QHash<QString, LoginBackoff *> m_loginBackoffs;
    LoginBackoff::Clock m_loginClock;
    HttpClientLimits m_clientLimits;
};

} // namespace kelzo
