/*
 * Keeps the agent endpoint's port, login and bind addresses in the settings store and reads them
 * back with a fallback for each. Loading seeds missing credentials first, then takes each value
 * from the store, and where one is absent or unusable it uses the deployment file's or a fixed
 * default. The password takes a longer path: it is sealed with AES-GCM under a key from the secret
 * store and saved as prefixed Base64 text, and reading reverses those steps. Bind addresses are
 * stored as a JSON array, in which an empty array stands for every interface, so a missing or
 * damaged value has to be told apart from an empty one before it is parsed.
 */
#include "core/mcp/mcp_listen_settings.h"

#include "core/services/service_provider.h"
#include "core/common/json.h"
#include "core/crypto/aes_gcm.h"
#include "core/crypto/base64url.h"
#include "core/crypto/secure_random.h"
#include "core/data/app_data.h"
#include "platform/app_paths.h"
#include "platform/secret_store.h"

#include <QDebug>
#include <QFile>

namespace kelzo {

namespace {

// The prefix is how readPassword tells sealed text from a password in clear, so text stored
// without it is treated as the password itself.
const QString kSealedPrefix = QStringLiteral("sealed:v1:");
const QString kPasswordKeyName = QStringLiteral("mcp_basic_password_key");
// Associated data is authenticated but not stored with the sealed bytes. Sealing and opening must
// pass the same value; a changed one makes every stored password fail to open.
const QByteArray kAad = QByteArrayLiteral("mcp_basic_password");

// The sealing key; made on first use when asked to. Only a password about to
// be sealed asks for one to be made, and it replaces whatever the old key
// sealed: so a key that a secret service holds but will not give now (a
// locked keyring) is replaced by one the store keeps in a key file until the
// service answers again, when it moves there.
QCoro::Task<std::optional<QByteArray>> passwordKey(ServiceProvider &context, bool create)
{
    SecretStore &store = context.secrets();
    const SecretStore::ReadResult read = co_await store.readSecret(kPasswordKeyName);
    if (read.status == SecretStore::ReadStatus::found && read.secret.size() == crypto::kAesGcmKeyBytes)
        co_return read.secret;
    if (!create || read.status == SecretStore::ReadStatus::found)
        co_return std::nullopt;
    QByteArray key = crypto::aesGcmNewKey();
    bool kept = false;
    if (read.status == SecretStore::ReadStatus::unavailable)
        kept = co_await store.writeLocalSecret(kPasswordKeyName, key);
    else
        kept = co_await store.writeSecret(kPasswordKeyName, key);
    // The key is handed out only once it is kept. A password sealed with a key that was not saved
    // could not be opened on the next read.
    if (!kept)
        co_return std::nullopt;
    co_return key;
}

QCoro::Task<> storePassword(ServiceProvider &context, QString password)
{
    // The key is settled before anything is written, so when none can be had the stored value
    // stays as it was.
    const std::optional<QByteArray> key = co_await passwordKey(context, true);
    if (!key) {
        qWarning().noquote() << "[mcp] the secret store cannot keep the endpoint password's key; password not stored";
        co_return;
    }
    const QByteArray sealed = crypto::aesGcmSeal(*key, password.toUtf8(), kAad);
    const QString stored = kSealedPrefix + QString::fromLatin1(sealed.toBase64());
    co_await context.settings().set(McpListenSettings::kPasswordKey, stored);
}

// The stored password in clear, or nothing when none is stored or it cannot
// be unsealed.
QCoro::Task<std::optional<QString>> readPassword(ServiceProvider &context)
{
    const std::optional<QString> stored = co_await context.settings().get(McpListenSettings::kPasswordKey);
    if (!stored || stored->isEmpty())
        co_return std::nullopt;
    // The clear text is returned whether or not sealing worked. If no key could be kept, the
    // setting is still in clear and the next read tries again.
    if (!stored->startsWith(kSealedPrefix)) {
        // Written in clear by an earlier version: seal it now.
        co_await storePassword(context, *stored);
        co_return stored;
    }
    // Reading must not make a key: a new one could not open what the old one sealed.
    const std::optional<QByteArray> key = co_await passwordKey(context, false);
    const QByteArray sealed = QByteArray::fromBase64(stored->mid(kSealedPrefix.size()).toLatin1());
    std::optional<QByteArray> plain;
    // Without a key, plain stays empty, so a missing key and a failed authentication end in the
    // same warning and the same empty answer.
    if (key)
        plain = crypto::aesGcmOpen(*key, sealed, kAad);
    if (!plain) {
        qWarning().noquote() << "[mcp] the stored endpoint password cannot be unsealed";
        co_return std::nullopt;
    }
    co_return QString::fromUtf8(*plain);
}

QString defaultPassword(const McpDefaultCredentials &defaults)
{
    if (!defaults.password.isEmpty())
        return defaults.password;
    // 18 bytes are a multiple of three, so they encode to exactly 24 Base64url characters with no
    // padding needed.
    return QString::fromLatin1(crypto::toBase64Url(crypto::secureRandomBytes(18)));
}

} // namespace

bool McpListenConfig::bindAll() const
{
    if (hosts.isEmpty())
        return true;
    for (const QString &h : hosts) {
        if (h.trimmed() == QLatin1String("*"))
            return true;
    }
    return false;
}

QStringList McpListenConfig::specificHosts() const
{
    QStringList out;
    for (const QString &h : hosts) {
        const QString t = h.trimmed();
        if (!t.isEmpty() && t != QLatin1String("*"))
            out.append(t);
    }
    return out;
}

McpDefaultCredentials McpDefaultCredentials::fromDeployment(const AppPaths &paths)
{
    McpDefaultCredentials defaults;
    QFile file(paths.dataFile(QStringLiteral("source/json/mcp_deployment.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[mcp] deployment file missing:" << file.fileName();
        return defaults;
    }
    // With exceptions off, bad JSON yields a discarded value, which is not an object and so takes
    // the warning path below.
    const Json j = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (!j.is_object()) {
        qWarning().noquote() << "[mcp] deployment file is not a JSON object:" << file.fileName();
        return defaults;
    }
    // Only the user name is trimmed; blanks at either end of a password count as part of it.
    defaults.user = jsonText(j, "defaultBasicUser").trimmed();
    defaults.password = jsonText(j, "defaultBasicPassword");
    return defaults;
}

QCoro::Task<McpListenSettings> McpListenSettings::load(ServiceProvider &context)
{
    // Must come before the reads below: on a first start it stores the login, perhaps with a
    // random password, that they then pick up.
    co_await seedBasicCredentialsIfNeeded(context);
    McpListenSettings s;
    s.enabled = co_await context.settings().getBool(kEnabledKey);
    const std::optional<qint64> port = co_await context.settings().getInt(kPortKey);
    // A stored 0 or 70000 lies outside 1 to 65535 and gives 8090, as a missing value does. The
    // range is tested before narrowing to int.
    s.port = port && *port >= 1 && *port <= 65535 ? int(*port) : kDefaultPort;
    const McpDefaultCredentials defaults = McpDefaultCredentials::fromDeployment(context.paths());
    const std::optional<QString> storedUser = co_await context.settings().get(kUserKey);
    s.user = storedUser.value_or(QString()).trimmed();
    if (s.user.isEmpty())
        s.user = defaults.user;
    const std::optional<QString> storedPassword = co_await readPassword(context);
    s.password = storedPassword.value_or(QString());
    // This fallback holds for the returned settings only; the stored text is not rewritten.
    if (s.password.isEmpty())
        s.password = defaults.password;
    const std::optional<QString> storedHosts = co_await context.settings().get(kBindKey);
    s.bindHosts = mcpBindHostsFromStored(storedHosts);
    co_return s;
}

QCoro::Task<> McpListenSettings::seedBasicCredentialsIfNeeded(ServiceProvider &context)
{
    if (!context.settings().isOpen())
        co_return;
    const McpDefaultCredentials defaults = McpDefaultCredentials::fromDeployment(context.paths());
    const std::optional<QString> user = co_await context.settings().get(kUserKey);
    if ((!user || user->trimmed().isEmpty()) && !defaults.user.isEmpty())
        co_await context.settings().set(kUserKey, defaults.user);
    const std::optional<QString> password = co_await context.settings().get(kPasswordKey);
    // This looks at the stored text, not at whether it can be unsealed. A password whose key is
    // out of reach for now is therefore not overwritten by a new one.
    if (!password || password->isEmpty())
    {
        const QString made = defaultPassword(defaults);
        co_await storePassword(context, made);
    }
}

QCoro::Task<> McpListenSettings::resetCredentialsToDefault(ServiceProvider &context)
{
    const McpDefaultCredentials defaults = McpDefaultCredentials::fromDeployment(context.paths());
    co_await context.settings().set(kUserKey, defaults.user);
    // When the deployment names no password, each reset makes a new random one, so the former
    // login stops matching.
    const QString made = defaultPassword(defaults);
    co_await storePassword(context, made);
}

QCoro::Task<> McpListenSettings::saveCredentials(ServiceProvider &context, QString user, QString password)
{
    const QString trimmed = user.trimmed();
    co_await context.settings().set(kUserKey, trimmed);
    co_await storePassword(context, password);
}

QCoro::Task<> McpListenSettings::savePort([[maybe_unused]] ServiceProvider &context, int port)
{
    co_await context.settings().setInt(kPortKey, port);
}

QCoro::Task<> McpListenSettings::saveBindHosts([[maybe_unused]] ServiceProvider &context, QStringList hosts)
{
    const QString encoded = encodeMcpBindAddressesJson(hosts);
    co_await context.settings().set(kBindKey, encoded);
}

McpListenConfig McpListenSettings::listenConfig() const
{
    return McpListenConfig{port, user, password, bindHosts};
}

QString encodeMcpBindAddressesJson(const QStringList &hosts)
{
    Json list = Json::array();
    for (const QString &h : hosts) {
        const QString t = h.trimmed();
        // One "*" outweighs all other entries, before or after it. So {" localhost ", ""} becomes
        // ["localhost"], but adding "*" to it gives [].
        if (t == QLatin1String("*"))
            return QStringLiteral("[]");
        if (!t.isEmpty())
            list.push_back(t);
    }
    return QString::fromStdString(list.dump());
}

QStringList parseMcpBindAddressesJson(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    const Json j = Json::parse(text->toStdString(), nullptr, false);
    // Text that is not an array gives the same empty list as "every interface". Callers that must
    // tell the two apart go through mcpBindHostsFromStored.
    if (!j.is_array())
        return {};
    QStringList out;
    for (const Json &entry : j) {
        if (entry.is_null())
            continue;
        // Entries that are not strings are taken in their JSON form, so a number 5 becomes "5".
        const QString t = (entry.is_string() ? QString::fromStdString(entry.get<std::string>())
                                             : QString::fromStdString(entry.dump()))
                              .trimmed();
        if (t == QLatin1String("*"))
            return {};
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

QStringList mcpBindHostsFromStored(const std::optional<QString> &text)
{
    // A damaged value is no choice of the user's: it must not open the endpoint to the network.
    if (!text || !Json::parse(text->toStdString(), nullptr, false).is_array())
        return {McpListenSettings::kDefaultBindHost};
    // The text is known to be an array here, so an empty list comes from its content, as with []
    // or ["*"].
    return parseMcpBindAddressesJson(text);
}

} // namespace kelzo
