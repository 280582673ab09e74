#pragma once

// The edits that remove components and change them in place, shared by the
// component, review and group tools so that each works one way.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace kelzo {

namespace layout {
class LayoutEditSession;
}

// Puts the patch over the component: a null removes the key, "style" and
// "customValueMappings" merge key by key (null removes them).
void applyComponentPatch(Json &component, const Json &patch);

using RemovalPair = std::pair<QString, QString>;  // component id, page id
// Removes the components from their pages in the session's draft, takes them
// out of their groups, drops the variables only they used and the groups left
// empty, each change noted, and reports removed, leftComponentIds,
// removedVariableIds, removedEmptyGroupIds (when any), danglingReferences and
// a note when something is left unreferenced.
Json purgeDraftComponents(layout::LayoutEditSession &session, const QList<RemovalPair> &pairs);

} // namespace kelzo
