#pragma once

// Setting the variables of chosen dropdowns to one of their options in one
// go: the dropdowns of a group, dropdowns by id, or the dropdowns bound to
// variables, each variable once, on an edit session's draft.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

namespace layout {
class LayoutEditSession;
}

// One report entry per seeded variable, in target order: variableId, option,
// type, value, componentId, variable. Messages start with the label. A
// number variable stays a number when the option reads as one.
Json layoutSeedDropdownSelection(layout::LayoutEditSession &session, const std::optional<QString> &groupId, const std::optional<qint64> &optionIndex,
                                 const QString &label, const std::optional<QStringList> &componentIds,
                                 const std::optional<QString> &option, const std::optional<QStringList> &variableIds);

} // namespace kelzo
