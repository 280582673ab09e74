#pragma once

// Custom value mappings: the placeholder names a control's table may hold,
// the table edits behind the mapping rows, and what a renamed placeholder
// brings along (the commands the control is bound to, a group's templates).
// Tables are JSON objects in insertion order; every edit makes a new table.
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/toggle_button_component.h"

#include <optional>

namespace kelzo::layout {

inline constexpr char16_t kCustomValuePlaceholderNamePattern[] = u"^[a-zA-Z_][a-zA-Z0-9_]*$";
// Filled live by dropdowns and sliders while they run.
inline constexpr char16_t kRuntimeInjectedPlaceholderName[] = u"selectedValue";
inline constexpr char16_t kSharedCommandsLeftMessage[] =
    u"Placeholder renamed on this control only. Shared commands were left unchanged \u2014 update their templates if needed.";

// The trimmed text when it is a valid name that is allowed; none otherwise.
std::optional<QString> normalizeCustomValuePlaceholderName(const QString &text, bool allowRuntimeInjectedNames);
// Why the typed name cannot replace `currentKey` in `table`, or none.
std::optional<QString> customValuePlaceholderNameError(const QString &typed, bool allowRuntimeInjectedNames,
                                                       const QString &currentKey, const Json &table);
// The table with `oldKey` taken out and the new name added at the end with
// its value; none when the name is invalid, unchanged or already taken.
std::optional<Json> renameCustomValueMappingKey(const Json &table, const QString &oldKey, const QString &newText,
                                                bool allowRuntimeInjectedNames);
// "value" + n for the lowest n from 1 that is not a key of the table.
QString nextCustomValueMappingKey(const Json &table);

// The row operations, each on a copy: the next free key with "" appended;
// the key set to the value (appended when absent); the key taken out.
Json withNextCustomValueMapping(const Json &table);
Json withCustomValueMapping(const Json &table, const QString &key, const QString &value);
Json withoutCustomValueMapping(const Json &table, const QString &key);
// A value as the rows show it: a text as it stands, anything else as JSON.
QString customValueMappingText(const Json &value);

// Every "{{from}}" replaced by "{{to}}", left to right without overlaps.
QString rewriteCustomValuePlaceholderInText(const QString &text, const QString &from, const QString &to);
// The command with the placeholder renamed in its target, advanced HTTP
// request and payload; equal to the given command when nothing changes. A
// payload kept only as hexadecimal bytes is rewritten byte for byte, so
// bytes that are no text and backslash pairs reach the device as before.
LayoutCommand rewriteLayoutCommandCustomValuePlaceholder(const LayoutCommand &command, const QString &from,
                                                         const QString &to);
// The group with the placeholder renamed in its command template, label
// template and target (none stays none).
ButtonGroup rewriteGroupCustomValuePlaceholder(const ButtonGroup &group, const QString &from, const QString &to);

bool componentReferencesCommand(const UIComponent &component, const QString &commandId);
// The command ids a component is bound to, entries possibly none.
OptionalTexts boundCommandIdsForCustomValueRename(const UIComponent &component);
// Whether only `component` (or only `group` and its members) uses the
// command: components, groups, macro steps, popup-menu items, stream
// previews' tap actions and other commands' re-authentication all count.
bool canSafelyRewriteLayoutCommand(const LayoutModel &layout, const QString &commandId, const UIComponent *component,
                                   const ButtonGroup *group);

struct PlaceholderRenameRewrite
{
    // To put in place of the layout's commands with their ids.
    QList<LayoutCommand> commands;
    // A bound command held the placeholder and is used elsewhere too.
    bool sharedCommandLeft = false;
};

// The rewritten commands after `from` became `to` in the table of the
// component or group: the given ids, else the group's shared command, else
// the component's bound commands.
PlaceholderRenameRewrite rewriteBoundCommandsOnPlaceholderRename(const LayoutModel &layout, const QString &from,
                                                                 const QString &to,
                                                                 const std::optional<OptionalTexts> &commandIds,
                                                                 const UIComponent *component,
                                                                 const ButtonGroup *group);

} // namespace kelzo::layout
