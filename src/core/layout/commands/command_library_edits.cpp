#include "core/layout/commands/command_library_edits.h"

namespace kelzo::layout {

namespace {

constexpr qsizetype kNamedInDeleteQuestion = 6;

QString commandKey(const QString &id)
{
    return QStringLiteral("c:") + id;
}

QString folderKey(const QString &id)
{
    return QStringLiteral("f:") + id;
}

} // namespace

QString suggestDuplicateName(const QString &name, bool isFolder)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return isFolder ? QStringLiteral("Folder (copy)") : QStringLiteral("Command (copy)");
    if (trimmed.endsWith(QStringLiteral(" (copy)")))
        return trimmed;
    return trimmed + QStringLiteral(" (copy)");
}

LayoutCommand cloneCommandAsNewCustom(const LayoutCommand &source, const QString &id,
                                      const std::optional<QString> &folderId)
{
    LayoutCommand copy = source;
    copy.id = id;
    copy.name = suggestDuplicateName(source.name);
    copy.type = CommandType::custom;
    if (folderId)
        copy.folderId = folderId;
    return copy;
}

void upsertLayoutCommand(LayoutCommandLibrary &library, const LayoutCommand &command)
{
    for (LayoutCommand &existing : library.commands)
        if (existing.id == command.id) {
            existing = command;
            return;
        }
    library.commands.append(command);
    if (!library.commandOrder.contains(commandKey(command.id)))
        library.commandOrder.append(commandKey(command.id));
}

LayoutCommand withFolder(LayoutCommand command, const std::optional<QString> &folderId)
{
    command.folderId = folderId;
    return command;
}

void insertCommandCopy(LayoutCommandLibrary &library, const QString &sourceId, const LayoutCommand &copy)
{
    library.commands.append(copy);
    const QString key = commandKey(copy.id);
    library.commandOrder.removeAll(key);
    const qsizetype at = library.commandOrder.indexOf(commandKey(sourceId));
    if (at >= 0)
        library.commandOrder.insert(at + 1, key);
    else
        library.commandOrder.append(key);
}

void removeCommands(LayoutCommandLibrary &library, const QSet<QString> &ids)
{
    library.commands.removeIf([&](const LayoutCommand &c) { return ids.contains(c.id); });
    library.commandOrder.removeIf([&](const QString &entry) {
        return entry.startsWith(QStringLiteral("c:")) && ids.contains(entry.mid(2));
    });
}

void appendFolder(LayoutCommandLibrary &library, const CommandFolder &folder)
{
    library.commandFolders.append(folder);
    library.commandOrder.append(folderKey(folder.id));
}

QStringList deleteFolder(LayoutCommandLibrary &library, const QString &folderId, bool withCommands)
{
    library.commandFolders.removeIf([&](const CommandFolder &f) { return f.id == folderId; });
    library.commandOrder.removeAll(folderKey(folderId));
    QStringList removed;
    for (LayoutCommand &command : library.commands) {
        if (command.folderId != folderId)
            continue;
        if (withCommands)
            removed << command.id;
        else
            command.folderId.reset();
    }
    if (withCommands)
        removeCommands(library, QSet<QString>(removed.cbegin(), removed.cend()));
    return removed;
}

void insertFolderCopy(LayoutCommandLibrary &library, const QString &sourceFolderId, const CommandFolder &copy,
                      const QList<LayoutCommand> &commandCopies)
{
    library.commandFolders.append(copy);
    QStringList entries{folderKey(copy.id)};
    for (const LayoutCommand &command : commandCopies) {
        library.commandOrder.removeAll(commandKey(command.id));
        library.commands.append(command);
        entries << commandKey(command.id);
    }
    const qsizetype at = library.commandOrder.indexOf(folderKey(sourceFolderId));
    if (at < 0) {
        library.commandOrder << entries;
        return;
    }
    for (qsizetype k = 0; k < entries.size(); ++k)
        library.commandOrder.insert(at + 1 + k, entries.at(k));
}

QString deleteSelectedCommandsText(const QStringList &names)
{
    QString listed = names.mid(0, kNamedInDeleteQuestion).join(QStringLiteral(", "));
    if (names.size() > kNamedInDeleteQuestion)
        listed += QStringLiteral(", ...");
    return QStringLiteral("Delete ") + QString::number(names.size()) + QStringLiteral(" selected command(s)?\n\n")
           + listed + QStringLiteral("\n\nThis only removes commands (not folders).");
}

} // namespace kelzo::layout
