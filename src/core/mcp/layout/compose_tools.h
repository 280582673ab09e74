#pragma once

// A whole source-select page for an HDMI matrix composed in one call: a
// header, a panel, a grid of dropdowns on one shared TCP command, a footer,
// seeded and checked.
#include "core/common/json.h"
#include "core/mcp/mcp_protocol.h"

#include <QCoro/QCoroTask>

namespace kelzo {

class LayoutMcpBridge;

// The composer's input properties in their order; the page template tool
// offers the same with its own wording for "target".
Json composeMatrixPageSchemaProperties();
QCoro::Task<McpToolResult> handleComposeMatrixPage(LayoutMcpBridge *bridge, Json args);

} // namespace kelzo
