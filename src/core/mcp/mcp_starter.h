#pragma once

// Starts and stops the agent endpoint: one listener per bind address, all
// serving one server with one login. Process-wide state.
#include "core/mcp/mcp_listen_settings.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {

class McpServer;
class McpHttpServer;

// The port of the first listener, or nothing when none could bind. While
// listeners run, returns their port and ignores the arguments. A failure
// other than a bind failure stops the listeners of this attempt before it
// reaches the caller.
QCoro::Task<std::optional<int>> startMcpServer(std::shared_ptr<McpServer> server, McpListenConfig config);
QCoro::Task<> stopMcpServer();
bool mcpIsListening();
std::optional<int> mcpListeningPort();
QStringList lastMcpBindFailures();
// Distinct non-loopback IPv4 addresses of this machine, sorted.
QStringList listMcpBindCandidateAddresses();

using McpListenerFactory =
    std::function<std::unique_ptr<McpHttpServer>(int port, std::optional<QString> host, QString user, QString password)>;
// Replaces how listeners are made (tests); an empty function restores the default.
void setMcpListenerFactory(McpListenerFactory factory);

} // namespace kelzo
