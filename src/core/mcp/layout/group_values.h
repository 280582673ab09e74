#pragma once

// Button group members' index values, the variable a selectable control is
// bound to, and the label a control shows for a value, on the layout tree.
// Missing parts count as empty; a part of the wrong JSON type (an
// "indexMappings" that is not a list, a "type" that is not text) throws
// KelzoException, which fails the calling tool as an unexpected error.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace kelzo {

namespace layout {
class ButtonGroup;
class LayoutEditSession;
class LayoutModel;
class LayoutVariable;
class UIComponent;
}

// Index name → integer for the member at that position. A group is a grid
// with at least one column and two index mappings; the first mapping gets
// the row, the second the column, later ones the position. Baked values win.
Json layoutGroupIndexValues(const Json &group, qint64 position, const std::optional<Json> &existingBaked = std::nullopt);
Json layoutGroupIndexValues(const layout::ButtonGroup &group, qint64 position);
struct LayoutComponentReading {
    const Json *component = nullptr;
    QString pageId;
};
// The first page, in page order, whose "components" holds that id.
std::optional<LayoutComponentReading> layoutFindComponentAcrossPages(const Json &tree, const QString &componentId);

struct VariableSeed {
    std::optional<QString> optionWire;
    std::optional<QStringList> options;
};
bool layoutOptionsLookNumeric(const QStringList &options);
QString layoutInferVariableType(const QStringList &options);
// For "number" the number the trimmed option reads as (the text when it
// reads as none); the text for any other type.
Json layoutTypedOptionValue(const QString &option, const QString &type);
// Each element of a list as text; nothing for anything else.
QStringList layoutLooseTextList(const Json &value);
// The label the control shows for the value (or for no value).
QString layoutDisplayLabel(const Json &component, const std::optional<Json> &variableValue = std::nullopt);

// One detail per member of the group, in member order: where it sits, its
// computed and baked index values, its bindings, options, labels and frame.
Json layoutGroupMemberDetails(const Json &tree, const Json &group);
// A dropdown group's options win over the member's own; the member's own
// labels win over the group's. No labels at all gives none.
QStringList layoutEffectiveDropdownOptions(const Json &component, const Json *group);
std::optional<QStringList> layoutEffectiveDisplayLabels(const Json &component, const Json *group);
// The baked map holds exactly the computed keys, each as an equal integer.
bool layoutMapsEqual(const Json &computed, const Json &baked);

// --- the same rules on an edit session's draft, each change noted ---

struct DraftComponentLocation {
    std::shared_ptr<layout::UIComponent> component;
    QString pageId;
};
// The first page, in page order, that holds a component of that id.
std::optional<DraftComponentLocation> layoutFindDraftComponent(const layout::LayoutModel &draft, const QString &componentId);
// The draft's button groups changed.
void layoutNoteGroupsChanged(layout::LayoutEditSession &session);
// The member, changed in place on the draft.
void layoutNoteDraftComponentChanged(layout::LayoutEditSession &session, const DraftComponentLocation &member);
// The member's baked index values set (none clears them) on the kinds that
// keep them.
void layoutSetDraftIndexValues(layout::LayoutEditSession &session, const DraftComponentLocation &member,
                               const std::optional<Json> &values);
// Every member found on a page gets the values of its position.
void layoutRebakeDraftGroupMembers(layout::LayoutEditSession &session, const layout::ButtonGroup &group);
// Takes the id out of every group's members, drops the component's index
// values and re-bakes the last group that lost it; false when no group had it.
bool layoutRemoveDraftComponentFromGroups(layout::LayoutEditSession &session, const QString &componentId);
// The id of the variable the control (not yet in the draft) is bound to, its
// "variableId" set when it names none there, creating and seeding the
// variable when it is missing; none for a kind that takes no variable.
std::optional<QString> layoutBindDraftVariable(layout::LayoutEditSession &session, Json &component, const QString &pageId,
                                               const VariableSeed &seed = {});
// The draft's first variable of that id.
std::shared_ptr<layout::LayoutVariable> layoutFindDraftVariable(const layout::LayoutModel &draft, const QString &variableId);
// The same for a control of the draft.
std::optional<QString> layoutEnsureDraftVariable(layout::LayoutEditSession &session, const DraftComponentLocation &member,
                                                 const VariableSeed &seed = {});

} // namespace kelzo
