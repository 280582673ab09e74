#pragma once

// The layout tools' way into the application: devices, products, layout JSON,
// commands, kits, presets and layout media. Its application form and its
// operations arrive with the layout tools; until then no domain uses it and
// the composition passes none.
namespace kelzo {

class Kv2McpBridge
{
public:
    virtual ~Kv2McpBridge() = default;
};

} // namespace kelzo
