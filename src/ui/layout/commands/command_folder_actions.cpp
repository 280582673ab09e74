#include "ui/layout/commands/command_folder_actions.h"

#include "core/layout/commands/command_library_edits.h"
#include "core/layout/commands/insert_generated_commands.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/model/layout_device.h"
#include "platform/kelzo_exception.h"
#include "ui/base/popup_menu.h"
#include "ui/layout/commands/batch_edit_chooser_dialog.h"
#include "ui/layout/commands/command_json_dialogs.h"
#include "ui/layout/commands/command_library_actions.h"
#include "ui/layout/commands/command_library_dialogs.h"
#include "ui/layout/commands/command_library_menus.h"
#include "ui/layout/commands/command_library_page.h"
#include "ui/layout/commands/generate_folder_commands_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/question_dialog.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace kelzo::layout {

namespace {

LayoutChange folderChange(const QStringList &commandIds = {}, bool commands = false)
{
    LayoutChange change;
    change.parts = commands || !commandIds.isEmpty() ? LayoutChange::Parts(LayoutChange::folders | LayoutChange::commands)
                                                     : LayoutChange::Parts(LayoutChange::folders);
    change.commandIds = commandIds;
    return change;
}

} // namespace

CommandFolderActions::CommandFolderActions(CommandLibraryPage &page, CommandLibraryActions &commands)
    : QObject(&page), m_page(page), m_commands(commands)
{
}

std::optional<CommandFolder> CommandFolderActions::folderById(const QString &folderId) const
{
    if (!m_page.document())
        return std::nullopt;
    for (const CommandFolder &folder : m_page.document()->layout().commandFolders)
        if (folder.id == folderId)
            return folder;
    return std::nullopt;
}

QList<LayoutCommand> CommandFolderActions::commandsForFolder(const QString &folderId) const
{
    QList<LayoutCommand> list;
    for (const LayoutCommand *command : m_page.model().contents().commandsForFolder(folderId))
        list << *command;
    return list;
}

QCoro::Task<> CommandFolderActions::addFolder()
{
    if (!m_page.document())
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const std::optional<QString> name =
        co_await askFolderName(&m_page, QStringLiteral("newFolderDialog"), QStringLiteral("New Folder"),
                               QStringLiteral("New Folder"), QStringLiteral("Create"), true);
    if (!name || !page || !page->document())
        co_return;
    // An id of the layout's source: two folders made within one millisecond
    // must not share one, since deleting a folder removes every folder of its id.
    const CommandFolder folder{generateId(page->document()->layout().ids()),
                               name->isEmpty() ? QStringLiteral("New Folder") : *name};
    page->m_model.setFolderOpen(folder.id, true);
    page->editLayout(folderChange(), [&](LayoutModel &layout) { appendFolder(layout, folder); });
}

QCoro::Task<> CommandFolderActions::renameFolder(QString folderId)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder)
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const std::optional<QString> name = co_await askFolderName(&m_page, QStringLiteral("renameFolderDialog"),
                                                               QStringLiteral("Rename Folder"), folder->name,
                                                               QStringLiteral("Save"), false);
    if (!name || !page || !page->document())
        co_return;
    page->editLayout(folderChange(), [&](LayoutModel &layout) {
        for (CommandFolder &each : layout.commandFolders)
            if (each.id == folderId)
                each.name = *name;
    });
}

QCoro::Task<> CommandFolderActions::deleteFolder(QString folderId, bool deleteCommands)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder)
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const QString text = QStringLiteral("Delete folder ") + inQuotes(folder->name)
                         + (deleteCommands ? QStringLiteral(" and all commands in it? This cannot be undone.")
                                           : QStringLiteral("? Commands in this folder will become uncategorized."));
    const Question asked{QStringLiteral("deleteFolderDialog"), QStringLiteral("Delete Folder"), text,
                         QStringLiteral("Delete"), QuestionTone::destructive};
    const bool yes = co_await askQuestion(&m_page, asked);
    if (!yes || !page || !page->document())
        co_return;
    QStringList inFolder;
    for (const LayoutCommand &command : page->document()->layout().commands)
        if (command.folderId == folderId)
            inFolder << command.id;
    // The selection loses the removed commands before the edit's notice redraws the list.
    if (deleteCommands)
        page->m_model.deselect(inFolder);
    page->editLayout(folderChange(inFolder),
                     [&](LayoutModel &layout) { layout::deleteFolder(layout, folderId, deleteCommands); });
}

