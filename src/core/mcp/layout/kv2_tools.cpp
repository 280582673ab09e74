/*
 * Registers the layout tool families, the resources and the prompts on the server in one sequence,
 * passing the page templates the matrix composer and the presets their two group checks as
 * callables.
 */
#include "core/mcp/layout/kv2_tools.h"

#include "core/mcp/layout/compose_tools.h"
#include "core/mcp/layout/group_rules.h"
#include "core/mcp/layout/layout_bridge.h"

namespace kelzo {

// The bridge is held by reference while the task runs, so it has to outlive it; args is moved on.
QCoro::Task<McpToolResult> composeMatrixPageTemplate(LayoutMcpBridge &bridge, Json args)
{
    return handleComposeMatrixPage(&bridge, std::move(args));
}

void registerMcpKv2Tools(McpServer &server, Kv2McpBridge *bridge)
{
    // The cast gives null for a null bridge as well as for one of another kind, and then even the
    // prompts, which take no bridge, stay unregistered.
    auto *layoutBridge = dynamic_cast<LayoutMcpBridge *>(bridge);
    if (!layoutBridge)
        return;
    registerKv2DeviceTools(server, layoutBridge);
    registerKv2LayoutTools(server, layoutBridge);
    registerKv2CommandTools(server, layoutBridge);
    registerKv2CollectionTools(server, layoutBridge);
    registerKv2DeviceCrudTools(server, layoutBridge);
    registerKv2GroupTools(server, layoutBridge);
    registerKv2PageTemplateTools(server, layoutBridge, composeMatrixPageTemplate);
    registerKv2ComposeTools(server, layoutBridge);
    registerKv2DesignTools(server, layoutBridge);
    registerKv2PresetTools(server, layoutBridge, Kv2PresetGroupRules{layoutValidateGroupFields, layoutRequireDropdownGroupOptions});
    registerKv2KitTools(server, layoutBridge);
    registerKv2Resources(server, layoutBridge);
    registerKv2Prompts(server);
}

void registerKv2CollectionTools(McpServer &server, LayoutMcpBridge *bridge)
{
    registerKv2LayoutSaveTools(server, bridge);
    registerKv2PageAndVariableTools(server, bridge);
    registerKv2MacroAndFolderTools(server, bridge);
}

} // namespace kelzo
