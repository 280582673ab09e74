#pragma once

// The layout tools' way into the application: devices, products, layout JSON,
// commands, kits, presets and layout media. Its operations and its
// application form are in core/mcp/layout/layout_bridge.h.
namespace kelzo {

class Kv2McpBridge
{
public:
    virtual ~Kv2McpBridge() = default;
};

} // namespace kelzo
