#pragma once

// A layout as an agent that cannot see the screen reads it: per page, one
// line per component (kind, whole-number geometry, the label it shows now,
// colours, a mark when it reaches past the canvas) and a 40 × 20 character
// map in which each component fills its cells with its kind's first letter.
#include "core/common/json.h"

#include <QString>
#include <optional>

namespace kelzo {

class LayoutMcpBridge;

// {"pages": [...]}: the pages whose id equals pageId (as stored), or all.
// Labels use the live value of the device's own open layout, else the
// variable's stored value. Throws McpToolException for a geometry or id of
// the wrong JSON type.
Json layoutOverviewBundle(const Json &tree, LayoutMcpBridge &bridge, const QString &deviceId,
                          const std::optional<Json> &pageId = std::nullopt);
Json layoutOverviewForPage(const Json &tree, const Json &page, LayoutMcpBridge &bridge, const QString &deviceId);

} // namespace kelzo
