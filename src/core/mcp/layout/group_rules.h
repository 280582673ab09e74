#pragma once

// What a button group written by an agent must look like before it enters
// the layout: members as texts, a whole column count, index mappings in the
// shape the layout reader takes, and a dropdown group's wire values, which
// its dropdown members then offer as their own.
#include "core/common/json.h"
#include "core/layout/model/button_group.h"

#include <QString>

namespace kelzo {

namespace layout {
class LayoutEditSession;
}

// Checks and rewrites "componentIds", "gridColumns" and "indexMappings" of
// the fields in place; the first fault throws McpToolException with a message
// that starts with the tool's name. The fields' other keys stay as given.
void layoutValidateGroupFields(Json &fields, const QString &toolName);
// A dropdown group carries a non-empty "optionsList" and, when it has labels,
// one label per option.
void layoutRequireDropdownGroupOptions(const Json &group, const QString &toolName);
bool layoutIsDropdownGroupChildType(const Json &childType);
// The group record as the layout reads it; one the reader does not take is
// refused as a layout the reader would not take ("layout_rejected").
layout::ButtonGroup layoutReadGroupRecord(const Json &record);
// Every dropdown member of a dropdown group gets its own copy of the group's
// options and labels (no labels list removes the member's), each noted.
void layoutSyncDropdownOptionsOntoDraftMembers(layout::LayoutEditSession &session, const layout::ButtonGroup &group);
// "direct" for no name, the canonical spelling of a known operation
// ("MULTIPLIER" → "multiply"), any other name trimmed.
QString layoutCanonicalIndexOperationType(const Json &operationType);

} // namespace kelzo