void CommandFolderActions::duplicateFolder(const QString &folderId)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder)
        return;
    LayoutIds &ids = m_page.document()->layout().ids();
    const CommandFolder copy{generateId(ids), suggestDuplicateName(folder->name, true)};
    // Each copy takes an id of the layout's source, so no two copies (nor a
    // later duplicate) share one.
    QList<LayoutCommand> copies;
    QStringList copyIds;
    for (const LayoutCommand &command : commandsForFolder(folderId)) {
        copies << cloneCommandAsNewCustom(command, generateId(ids), copy.id);
        copyIds << copies.last().id;
    }
    m_page.m_model.setFolderOpen(copy.id, true);
    if (!m_page.editLayout(folderChange(copyIds),
                           [&](LayoutModel &layout) { insertFolderCopy(layout, folderId, copy, copies); }))
        return;
    if (m_page.isVisible())
        showNSnackbar(&m_page,
                      copies.isEmpty() ? QStringLiteral("Folder duplicated (empty)")
                                       : QStringLiteral("Folder duplicated with ") + QString::number(copies.size())
                                             + QStringLiteral(" command(s)"),
                      kCommandsShortMessageSeconds);
}

QCoro::Task<> CommandFolderActions::showEditFolderDialog(QString folderId)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder)
        co_return;
    const QList<LayoutCommand> commands = commandsForFolder(folderId);
    const QPointer<CommandLibraryPage> page(&m_page);
    const std::optional<QList<LayoutCommand>> chosen = co_await BatchEditChooserDialog::ask(&m_page, folder->name, commands);
    if (!chosen || chosen->isEmpty() || !page)
        co_return;
    m_commands.openBatchCommandEditor(*chosen);
}

QCoro::Task<> CommandFolderActions::insertFolderCommandsOnLayout(QString folderId)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder || m_page.document()->layout().pages.isEmpty())
        co_return;
    QList<LayoutCommand> shown;
    for (const LayoutCommand *command : m_page.model().filtered(m_page.model().contents().commandsForFolder(folderId)))
        shown << *command;
    if (shown.isEmpty()) {
        showNSnackbar(&m_page,
                      QStringLiteral("No commands in folder ") + inQuotes(folder->name)
                          + (m_page.model().query().isEmpty() ? QString() : QStringLiteral(" matching the current filter"))
                          + QStringLiteral("."),
                      kCommandsMessageSeconds);
        co_return;
    }
    co_await m_commands.runInsertCommandsOnLayoutDialog(shown);
}

QCoro::Task<> CommandFolderActions::generateCommandsFromTemplate(QString folderId)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder || !m_page.isVisible())
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const QString address = m_page.deviceRecord().ipaddr.isSet() ? m_page.deviceRecord().ipaddr.get() : QString();
    const LayoutCommandLibrary library = m_page.document()->layout();
    const std::optional<GenerateFolderCommandsOutcome> outcome =
        co_await GenerateFolderCommandsDialog::ask(&m_page, address, *folder, library);
    if (!outcome || outcome->commands.isEmpty() || !page || !page->isVisible() || !page->document())
        co_return;
    QStringList ids;
    for (const LayoutCommand &command : outcome->commands)
        ids << command.id;
    if (!page->editLayout(folderChange(ids), [&](LayoutModel &layout) {
            insertGeneratedCommandsInOrder(layout, folderId, outcome->commands);
            layout.bumpModificationEpoch();
        }))
        co_return;
    if (page->isVisible())
        showNSnackbar(page, QStringLiteral("Added ") + QString::number(ids.size()) + QStringLiteral(" command(s) to ")
                                + inQuotes(folder->name),
                      kCommandsShortMessageSeconds);
}

