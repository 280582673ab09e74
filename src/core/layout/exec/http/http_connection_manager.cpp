/*
 * Sends HTTP requests per endpoint and keeps what they need between calls. Three maps share the
 * "host:port" key: configurations, cookie jars and sessions. A session copies its Authorization
 * header from the configuration when it is made and shares the jar, so a credential change drops
 * the session, and the next getOrCreateConnection builds another over the same jar.
 * loadFromMetadata swaps configurations and sessions but leaves the jars. Passwords take a
 * separate path through the secret store, with m_unstoredPasswords bridging the time until a write
 * succeeds.
 */
#include "core/layout/exec/http/http_connection_manager.h"

#include "core/common/error_text.h"
#include "core/layout/exec/exec_errors.h"
#include "core/services/http/http_service.h"
#include "platform/secret_store.h"

#include <QDebug>
#include <QDir>
#include <QPointer>

namespace kelzo::layout {

namespace {

void httpManagerLog(const QString &line)
{
    // Without noquote() QDebug would put the text in quotes and escape it.
    qInfo().noquote() << QStringLiteral("HttpConnectionManager: ") + line;
}

// Owner only, as cookies can carry logins; a folder needs the execute bit to be entered on Unix.
const QFileDevice::Permissions kCookieFolderMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A missing key and an explicit null both read as no value, which matches what configTextOrNull
// writes. Any other non-text value throws, and loadFromMetadata then skips that endpoint.
std::optional<QString> configOptionalText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw CommandError(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

Json configTextOrNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json();
}

} // namespace

// --- HttpConnectionConfig ---

QString HttpConnectionConfig::key() const
{
    return HttpConnectionManager::connectionKey(host, port);
}

// An empty password counts as a credential, an empty user name does not.
bool HttpConnectionConfig::hasBasicAuth() const
{
    return basicAuthUsername && !basicAuthUsername->isEmpty() && basicAuthPassword.has_value();
}

// User "a" with password "b" gives "Basic YTpi", the Base64 of the UTF-8 bytes of "a:b".
std::optional<QByteArray> HttpConnectionConfig::basicAuthHeader() const
{
    if (!hasBasicAuth())
        return std::nullopt;
    return QByteArray("Basic ") + (*basicAuthUsername + QLatin1Char(':') + *basicAuthPassword).toUtf8().toBase64();
}

// The user name is written even though the password is not: on the next load, a user name without
// a password is the sign to ask the secret store.
Json HttpConnectionConfig::toJson() const
{
    Json out = Json::object();
    out["host"] = host;
    out["port"] = port;
    out["basicAuthUsername"] = configTextOrNull(basicAuthUsername);
    out["reauthMacroId"] = configTextOrNull(reauthMacroId);
    return out;
}

// Accepts a password although toJson writes none; loadFromMetadata passes such a password on to
// the secret store. A port given as "80" or 80.0 is refused, since only JSON integers pass.
HttpConnectionConfig HttpConnectionConfig::fromJson(const Json &object)
{
    const auto host = object.find("host");
    if (host == object.end() || !host->is_string())
        throw CommandError(QStringLiteral("\"host\" is not a text"));
    const auto port = object.find("port");
    if (port == object.end() || !port->is_number_integer())
        throw CommandError(QStringLiteral("\"port\" is not an integer"));
    HttpConnectionConfig config;
    config.host = QString::fromStdString(host->get<std::string>());
    config.port = port->get<int>();
    config.basicAuthUsername = configOptionalText(object, "basicAuthUsername");
    config.basicAuthPassword = configOptionalText(object, "basicAuthPassword");
    config.reauthMacroId = configOptionalText(object, "reauthMacroId");
    return config;
}

// --- HttpSession ---

HttpSession::HttpSession(QString key, std::shared_ptr<HttpCookieStore> cookies, std::optional<QByteArray> authorization)
    : m_key(std::move(key)), m_cookies(std::move(cookies)), m_authorization(std::move(authorization))
{
}

// The redirect limit is part of a client's defaults, so each limit in use gets its own client,
// made on first use and then reused by the session.
std::shared_ptr<HttpClient> HttpSession::clientFor(int maxRedirects)
{
    auto &client = m_clients[maxRedirects];
    if (!client) {
        HttpClient::Defaults defaults;
        defaults.maxRedirects = maxRedirects;
        defaults.responseHeaderFilter = &HttpService::sanitizeResponseBodyHeaders;
        client = std::make_shared<HttpClient>(std::move(defaults));
    }
    return client;
}

QCoro::Task<HttpResponse> HttpSession::send(QByteArray method, QUrl url, QByteArray body, HttpOptions options,
                                            bool followRedirects, int maxRedirects)
{
    const QByteArray stored = m_cookies->cookieHeaderFor(url);
    if (!stored.isEmpty()) {
        bool merged = false;
        // Cookies the caller set itself are kept and come first: "a=1" with a stored "b=2" is sent
        // as "a=1; b=2". Joining them avoids a second Cookie header.
        for (auto &[name, value] : options.headers) {
            if (name.compare("Cookie", Qt::CaseInsensitive) == 0) {
                value = value.isEmpty() ? stored : value + "; " + stored;
                merged = true;
                break;
            }
        }
        if (!merged)
            options.headers.emplaceBack("Cookie", stored);
    }
    if (m_authorization) {
        // The endpoint's credentials win over an Authorization header of the caller, in whatever
        // case it is spelled. Without configured credentials the caller's header goes out
        // unchanged.
        options.headers.removeIf([](const auto &h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
        options.headers.emplaceBack("Authorization", *m_authorization);
    }
    // The lambda owns a reference to the jar, so cookies can still be kept if the session is
    // dropped from the manager while the request is running. Nothing after the await reads a
    // member of the session.
    const auto keepCookies = [cookies = m_cookies](const HttpResponse &response, const QUrl &requestUrl) {
        QList<QByteArray> values;
        for (const auto &[name, value] : response.headers)
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                values += value.split('\n');
        // After redirects the reply comes from another URL than the one requested, and its cookies
        // belong to that one.
        cookies->storeFromReply(response.url.isValid() ? response.url : requestUrl, values);
    };
    // Without redirects a 3xx reply is the answer; Qt reports it as a
    // redirect over the limit of none.
    const int limit = followRedirects ? std::max(0, maxRedirects) : 0;
    std::optional<HttpResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await HttpClient::send(clientFor(limit), method, url, body, std::move(options));
    } catch (const HttpError &error) {
        // Error replies can set cookies too, so they are kept before deciding whether the call
        // fails.
        if (const auto &response = error.response())
            keepCookies(*response, url);
        // With redirects off, a 302 arrives here as an error and becomes the normal answer. With
        // redirects on, the same error kind is a real failure and is rebuilt with the limit in its
        // text; other errors pass on as they came.
        if (!followRedirects && error.kind() == HttpErrorKind::tooManyRedirects && error.response())
            answer = *error.response();
        else if (error.kind() == HttpErrorKind::tooManyRedirects)
            failure = std::make_exception_ptr(HttpError(error.kind(),
                                                        QStringLiteral("More than %1 redirects").arg(maxRedirects),
                                                        error.method(), error.url(), error.response()));
        else
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    keepCookies(*answer, url);
    co_return std::move(*answer);
}

// --- HttpConnectionManager ---

HttpConnectionManager::HttpConnectionManager(QString cookieRoot, SecretStore *secrets, QObject *parent)
    : QObject(parent), m_cookieRoot(std::move(cookieRoot)), m_secrets(secrets)
{
}

HttpConnectionManager::~HttpConnectionManager() = default;

// Every map lookup goes through this form, "panel" and 8080 giving "panel:8080". The host is taken
// as written, so "Panel" and "panel" are two endpoints.
QString HttpConnectionManager::connectionKey(const QString &host, int port)
{
    return host + QLatin1Char(':') + QString::number(port);
}

// For example "panel.local:80" becomes "panel_local_80".
QString HttpConnectionManager::cookieFolderName(const QString &key)
{
    QString name = key;
    name.replace(QLatin1Char(':'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
    // Hosts are the user's text: nothing may lead the folder out of the root.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

// The layout id is part of the name, so two layouts can hold different passwords for one endpoint.
// Changing this format would leave passwords already stored under names that are no longer looked
// up.
QString HttpConnectionManager::secretName(const QString &layoutId, const QString &key)
{
    return QStringLiteral("layout_http_basic_auth/") + layoutId + QLatin1Char('/') + key;
}

// Can be called repeatedly: once it has succeeded it returns at once, and after a failure the next
// call tries again.
bool HttpConnectionManager::initialize()
{
    if (m_initialized)
        return true;
    if (m_cookieRoot.isEmpty() || !QDir().mkpath(m_cookieRoot)) {
        httpManagerLog(QStringLiteral("Failed to initialize cookie storage: cannot create %1").arg(m_cookieRoot));
        return false;
    }
    QFile::setPermissions(m_cookieRoot, kCookieFolderMode);
    m_initialized = true;
    return true;
}

// Jars are cached apart from sessions, so cookies survive a session rebuilt for new credentials. A
// jar made before initialize() has succeeded gets no folder, and stays cached that way.
std::shared_ptr<HttpCookieStore> HttpConnectionManager::cookieJar(const QString &key)
{
    if (const auto it = m_jars.constFind(key); it != m_jars.cend())
        return *it;
    QString folder;
    if (m_initialized) {
        folder = QDir(m_cookieRoot).filePath(cookieFolderName(key));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, kCookieFolderMode);
    }
    auto jar = std::make_shared<HttpCookieStore>(folder);
    m_jars.insert(key, jar);
    return jar;
}

std::shared_ptr<HttpSession> HttpConnectionManager::getOrCreateConnection(const QString &host, int port)
{
    // The result is ignored on purpose of the flow: requests still work when the cookie folder
    // cannot be made.
    initialize();
    const QString key = connectionKey(host, port);
    if (const auto it = m_sessions.constFind(key); it != m_sessions.cend())
        return *it;
    // An endpoint that is merely contacted gets a plain configuration, and so also appears in
    // getConnectionStatuses and toMetadata.
    if (!m_configs.contains(key))
        m_configs.insert(key, HttpConnectionConfig{host, port, std::nullopt, std::nullopt, std::nullopt});
    const HttpConnectionConfig &config = m_configs[key];
    // The header is computed once here; later edits of the configuration do not reach this
    // session.
    auto session = std::make_shared<HttpSession>(key, cookieJar(key), config.basicAuthHeader());
    m_sessions.insert(key, session);
    Q_EMIT changed();
    return session;
}

std::optional<HttpConnectionConfig> HttpConnectionManager::getConfig(const QString &host, int port) const
{
    const auto it = m_configs.constFind(connectionKey(host, port));
    if (it == m_configs.cend())
        return std::nullopt;
    return *it;
}

std::optional<QString> HttpConnectionManager::getReauthMacroId(const QString &host, int port) const
{
    const auto config = getConfig(host, port);
    return config ? config->reauthMacroId : std::nullopt;
}

// The session stays, because the macro is no part of it.
void HttpConnectionManager::setReauthMacroId(const QString &host, int port, std::optional<QString> macroId)
{
    const QString key = connectionKey(host, port);
    auto it = m_configs.find(key);
    if (it == m_configs.end())
        it = m_configs.insert(key, HttpConnectionConfig{host, port, std::nullopt, std::nullopt, std::nullopt});
    it->reauthMacroId = std::move(macroId);
    Q_EMIT changed();
}

// Everything up to the password write happens before the first suspension, so a request started
// right after the call already uses the new credentials. A false result means only that the
// password was not stored; the configuration has changed anyway.
QCoro::Task<bool> HttpConnectionManager::setBasicAuth(QString host, int port, std::optional<QString> username,
                                                      std::optional<QString> password)
{
    const QString key = connectionKey(host, port);
    auto it = m_configs.find(key);
    if (it == m_configs.end())
        it = m_configs.insert(key, HttpConnectionConfig{host, port, std::nullopt, std::nullopt, std::nullopt});
    it->basicAuthUsername = username;
    it->basicAuthPassword = password;
    // A caller still holding the old session goes on with the old credentials; new lookups get a
    // fresh one.
    m_sessions.remove(key);
    Q_EMIT changed();
    co_return co_await storePassword(m_layoutId, key, password.value_or(QString()));
}

// Takes the layout id as a parameter instead of reading m_layoutId, so a write begun for one
// layout keeps its name when another is loaded meanwhile. Without a layout there is no name to
// store under, and it returns false.
QCoro::Task<bool> HttpConnectionManager::storePassword(QString layoutId, QString key, QString password)
{
    if (layoutId.isEmpty())
        co_return false;
    const QString name = secretName(layoutId, key);
    // Until the store has it, the password is kept for this run, so a reload
    // of the layout's configurations does not lose it.
    m_unstoredPasswords.insert(name, password);
    if (!m_secrets)
        co_return false;
    QPointer<HttpConnectionManager> self(this);
    const bool stored = co_await m_secrets->writeSecret(name, password.toUtf8());
    // The manager may have been destroyed during the write; from here only locals may be used
    // unless it still exists.
    if (!self)
        co_return stored;
    if (stored) {
        // A newer password may have arrived during the write. If "a" is being stored when "b" is
        // set, the end of the first write finds "b" here and leaves it for its own write to
        // remove.
        if (m_unstoredPasswords.value(name) == password)
            m_unstoredPasswords.remove(name);
    } else {
        httpManagerLog(QStringLiteral("Failed to store the Basic password of %1; it is kept until the application closes")
                           .arg(key));
    }
    co_return stored;
}

// The jar is emptied in place and stays cached, so sessions still held elsewhere lose the cookies
// as well.
void HttpConnectionManager::clearCookies(const QString &host, int port)
{
    const QString key = connectionKey(host, port);
    if (const auto jar = m_jars.value(key))
        jar->clear();
    m_sessions.remove(key);
    Q_EMIT changed();
}

// Does not open a jar: an endpoint without a cached one gives an empty list.
QList<QNetworkCookie> HttpConnectionManager::getCookies(const QString &host, int port) const
{
    const auto jar = m_jars.value(connectionKey(host, port));
    if (!jar)
        return {};
    return jar->cookiesForUrl(QUrl(QStringLiteral("http://%1:%2/").arg(host).arg(port)));
}

int HttpConnectionManager::getCookieSummary(const QString &host, int port) const
{
    return int(getCookies(host, port).size());
}

QMap<QString, HttpConnectionStatus> HttpConnectionManager::getConnectionStatuses() const
{
    // Jars can exist without a configuration, for instance after another layout was loaded, so the
    // keys of both maps are joined without duplicates.
    QStringList keys = m_configs.keys();
    for (const QString &key : m_jars.keys())
        if (!keys.contains(key))
            keys.append(key);
    QMap<QString, HttpConnectionStatus> out;
    for (const QString &key : std::as_const(keys)) {
        // "panel:8080" splits into host and port; a key with any other number of parts gets no
        // status.
        const QStringList parts = key.split(QLatin1Char(':'));
        if (parts.size() != 2)
            continue;
        bool ok = false;
        int port = parts.at(1).toInt(&ok);
        if (!ok)
            port = 80;
        HttpConnectionStatus status;
        status.host = parts.at(0);
        status.port = port;
        status.cookieCount = getCookieSummary(status.host, port);
        if (const auto it = m_configs.constFind(key); it != m_configs.cend()) {
            status.hasBasicAuth = it->hasBasicAuth();
            status.reauthMacroId = it->reauthMacroId;
            status.hasReauthMacro = it->reauthMacroId && !it->reauthMacroId->isEmpty();
        }
        out.insert(key, status);
    }
    return out;
}

// Forgets the endpoint's cookies in memory and on disk, its session and its configuration, reauth
// macro included.
void HttpConnectionManager::removeConnection(const QString &host, int port)
{
    const QString key = connectionKey(host, port);
    if (const auto jar = m_jars.take(key))
        jar->clear();
    m_sessions.remove(key);
    m_configs.remove(key);
    // With an empty root the folder path would resolve against the working directory, so nothing
    // is deleted until the root has been set up.
    if (m_initialized) {
        QDir folder(QDir(m_cookieRoot).filePath(cookieFolderName(key)));
        if (folder.exists() && !folder.removeRecursively())
            httpManagerLog(QStringLiteral("Failed to delete cookie dir for %1: cannot remove %2").arg(key, folder.path()));
    }
    Q_EMIT changed();
}

void HttpConnectionManager::closeAll()
{
    // keys() returns a copy, which lets removeConnection take entries out of m_jars during the
    // loop. Each removal emits changed() too.
    for (const QString &key : m_jars.keys()) {
        const QStringList parts = key.split(QLatin1Char(':'));
        if (parts.size() == 2)
            removeConnection(parts.at(0), parts.at(1).toInt());
    }
    m_configs.clear();
    m_sessions.clear();
    m_jars.clear();
    Q_EMIT changed();
}

Json HttpConnectionManager::toMetadata() const
{
    Json out = Json::object();
    for (auto it = m_configs.cbegin(); it != m_configs.cend(); ++it)
        out[it.key().toStdString()] = it->toJson();
    return out;
}

QCoro::Task<> HttpConnectionManager::loadFromMetadata(QString layoutId, Json connections)
{
    // Another layout's credentials must never reach this one's requests.
    const quint64 generation = ++m_loadGeneration;
    m_layoutId = layoutId;
    m_configs.clear();
    m_sessions.clear();
    QStringList toRead;
    QList<QPair<QString, QString>> toMove;
    if (connections.is_object()) {
        for (auto it = connections.begin(); it != connections.end(); ++it) {
            // The entry's name becomes the map key, not the host and port inside it, so it must
            // have the form of connectionKey to be found by later lookups.
            const QString key = QString::fromStdString(it.key());
            if (!it.value().is_object())
                continue;
            // A malformed entry is logged and left out; the others still load.
            try {
                HttpConnectionConfig config = HttpConnectionConfig::fromJson(it.value());
                // A password found in the metadata is used at once and goes to the secret store; a
                // user name alone means the password has to be read back. With neither, there is
                // nothing to do after the insert.
                if (config.basicAuthPassword)
                    toMove.append({key, *config.basicAuthPassword});
                else if (config.basicAuthUsername)
                    toRead.append(key);
                m_configs.insert(key, std::move(config));
            } catch (const std::exception &e) {
                httpManagerLog(QStringLiteral("Failed to load config for %1: %2").arg(key, errorText(e)));
            }
        }
    }
    // Listeners see the configurations now, before the passwords are read; a second signal follows
    // if any password was filled in.
    Q_EMIT changed();
    if (!m_secrets)
        co_return;
    QPointer<HttpConnectionManager> self(this);
    for (const auto &[key, password] : std::as_const(toMove)) {
        co_await storePassword(layoutId, key, password);
        if (!self)
            co_return;
    }
    bool found = false;
    for (const QString &key : std::as_const(toRead)) {
        const QString name = secretName(layoutId, key);
        std::optional<QString> password;
        // A password the store has not taken is newer than whatever the store holds, so it is
        // preferred and no read is made.
        if (const auto kept = m_unstoredPasswords.constFind(name); kept != m_unstoredPasswords.cend()) {
            password = *kept;
        } else {
            const SecretStore::ReadResult read = co_await m_secrets->readSecret(name);
            if (!self || generation != m_loadGeneration)
                co_return;
            if (read.status == SecretStore::ReadStatus::found)
                password = QString::fromUtf8(read.secret);
        }
        // Looked up again after the read, since the endpoint may have been removed in the
        // meantime.
        auto it = m_configs.find(key);
        if (it == m_configs.end() || !password)
            continue;
        it->basicAuthPassword = *password;
        // A session made while the password was being read carries no Authorization header, so it
        // must be rebuilt.
        m_sessions.remove(key);
        found = true;
    }
    if (found)
        Q_EMIT changed();
}

// Lets go of sessions and jars without clearing cookies, changing configurations or emitting
// changed(). A session still held by a caller keeps its jar alive.
void HttpConnectionManager::dispose()
{
    m_sessions.clear();
    m_jars.clear();
}

} // namespace kelzo::layout
