#pragma once

#include "core/mcp/mcp_protocol.h"

#include <QString>

namespace kelzo {

namespace layout {
struct LayoutReadReport;
}

// Which device of an operation no reader accepts, and what force:true would do.
enum class McpUnreadableSide { target, source, destination };

McpToolException mcpUnreadableLayoutRefusal(const QString &deviceId, const layout::LayoutReadReport &report,
                                            McpUnreadableSide side = McpUnreadableSide::target);

} // namespace kelzo
