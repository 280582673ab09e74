#include "core/layout/commands/command_list_contents.h"

namespace kelzo::layout {

CommandListContents::CommandListContents(const QList<LayoutCommand> &deviceCommands, const LayoutCommandLibrary &layout)
{
    m_byId.reserve(deviceCommands.size() + layout.commands.size());
    const auto put = [this](const LayoutCommand &command) {
        const auto at = m_indexById.constFind(command.id);
        if (at != m_indexById.constEnd()) {
            m_byId[*at] = command;
            return;
        }
        m_indexById.insert(command.id, m_byId.size());
        m_byId << command;
    };
    for (const LayoutCommand &command : deviceCommands) {
        m_deviceIds.insert(command.id);
        put(command);
    }
    for (const LayoutCommand &command : layout.commands)
        put(command);

    QList<bool> taken(m_byId.size(), false);
    m_ordered.reserve(m_byId.size());
    QHash<QString, qsizetype> folderIndex;
    for (qsizetype i = 0; i < layout.commandFolders.size(); ++i)
        folderIndex.insert(layout.commandFolders.at(i).id, i);
    QList<bool> folderTaken(layout.commandFolders.size(), false);
    for (const QString &entry : layout.commandOrder) {
        if (entry.startsWith(QLatin1String("c:"))) {
            const auto at = m_indexById.constFind(entry.mid(2));
            if (at != m_indexById.constEnd() && !taken[*at]) {
                taken[*at] = true;
                m_ordered << &m_byId.at(*at);
            }
        } else if (entry.startsWith(QLatin1String("f:"))) {
            const auto at = folderIndex.constFind(entry.mid(2));
            if (at != folderIndex.constEnd() && !folderTaken[*at]) {
                folderTaken[*at] = true;
                m_folders << layout.commandFolders.at(*at);
            }
        }
    }
    for (qsizetype i = 0; i < m_byId.size(); ++i)
        if (!taken[i])
            m_ordered << &m_byId.at(i);
    for (qsizetype i = 0; i < layout.commandFolders.size(); ++i)
        if (!folderTaken[i])
            m_folders << layout.commandFolders.at(i);

    for (const CommandFolder &folder : std::as_const(layout.commandFolders))
        m_folderIds.insert(folder.id);
    for (const LayoutCommand *command : std::as_const(m_ordered)) {
        if (!command->folderId || command->folderId->isEmpty())
            m_uncategorized << command;
        else if (m_folderIds.contains(*command->folderId))
            m_inFolder[*command->folderId] << command;
        else
            m_orphaned << command;
    }
}

const LayoutCommand *CommandListContents::command(const QString &id) const
{
    const auto at = m_indexById.constFind(id);
    return at == m_indexById.constEnd() ? nullptr : &m_byId.at(*at);
}

} // namespace kelzo::layout
