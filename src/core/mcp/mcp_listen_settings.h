#pragma once

// The persisted settings of the agent endpoint (on, port, Basic login, bind
// addresses) and what the starter makes of them. The default login comes
// from the deployment file "source/json/mcp_deployment.json"; when that names
// no password, each installation gets a random one. The stored password is
// sealed with a key kept in the OS secret store.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

class ServiceProvider;
class AppPaths;

struct McpListenConfig {
    int port = 8090;
    QString user;
    QString password;
    QStringList hosts;

    bool bindAll() const;
    QStringList specificHosts() const;
};

struct McpDefaultCredentials {
    QString user;
    // Empty: a random password per installation.
    QString password;
    static McpDefaultCredentials fromDeployment(const AppPaths &paths);
};

struct McpListenSettings {
    static inline const QString kEnabledKey = QStringLiteral("mcp_enabled");
    static inline const QString kPortKey = QStringLiteral("mcp_port");
    static inline const QString kUserKey = QStringLiteral("mcp_basic_user");
    static inline const QString kPasswordKey = QStringLiteral("mcp_basic_password");
    static inline const QString kBindKey = QStringLiteral("mcp_bind_addresses");
    static constexpr int kDefaultPort = 8090;
    // Unset, the endpoint is reachable from this machine only.
    static inline const QString kDefaultBindHost = QStringLiteral("127.0.0.1");

    bool enabled = false;
    int port = kDefaultPort;
    QString user;
    QString password;
    // Empty: every IPv4 interface.
    QStringList bindHosts{kDefaultBindHost};

    // The settings as stored in the context's settings store. Seeds missing
    // credentials first; never fails.
    static QCoro::Task<McpListenSettings> load(ServiceProvider &context);
    static QCoro::Task<> seedBasicCredentialsIfNeeded(ServiceProvider &context);
    static QCoro::Task<> resetCredentialsToDefault(ServiceProvider &context);
    static QCoro::Task<> saveCredentials(ServiceProvider &context, QString user, QString password);
    static QCoro::Task<> savePort(ServiceProvider &context, int port);
    static QCoro::Task<> saveBindHosts(ServiceProvider &context, QStringList hosts);

    McpListenConfig listenConfig() const;
};

QString encodeMcpBindAddressesJson(const QStringList &hosts);
QStringList parseMcpBindAddressesJson(const std::optional<QString> &text);
// The bind addresses a stored text asks for: loopback only when nothing (or
// no JSON array) is stored; an empty array, or one holding "*", stands for
// every interface.
QStringList mcpBindHostsFromStored(const std::optional<QString> &text);

} // namespace kelzo
