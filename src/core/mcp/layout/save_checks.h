#pragma once

// What a whole-layout save checks before it stores the agent's document: the
// structural faults the application's reader would refuse, the components
// that would load as broken controls, the kit-stamped commands it would drop,
// and what changes against the stored layout; and the group index values it
// bakes into the layout read from it, on members that lack them.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

namespace layout {
class LayoutModel;
}
class LayoutMcpBridge;

// The numeric "groupIndexValues" under text keys, reals cut toward zero;
// none when there are none.
std::optional<Json> layoutBakedIndexValues(const Json &component);
// Gives each group member that carries no index values, of whatever kind,
// those of its place in the group; one {groupId, count} per group that got
// any.
Json layoutBakeMissingGroupIndexValues(layout::LayoutModel &layout);
// Empty when the document is well formed.
QStringList layoutStructuralIssues(const Json &tree);

// "existingPlaceholder" or "wouldBecomeBroken".
Json layoutBrokenControlReport(const Json &component, const QString &kind, const std::optional<QString> &pageId,
                               const std::optional<QString> &reason = std::nullopt);
// One report per stored placeholder and per component the application would
// read as one; the tree is not changed.
Json layoutScanBrokenControls(const Json &tree, LayoutMcpBridge &bridge);
// Stored commands stamped with a kit id that the new layout lacks, by id.
Json layoutDroppedKitCommands(const Json &before, const Json &after);
Json layoutSaveDiff(const Json &before, const Json &after);

// The name of a value's kind in these messages: int, double, bool, String,
// List, Map, null.
QString layoutCheckTypeName(const Json &value);

} // namespace kelzo
