#pragma once

// Starts and stops the agent endpoint of one application context: one
// listener per bind address, all serving one server with one login.
#include "core/mcp/mcp_listen_settings.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kelzo {

class McpServer;
class McpHttpServer;

using McpListenerFactory =
    std::function<std::unique_ptr<McpHttpServer>(int port, std::optional<QString> host, QString user, QString password)>;

class McpStarter
{
public:
    McpStarter();
    ~McpStarter();
    McpStarter(const McpStarter &) = delete;
    McpStarter &operator=(const McpStarter &) = delete;

    // The port of the first listener, or nothing when none could bind. While
    // listeners run, returns their port and ignores the arguments. A failure
    // other than a bind failure stops the listeners of this attempt before it
    // reaches the caller.
    QCoro::Task<std::optional<int>> start(std::shared_ptr<McpServer> server, McpListenConfig config);
    QCoro::Task<> stop();
    bool isListening() const { return !m_servers.empty(); }
    std::optional<int> listeningPort() const;
    QStringList lastBindFailures() const { return m_bindFailures; }

    // Replaces how listeners are made (tests); an empty function restores the default.
    void setListenerFactory(McpListenerFactory factory) { m_factory = std::move(factory); }

private:
    std::unique_ptr<McpHttpServer> makeListener(int port, std::optional<QString> host, const McpListenConfig &config);

    std::vector<std::unique_ptr<McpHttpServer>> m_servers;
    QStringList m_bindFailures;
    McpListenerFactory m_factory;
};

// Distinct non-loopback IPv4 addresses of this machine, sorted.
QStringList listMcpBindCandidateAddresses();

} // namespace kelzo
