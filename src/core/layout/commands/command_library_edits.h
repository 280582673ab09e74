#pragma once

// The changes the Commands tab makes to a layout's command library, each on
// the library alone so that the tab runs it inside one document edit:
// replacing or adding a command, copies of commands and folders placed after
// their sources, removals with their order entries, and moves between
// folders. The ids come from the caller.
#include "core/layout/model/command_folders.h"

#include <QSet>
#include <optional>

namespace kelzo::layout {

// The trimmed name followed by " (copy)"; "Command (copy)" or "Folder (copy)"
// for a blank name; a name that already ends with " (copy)" as it is.
QString suggestDuplicateName(const QString &name, bool isFolder = false);

// A custom command with every field of `source` but the id, the name (its
// duplicate name) and, when one is given, the folder.
LayoutCommand cloneCommandAsNewCustom(const LayoutCommand &source, const QString &id,
                                      const std::optional<QString> &folderId = std::nullopt);

// Replaces the stored command of that id in place; otherwise appends it with
// its "c:" entry (unless the entry is there already).
void upsertLayoutCommand(LayoutCommandLibrary &library, const LayoutCommand &command);

// The command with its folder set, or without one.
LayoutCommand withFolder(LayoutCommand command, const std::optional<QString> &folderId);

// Appends the copy; its "c:" entry goes right after the first entry of the
// source, else at the end.
void insertCommandCopy(LayoutCommandLibrary &library, const QString &sourceId, const LayoutCommand &copy);

// Every stored command of those ids and their "c:" entries.
void removeCommands(LayoutCommandLibrary &library, const QSet<QString> &ids);

void appendFolder(LayoutCommandLibrary &library, const CommandFolder &folder);

// Removes every folder of that id and its "f:" entries. With its commands the
// stored commands of the folder go too (their ids are returned); without, they
// become uncategorized where they stand.
QStringList deleteFolder(LayoutCommandLibrary &library, const QString &folderId, bool withCommands);

// The copy of a folder and the copies of its commands: the folder's "f:" entry
// right after the source's and the copies' "c:" entries right after it, else
// all of them at the end.
void insertFolderCopy(LayoutCommandLibrary &library, const QString &sourceFolderId, const CommandFolder &copy,
                      const QList<LayoutCommand> &commandCopies);

// "Delete n selected command(s)?" with the first six names (then ", ...").
QString deleteSelectedCommandsText(const QStringList &names);

} // namespace kelzo::layout
