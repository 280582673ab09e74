#pragma once

// The menus of the Commands tab's rows and folder headers. Each entry's
// data is its value ("duplicate", "edit", ...), or for the move-to-folder
// menu the folder id (an empty id for "No folder"); the caller owns the menu.
#include "core/layout/model/command_folders.h"

#include <optional>

class QMenu;
class QWidget;

namespace kelzo::layout {

QMenu *buildCommandMoreMenu(QWidget *parent, bool customCommand);
// The current folder's entry carries a check mark after its name.
QMenu *buildMoveToFolderMenu(QWidget *parent, const QList<CommandFolder> &folders, const std::optional<QString> &current);
QMenu *buildFolderActionsMenu(QWidget *parent);

} // namespace kelzo::layout
