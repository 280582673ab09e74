#pragma once

// Adds generated commands to a layout's library in one folder, keeping their
// order and placing them after the folder's other commands in the display order.
#include "core/layout/model/command_folders.h"

namespace kelzo::layout {

// Nothing for an empty list. The commands are appended to the library; their
// "c:" entries (those not yet present) go right after the last "c:" entry of
// a command in the folder, else right after the folder's "f:" entry, else at
// the end.
void insertGeneratedCommandsInOrder(LayoutCommandLibrary &model, const QString &folderId,
                                    const QList<LayoutCommand> &commands);

} // namespace kelzo::layout
