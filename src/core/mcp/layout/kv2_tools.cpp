#include "core/mcp/layout/kv2_tools.h"

#include "core/mcp/layout/layout_bridge.h"

namespace kelzo {

void registerMcpKv2Tools(McpServer &server, Kv2McpBridge *bridge)
{
    auto *layoutBridge = dynamic_cast<LayoutMcpBridge *>(bridge);
    if (!layoutBridge)
        return;
    registerKv2DeviceTools(server, layoutBridge);
    registerKv2LayoutTools(server, layoutBridge);
    registerKv2CommandTools(server, layoutBridge);
    // Then, as they come: collections (layout save, pages, variables,
    // macros, folders), device editing, groups, compose, design, presets,
    // kits, the resources and the prompts.
}

} // namespace kelzo
