#pragma once

// The Commands tab's operations on folders: add, rename, duplicate and
// delete (with or without their commands), the batch-edit chooser, inserting
// a folder's commands on a layout page, generating commands from a template,
// and the folder as JSON. Each change is one edit of the tab's open layout
// document.
#include "core/layout/model/command_folders.h"

#include <optional>

#include <QCoro/QCoroTask>
#include <QObject>

class QToolButton;

namespace kelzo::layout {

class CommandLibraryActions;
class CommandLibraryPage;

class CommandFolderActions : public QObject
{
    Q_OBJECT
public:
    CommandFolderActions(CommandLibraryPage &page, CommandLibraryActions &commands);

    QCoro::Task<> addFolder();
    QCoro::Task<> renameFolder(QString folderId);
    QCoro::Task<> deleteFolder(QString folderId, bool deleteCommands);
    void duplicateFolder(const QString &folderId);
    QCoro::Task<> showEditFolderDialog(QString folderId);
    QCoro::Task<> insertFolderCommandsOnLayout(QString folderId);
    QCoro::Task<> generateCommandsFromTemplate(QString folderId);
    QCoro::Task<> showFolderJsonViewer(QString folderId);
    QCoro::Task<> promptReplaceFolderFromJson(QString folderId);

    // The actions menu's value ("edit", "duplicate", ... "deleteWithCommands").
    void onFolderChoice(const QString &folderId, const QString &value);
    void showFolderMenu(const QString &folderId, QToolButton *anchor);

private:
    std::optional<CommandFolder> folderById(const QString &folderId) const;
    // The folder's commands in the tab's order, the filter aside.
    QList<LayoutCommand> commandsForFolder(const QString &folderId) const;

    CommandLibraryPage &m_page;
    CommandLibraryActions &m_commands;
};

} // namespace kelzo::layout