QCoro::Task<> CommandFolderActions::showFolderJsonViewer(QString folderId)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder)
        co_return;
    co_await showReadonlyJsonDialog(&m_page, encodeFolderBundle(m_page.document()->layout(), *folder),
                                    QStringLiteral("Folder JSON: ") + folder->name);
}

QCoro::Task<> CommandFolderActions::promptReplaceFolderFromJson(QString folderId)
{
    const std::optional<CommandFolder> folder = folderById(folderId);
    if (!folder)
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const qsizetype count = m_page.model().contents().commandsForFolder(folderId).size();
    const Question asked{QStringLiteral("replaceFolderQuestion"), QStringLiteral("Replace folder from JSON?"),
                         QStringLiteral("This removes all ") + QString::number(count) + QStringLiteral(" command(s) in ")
                             + inQuotes(folder->name)
                             + QStringLiteral(" and replaces them with the pasted bundle. Button groups that reference "
                                              "removed command ids may need fixing in the layout editor."),
                         QStringLiteral("Continue"), QuestionTone::plain};
    const bool yes = co_await askQuestion(&m_page, asked);
    if (!yes || !page || !page->isVisible())
        co_return;
    const CommandFolder target = *folder;
    const PasteJsonDialog::ApplyStep apply = [page, target](QString text) -> QCoro::Task<> {
        // The bundle is checked whole before the layout changes, so a refused
        // one leaves the document untold.
        if (!page || !page->editLayout(folderChange({}, true), [&](LayoutModel &layout) {
                applyFolderBundleImportFromJsonString(layout, target, text);
            }))
            throw KelzoException(QStringLiteral("The layout cannot be changed now."));
        co_return;
    };
    co_await showPasteJsonDialog(page,
                                 QStringLiteral("Paste a kelzoCommandFolderBundle object. Command ids must not conflict "
                                                "with commands outside this folder."),
                                 apply, QStringLiteral("Paste folder JSON"));
}

void CommandFolderActions::onFolderChoice(const QString &folderId, const QString &value)
{
    if (value == QLatin1String("edit"))
        detachShown(&m_page, showEditFolderDialog(folderId), QStringLiteral("Choosing commands to edit"));
    else if (value == QLatin1String("duplicate"))
        duplicateFolder(folderId);
    else if (value == QLatin1String("insertLayout"))
        detachShown(&m_page, insertFolderCommandsOnLayout(folderId), QStringLiteral("Inserting commands on the layout"));
    else if (value == QLatin1String("generateFromTemplate"))
        detachShown(&m_page, generateCommandsFromTemplate(folderId), QStringLiteral("Generating commands"));
    else if (value == QLatin1String("copyJson"))
        detachShown(&m_page, showFolderJsonViewer(folderId), QStringLiteral("Showing the folder's JSON"));
    else if (value == QLatin1String("pasteJson"))
        detachShown(&m_page, promptReplaceFolderFromJson(folderId), QStringLiteral("Replacing the folder from JSON"));
    else if (value == QLatin1String("rename"))
        detachShown(&m_page, renameFolder(folderId), QStringLiteral("Renaming the folder"));
    else if (value == QLatin1String("delete"))
        detachShown(&m_page, deleteFolder(folderId, false), QStringLiteral("Deleting the folder"));
    else if (value == QLatin1String("deleteWithCommands"))
        detachShown(&m_page, deleteFolder(folderId, true), QStringLiteral("Deleting the folder"));
}

void CommandFolderActions::showFolderMenu(const QString &folderId, QToolButton *anchor)
{
    QMenu *menu = buildFolderActionsMenu(&m_page);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this, [this, folderId](QAction *action) {
        const QString value = action->data().toString();
        // The menu is gone before the choice opens anything over the tab.
        QTimer::singleShot(0, this, [this, folderId, value] { onFolderChoice(folderId, value); });
    });
    popupInWindow(menu, anchor);
}

} // namespace kelzo::layout
