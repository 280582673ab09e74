#pragma once

// One HTTP client per device endpoint "host:port" for the layout commands of
// the open layout: a persistent cookie jar per endpoint, HTTP Basic
// authentication when the layout configures it, and the endpoint's
// re-authentication macro. Configurations belong to one layout at a time and
// are replaced, with the cached clients, whenever a layout is loaded; Basic
// passwords live in the secret store under the layout and the endpoint.
#include "core/common/json.h"
#include "core/services/http/http_client.h"
#include "core/layout/exec/http/http_cookie_store.h"

#include <QHash>
#include <QMap>
#include <QNetworkCookie>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <map>
#include <memory>
#include <optional>

namespace kelzo {
class SecretStore;
}

namespace kelzo::layout {

struct HttpConnectionConfig
{
    QString host;
    int port = 80;
    std::optional<QString> basicAuthUsername;
    std::optional<QString> basicAuthPassword;
    std::optional<QString> reauthMacroId;

    QString key() const;
    bool hasBasicAuth() const;
    // "Basic " and the Base64 of "user:password"; none without credentials.
    std::optional<QByteArray> basicAuthHeader() const;
    // The metadata entry, without the password.
    Json toJson() const;
    // Throws CommandError when "host" is not a text or "port" not an integer.
    static HttpConnectionConfig fromJson(const Json &object);
};

struct HttpConnectionStatus
{
    QString host;
    int port = 80;
    bool hasBasicAuth = false;
    bool hasReauthMacro = false;
    std::optional<QString> reauthMacroId;
    int cookieCount = 0;
};

// The client of one endpoint as it was made: its cookies, and the
// credentials of the configuration at that time.
class HttpSession
{
public:
    HttpSession(QString key, std::shared_ptr<HttpCookieStore> cookies, std::optional<QByteArray> authorization);

    // Sends with the endpoint's cookies and Basic credentials and keeps the
    // cookies of the reply. Throws HttpError as HttpClient does.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, QByteArray body, HttpOptions options,
                                   bool followRedirects, int maxRedirects);
    const QString &key() const { return m_key; }
    bool hasAuthorization() const { return m_authorization.has_value(); }

private:
    std::shared_ptr<HttpClient> clientFor(int maxRedirects);

    QString m_key;
    std::shared_ptr<HttpCookieStore> m_cookies;
    std::optional<QByteArray> m_authorization;
    std::map<int, std::shared_ptr<HttpClient>> m_clients;
};

class HttpConnectionManager : public QObject
{
    Q_OBJECT
public:
    // `cookieRoot` holds one folder per endpoint; `secrets` keeps the Basic
    // passwords (none: they stay in memory only).
    HttpConnectionManager(QString cookieRoot, SecretStore *secrets, QObject *parent = nullptr);
    ~HttpConnectionManager() override;

    static QString connectionKey(const QString &host, int port);
    // The folder name of an endpoint: ":" and "." become "_".
    static QString cookieFolderName(const QString &key);

    bool initialize();
    std::shared_ptr<HttpSession> getOrCreateConnection(const QString &host, int port);

    std::optional<HttpConnectionConfig> getConfig(const QString &host, int port) const;
    std::optional<QString> getReauthMacroId(const QString &host, int port) const;
    void setReauthMacroId(const QString &host, int port, std::optional<QString> macroId);
    // Updates the configuration at once; the task ends when the password is stored.
    QCoro::Task<bool> setBasicAuth(QString host, int port, std::optional<QString> username,
                                   std::optional<QString> password);

    void clearCookies(const QString &host, int port);
    QList<QNetworkCookie> getCookies(const QString &host, int port) const;
    int getCookieSummary(const QString &host, int port) const;
    QMap<QString, HttpConnectionStatus> getConnectionStatuses() const;
    void removeConnection(const QString &host, int port);
    void closeAll();

    // The layout whose configurations are loaded; empty before any load.
    QString layoutId() const { return m_layoutId; }
    Json toMetadata() const;
    // Replaces every configuration and cached client with those of the
    // layout; the task ends when the stored passwords are read back.
    QCoro::Task<> loadFromMetadata(QString layoutId, Json connections);
    void dispose();

    // Where a layout's password for an endpoint is kept in the secret store.
    static QString secretName(const QString &layoutId, const QString &key);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<HttpCookieStore> cookieJar(const QString &key);
    QCoro::Task<bool> storePassword(QString layoutId, QString key, QString password);

    QString m_cookieRoot;
    bool m_initialized = false;
    SecretStore *m_secrets = nullptr;
    QString m_layoutId;
    quint64 m_loadGeneration = 0;
    QMap<QString, HttpConnectionConfig> m_configs;
    QMap<QString, std::shared_ptr<HttpCookieStore>> m_jars;
    QMap<QString, std::shared_ptr<HttpSession>> m_sessions;
    // Passwords the secret store has not taken (yet), by secret name: kept
    // for this run only.
    QHash<QString, QString> m_unstoredPasswords;
};

} // namespace kelzo::layout
