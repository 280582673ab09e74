#pragma once

// The Commands tab's operations on commands: create and edit in the command
// editor, duplicate, delete, move to a folder, show and replace as JSON, the
// bulk delete and move of the selection, and putting commands on a layout
// page. Each change is one edit of the tab's open layout document; the
// dialogs and the editor are awaited, and what follows them runs only while
// the tab still shows.
#include "core/layout/model/layout_command.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

class QToolButton;

namespace kelzo::layout {

class CommandLibraryPage;
class CustomCommandPage;
struct LayoutChange;
class LayoutModel;

class CommandLibraryActions : public QObject
{
    Q_OBJECT
public:
    explicit CommandLibraryActions(CommandLibraryPage &page);

    void showCreateCommandPage();
    void showEditCommandPage(const QString &commandId);
    QCoro::Task<> deleteCommand(QString commandId);
    void duplicateCommand(const QString &commandId);
    QCoro::Task<> showCommandJsonViewer(QString commandId);
    QCoro::Task<> promptReplaceCommandFromJson(QString commandId);
    // None for "No folder".
    void setCommandFolder(const QString &commandId, const std::optional<QString> &folderId);
    QCoro::Task<> deleteSelectedCommands();
    QCoro::Task<> promptBulkMoveToFolder();
    QCoro::Task<> insertCommandsOnLayout();

    // Shared with the folder operations.
    QCoro::Task<> runInsertCommandsOnLayoutDialog(QList<LayoutCommand> commands);
    void openBatchCommandEditor(const QList<LayoutCommand> &commands);
    void setCommandsFolderBatch(const QStringList &ids, const std::optional<QString> &folderId);
    // The editor while it is open.
    CustomCommandPage *editor() const;

    // The "More" menu's value ("duplicate", "json", "pasteJson").
    void onMoreChoice(const QString &commandId, const QString &value);
    void showMoreMenu(const QString &commandId, QToolButton *anchor);
    void showMoveMenu(const QString &commandId, QToolButton *anchor);

private:
    std::optional<LayoutCommand> commandById(const QString &commandId) const;
    // Opens the editor over the tab: on the navigator when there is one.
    void openEditor(CustomCommandPage *editor);
    bool shown() const;

    CommandLibraryPage &m_page;
    QPointer<CustomCommandPage> m_editor;
};

} // namespace kelzo::layout
