#pragma once

// One tool domain of the agent server: its id (also its tools' domain), the
// prefix its tool names share, the note agents read about it, and the
// registrar of its tools.
#include <QString>
#include <functional>

namespace kelzo {

class McpServer;
class McpAppContext;
class Kv2McpBridge;

struct McpDomainModule {
    QString id;
    QString toolPrefix;
    QString blurb;
    std::function<void(McpServer &server, Kv2McpBridge *kv2, McpAppContext &app)> registerTools;
};

} // namespace kelzo
