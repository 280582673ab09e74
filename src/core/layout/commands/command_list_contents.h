#pragma once

// The commands a layout device can run from its layout, gathered once as the
// commands tab lists them: the device's library commands with the stored
// commands over them, in the layout's display order, with the folders in
// theirs, and each command's section (its folder, "Uncategorized" or an
// invalid folder reference). Damaged order entries are passed over, not
// repaired.
#include "core/layout/model/command_folders.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kelzo::layout {

class CommandListContents
{
public:
    CommandListContents() = default;
    CommandListContents(const QList<LayoutCommand> &deviceCommands, const LayoutCommandLibrary &layout);

    // Every command by id in insertion order: the device's first, then the
    // stored ones; a stored command with a device command's id takes its place.
    const QList<LayoutCommand> &commandsById() const { return m_byId; }
    const LayoutCommand *command(const QString &id) const;
    bool isDeviceCommand(const QString &id) const { return m_deviceIds.contains(id); }

    // The "c:" entries first, each once, then the commands without one.
    const QList<const LayoutCommand *> &orderedCommands() const { return m_ordered; }
    // The "f:" entries first, each once, then the remaining folders.
    const QList<CommandFolder> &orderedFolders() const { return m_folders; }
    const QSet<QString> &existingFolderIds() const { return m_folderIds; }

    QList<const LayoutCommand *> commandsForFolder(const QString &folderId) const { return m_inFolder.value(folderId); }
    const QList<const LayoutCommand *> &uncategorizedCommands() const { return m_uncategorized; }
    const QList<const LayoutCommand *> &orphanedFolderCommands() const { return m_orphaned; }

private:
    QList<LayoutCommand> m_byId;
    QHash<QString, qsizetype> m_indexById;
    QSet<QString> m_deviceIds;
    QList<const LayoutCommand *> m_ordered;
    QList<CommandFolder> m_folders;
    QSet<QString> m_folderIds;
    QHash<QString, QList<const LayoutCommand *>> m_inFolder;
    QList<const LayoutCommand *> m_uncategorized;
    QList<const LayoutCommand *> m_orphaned;
};

} // namespace kelzo::layout
