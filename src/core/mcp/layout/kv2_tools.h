#pragma once

// The layout domain ("kv2_") of the agent server, registered family by
// family in one fixed order, which is also the order of the tools in the
// server's tool map.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace kelzo {

class McpServer;
class Kv2McpBridge;
class LayoutMcpBridge;

// Registers nothing when no layout bridge is given.
void registerMcpKv2Tools(McpServer &server, Kv2McpBridge *bridge);

// The families that exist so far.
void registerKv2DeviceTools(McpServer &server, LayoutMcpBridge *bridge);
void registerKv2LayoutTools(McpServer &server, LayoutMcpBridge *bridge);
// Adding, changing, removing and moving components; registered last by the
// layout family.
void registerKv2ComponentTools(McpServer &server, LayoutMcpBridge *bridge);
// The design review, the done-check and the review's fixes.
void registerKv2ReviewTools(McpServer &server, LayoutMcpBridge *bridge);
// The design targets, scaling a layout to one, and the page capture stand-in.
void registerKv2DesignTools(McpServer &server, LayoutMcpBridge *bridge);
void registerKv2CommandTools(McpServer &server, LayoutMcpBridge *bridge);
// The layout as a whole, its pages, variables, macros and command folders,
// in that order.
void registerKv2CollectionTools(McpServer &server, LayoutMcpBridge *bridge);
void registerKv2LayoutSaveTools(McpServer &server, LayoutMcpBridge *bridge);
void registerKv2PageAndVariableTools(McpServer &server, LayoutMcpBridge *bridge);
void registerKv2MacroAndFolderTools(McpServer &server, LayoutMcpBridge *bridge);
// The product catalogue and adding, changing and removing devices.
void registerKv2DeviceCrudTools(McpServer &server, LayoutMcpBridge *bridge);
// Component grids, dropdown seeding and button groups with their members.
void registerKv2GroupTools(McpServer &server, LayoutMcpBridge *bridge);
// Whole pages composed in one call.
void registerKv2ComposeTools(McpServer &server, LayoutMcpBridge *bridge);
// Listing and applying the page templates; kind "matrix" goes to the
// composer, when one is given.
using Kv2MatrixComposer = std::function<QCoro::Task<McpToolResult>(LayoutMcpBridge &bridge, Json args)>;
// kind "matrix" of the page templates: the matrix page composer.
QCoro::Task<McpToolResult> composeMatrixPageTemplate(LayoutMcpBridge &bridge, Json args);
void registerKv2PageTemplateTools(McpServer &server, LayoutMcpBridge *bridge, Kv2MatrixComposer composer = {});
QCoro::Task<McpToolResult> handleApplyPageTemplate(LayoutMcpBridge &bridge, Json args, Kv2MatrixComposer composer);
// The group rules that an inserted preset's group passes, under the tool's
// name; an empty rule checks nothing.
struct Kv2PresetGroupRules {
    std::function<void(Json &group, const QString &toolName)> validateFields;
    std::function<void(const Json &group, const QString &toolName)> requireDropdownOptions;
};
void registerKv2PresetTools(McpServer &server, LayoutMcpBridge *bridge, Kv2PresetGroupRules rules = {});
void registerKv2KitTools(McpServer &server, LayoutMcpBridge *bridge);
// The reference resources, then the authoring prompts; both last.
void registerKv2Resources(McpServer &server, LayoutMcpBridge *bridge);
void registerKv2Prompts(McpServer &server);

} // namespace kelzo
