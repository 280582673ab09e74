#pragma once

// What the property panel's command and macro pickers offer for a filter
// text, how a command is named in them, and the small look-ups the sections
// share (a variable by id, the menu label of a stream source).
#include "core/layout/model/command_folders.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_macro.h"
#include "core/layout/model/layout_variable.h"

#include <memory>
#include <optional>

namespace kelzo::layout {

// The folder's name; none for an empty id or one no folder has.
std::optional<QString> resolvedFolderTitle(const QList<CommandFolder> &folders, const std::optional<QString> &folderId);
// The name, then the folder in brackets, or " (?)" for a folder that is gone.
QString commandPickerDisplayName(const LayoutCommand &command, const QList<CommandFolder> &folders);

// The commands whose name, id, payload text, HTTP request text, folder title
// or folder id holds the trimmed, lower-cased filter, in library order; the
// bound command, when the filter left it out, first.
QList<LayoutCommand> filteredCommandsWithSelected(const QList<LayoutCommand> &commands,
                                                  const QList<CommandFolder> &folders, const QString &filter,
                                                  const std::optional<QString> &selectedCommandId);
// The same over a macro's name, id and trigger ("manual", "timer").
QList<LayoutMacro> filteredMacrosWithSelected(const QList<LayoutMacro> &macros, const QString &filter,
                                              const std::optional<QString> &selectedMacroId);

std::shared_ptr<LayoutVariable> firstVariableById(const QList<std::shared_ptr<LayoutVariable>> &variables,
                                                  const QString &id);

// A value that is not all digits names itself; a numbered one is named after
// the URL's last path segment, else its host, else the value.
QString streamSourceMenuLabel(const QString &value, const QString &url);

} // namespace kelzo::layout
