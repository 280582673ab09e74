/*
 * Runs the Commands tab's operations on commands, from the menu choice through the dialogs to the
 * edit of the open layout. An operation looks its command up by id, asks what it has to ask, and
 * gives editLayout a LayoutChange naming the touched ids together with a function that alters the
 * layout. A dialog suspends the coroutine, so a QPointer to the page is tested after the wait,
 * before the page is used again. The editor works through callbacks instead: it gets its inputs at
 * opening and hands its result to a save function.
 */
#include "ui/layout/commands/command_library_actions.h"

#include "core/app/app_context.h"
#include "core/layout/commands/command_library_edits.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/model/layout_device.h"
#include "platform/kelzo_exception.h"
#include "ui/base/popup_menu.h"
#include "ui/layout/commands/command_json_dialogs.h"
#include "ui/layout/commands/command_library_dialogs.h"
#include "ui/layout/commands/command_library_menus.h"
#include "ui/layout/commands/command_library_page.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/commands/insert_commands_customize_dialog.h"
#include "ui/layout/commands/insert_commands_on_layout_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/question_dialog.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace kelzo::layout {

namespace {

// Describes an edit for editLayout: the parts of the layout it touches and the ids of its
// commands. With `order` on, the folders part is marked beside the commands part, so
// commandChange({"a"}, true) gives commands | folders with the single id "a".
LayoutChange commandChange(const QStringList &ids, bool order)
{
    LayoutChange change;
    change.parts = order ? LayoutChange::Parts(LayoutChange::commands | LayoutChange::folders)
                         : LayoutChange::Parts(LayoutChange::commands);
    change.commandIds = ids;
    return change;
}

// Writes the groups collected from the editor back into the layout, matched by id. A group whose
// id the layout does not hold is passed over, not added. The list is applied in order, so when it
// holds the same id twice the later entry wins.
void replaceGroups(LayoutModel &layout, const QList<ButtonGroup> &groups)
{
    for (const ButtonGroup &group : groups)
        for (ButtonGroup &existing : layout.buttonGroups)
            if (existing.id == group.id) {
                existing = group;
                break;
            }
}

} // namespace

// The page is the QObject parent, so this object does not outlive it and the plain reference can
// be kept. For the same reason a page pointer found non-null after a wait also vouches for `this`.
CommandLibraryActions::CommandLibraryActions(CommandLibraryPage &page) : QObject(&page), m_page(page) {}

CustomCommandPage *CommandLibraryActions::editor() const
{
    return m_editor;
}

bool CommandLibraryActions::shown() const
{
    return m_page.isVisible();
}

// Returns a copy, not the model's own pointer, so that callers can keep the command across a
// dialog or an edit that changes the model's contents. None when the id is unknown.
std::optional<LayoutCommand> CommandLibraryActions::commandById(const QString &commandId) const
{
    if (const LayoutCommand *command = m_page.model().contents().command(commandId))
        return *command;
    return std::nullopt;
}

// m_editor is a QPointer and turns null once the editor is deleted. The methods that create an
// editor return early while it is set, which keeps it to one editor at a time.
void CommandLibraryActions::openEditor(CustomCommandPage *editor)
{
    m_editor = editor;
    editor->present(&m_page);
}

// Opens the editor without a command or a layout copy. Nothing is added to the layout until the
// editor calls onSave, so leaving the editor without saving changes nothing.
void CommandLibraryActions::showCreateCommandPage()
{
    if (!m_page.document() || m_editor)
        return;
    CustomCommandPage::Inputs inputs;
    // An unset address is passed on as an empty string.
    inputs.deviceIp = m_page.deviceRecord().ipaddr.isSet() ? m_page.deviceRecord().ipaddr.get() : QString();
    inputs.device = m_page.deviceRecord();
    inputs.executor = &m_page.appContext().commandExecutor();
    // The callback is stored in the editor and may run much later, so it holds a guarded pointer
    // and does nothing once the page is gone.
    const QPointer<CommandLibraryPage> page(&m_page);
    inputs.onSave = [page](const LayoutCommand &saved) {
        if (!page)
            return;
        // A new command needs both entries: the command itself and its place in the order list,
        // where commands are written with a "c:" prefix. A command with id "x1" is listed as
        // "c:x1".
        page->editLayout(commandChange({saved.id}, true), [&](LayoutModel &layout) {
            layout.commands.append(saved);
            layout.commandOrder.append(QStringLiteral("c:") + saved.id);
        });
    };
    openEditor(new CustomCommandPage(std::move(inputs)));
}

// Only custom commands can be edited; for another type, an unknown id or an editor already open
// the call does nothing.
void CommandLibraryActions::showEditCommandPage(const QString &commandId)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!m_page.document() || m_editor || !command || command->type != CommandType::custom)
        return;
    // The editor reads a copy; the groups it would write wait for its save,
    // so that the save is one edit.
    const std::shared_ptr<LayoutModel> copy = m_page.document()->draft();
    // Shared between putGroup, which fills the list while the editor is in use, and onSave, which
    // reads it. Both callbacks hold the pointer, so the list outlives this method.
    const auto groups = std::make_shared<QList<ButtonGroup>>();
    CustomCommandPage::Inputs inputs;
    inputs.command = command;
    // The editor gets a bare pointer into the draft. The draft is kept alive by onSave, which
    // captures `copy` although its body does not use it; dropping that capture would leave the
    // pointer dangling.
    inputs.layoutModel = copy.get();
    inputs.deviceIp = m_page.deviceRecord().ipaddr.isSet() ? m_page.deviceRecord().ipaddr.get() : QString();
    inputs.device = m_page.deviceRecord();
    inputs.executor = &m_page.appContext().commandExecutor();
    inputs.putGroup = [groups](const ButtonGroup &group) { groups->append(group); };
    const QPointer<CommandLibraryPage> page(&m_page);
    // The folder is remembered from the time of opening and put on the saved command, so the
    // folder id carried by the editor's result does not count.
    const std::optional<QString> folderId = command->folderId;
    inputs.onSave = [page, copy, groups, folderId](const LayoutCommand &saved) {
        if (!page)
            return;
        LayoutChange change = commandChange({saved.id}, true);
        // The groups part is marked only if the editor put at least one group, so a plain command
        // edit does not announce changed groups.
        if (!groups->isEmpty())
            change.parts |= LayoutChange::groups;
        // The groups and the command go in through one function, so they are a single edit of the
        // layout.
        page->editLayout(change, [&](LayoutModel &layout) {
            replaceGroups(layout, *groups);
            upsertLayoutCommand(layout, withFolder(saved, folderId));
        });
    };
    openEditor(new CustomCommandPage(std::move(inputs)));
}

// Edits several commands in one editor. It is set up like the single edit, with a draft, a shared
// group list and a guarded page, but the result comes back as a list and is written as one edit.
// An empty list opens nothing.
void CommandLibraryActions::openBatchCommandEditor(const QList<LayoutCommand> &commands)
{
    if (!m_page.document() || m_editor || commands.isEmpty())
        return;
    const std::shared_ptr<LayoutModel> copy = m_page.document()->draft();
    const auto groups = std::make_shared<QList<ButtonGroup>>();
    CustomCommandPage::Inputs inputs;
    // The single save has nothing to do here, since the result arrives through onBatchSave.
    inputs.onSave = [](const LayoutCommand &) {};
    inputs.layoutModel = copy.get();
    inputs.deviceIp = m_page.deviceRecord().ipaddr.isSet() ? m_page.deviceRecord().ipaddr.get() : QString();
    inputs.device = m_page.deviceRecord();
    inputs.executor = &m_page.appContext().commandExecutor();
    inputs.batchCommands = commands;
    inputs.putGroup = [groups](const ButtonGroup &group) { groups->append(group); };
    const QPointer<CommandLibraryPage> page(&m_page);
    // `copy` is captured only to keep the draft behind inputs.layoutModel alive as long as this
    // callback.
    inputs.onBatchSave = [page, copy, groups](const QList<LayoutCommand> &changed) {
        if (!page)
            return;
        QStringList ids;
        for (const LayoutCommand &command : changed)
            ids << command.id;
        LayoutChange change = commandChange(ids, true);
        if (!groups->isEmpty())
            change.parts |= LayoutChange::groups;
        page->editLayout(change, [&](LayoutModel &layout) {
            replaceGroups(layout, *groups);
            // Unlike the single edit, the commands are stored as the editor returns them, with
            // whatever folder id they carry.
            for (const LayoutCommand &command : changed)
                upsertLayoutCommand(layout, command);
        });
    };
    openEditor(new CustomCommandPage(std::move(inputs)));
}

// The id is taken by value because the coroutine is suspended while the question is open, and a
// reference to the caller's string could be dead by the time it resumes. Commands that are not
// custom are left alone.
QCoro::Task<> CommandLibraryActions::deleteCommand(QString commandId)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!m_page.document() || !command || command->type != CommandType::custom)
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const Question asked{QStringLiteral("deleteCommandDialog"), QStringLiteral("Delete Command"),
                         QStringLiteral("Are you sure you want to delete ") + inQuotes(command->name)
                             + QStringLiteral("?"),
                         QStringLiteral("Delete"), QuestionTone::destructive};
    const bool yes = co_await askQuestion(&m_page, asked);
    // The page can be destroyed while the question is open, so a yes alone is not enough to go on.
    if (!yes || !page)
        co_return;
    page->editLayout(commandChange({commandId}, true),
                     [&](LayoutModel &layout) { removeCommands(layout, {commandId}); });
}

// Any type of command can be duplicated; the copy becomes a custom one under a new id generated
// from the ids of the current layout. The source id goes along to insertCommandCopy.
void CommandLibraryActions::duplicateCommand(const QString &commandId)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!m_page.document() || !command)
        return;
    const LayoutCommand copy = cloneCommandAsNewCustom(*command, generateId(m_page.document()->layout().ids()));
    // editLayout returns false when the edit was not made, and then no message claims a copy.
    if (!m_page.editLayout(commandChange({copy.id}, true),
                           [&](LayoutModel &layout) { insertCommandCopy(layout, commandId, copy); }))
        return;
    if (shown())
        showNSnackbar(&m_page, QStringLiteral("Command duplicated"), kCommandsShortMessageSeconds);
}

QCoro::Task<> CommandLibraryActions::showCommandJsonViewer(QString commandId)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!command)
        co_return;
    co_await showReadonlyJsonDialog(&m_page, encodeCommandEnvelope(*command), QStringLiteral("Command JSON: ") + command->name);
}

// Replaces a custom command with pasted JSON. The checks and the edit run inside `apply`, while
// the paste dialog is still open, so a failure can be reported there and the text corrected.
QCoro::Task<> CommandLibraryActions::promptReplaceCommandFromJson(QString commandId)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!m_page.document() || !command || command->type != CommandType::custom)
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const std::optional<QString> folderId = command->folderId;
    // The step holds its own copies of the ids and a guarded page, since it runs whenever the user
    // confirms and possibly several times.
    const PasteJsonDialog::ApplyStep apply = [page, commandId, folderId](QString text) -> QCoro::Task<> {
        const LayoutCommand pasted = parseCommandPasteJson(text);
        // The id is compared before anything is edited. For command "a1", JSON with id "b2" stops
        // here with a message naming both; without the check the upsert would act on a different
        // command than the one chosen.
        if (pasted.id != commandId)
            throw KelzoException(QStringLiteral("JSON command id ") + inQuotes(pasted.id) + QStringLiteral(" must match ")
                                 + inQuotes(commandId));
        // A vanished page and a refused edit end in the same exception, because returning normally
        // would count as success and close the dialog.
        if (!page || !page->editLayout(commandChange({commandId}, true), [&](LayoutModel &layout) {
                upsertLayoutCommand(layout, withFolder(pasted, folderId));
            }))
            throw KelzoException(QStringLiteral("The layout cannot be changed now."));
        co_return;
    };
    co_await showPasteJsonDialog(&m_page,
                                 QStringLiteral("The command id in JSON must match ") + inQuotes(commandId)
                                     + QStringLiteral(". Folder membership is kept from the current command."),
                                 apply, QStringLiteral("Replace command from JSON"));
}

// Stores a copy of the command with the new folder id. None takes the command out of its folder;
// an unknown id does nothing.
void CommandLibraryActions::setCommandFolder(const QString &commandId, const std::optional<QString> &folderId)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!m_page.document() || !command)
        return;
    m_page.editLayout(commandChange({commandId}, true),
                      [&](LayoutModel &layout) { upsertLayoutCommand(layout, withFolder(*command, folderId)); });
}

// Moves several commands as one edit. The altered copies are gathered before the edit starts, so
// the edit function only writes; an id without a command adds no copy.
void CommandLibraryActions::setCommandsFolderBatch(const QStringList &ids, const std::optional<QString> &folderId)
{
    if (!m_page.document() || ids.isEmpty())
        return;
    QList<LayoutCommand> found;
    for (const QString &id : ids)
        if (const std::optional<LayoutCommand> command = commandById(id))
            found << withFolder(*command, folderId);
    m_page.editLayout(commandChange(ids, true), [&](LayoutModel &layout) {
        for (const LayoutCommand &command : std::as_const(found))
            upsertLayoutCommand(layout, command);
    });
}

// The question lists names in library order, not in the order of selection. If none of the
// selected ids belongs to a listed command there is nothing to ask about, and the method ends.
QCoro::Task<> CommandLibraryActions::deleteSelectedCommands()
{
    if (!m_page.document() || !shown() || m_page.model().selectedCommandIds().isEmpty())
        co_return;
    // Both the list and the set are copies taken before the question, so the commands deleted are
    // exactly those the user was shown.
    const QStringList selection = m_page.model().selectedCommandIds();
    const QSet<QString> ids(selection.cbegin(), selection.cend());
    QStringList names;
    for (const LayoutCommand *command : m_page.model().contents().orderedCommands())
        if (ids.contains(command->id))
            names << command->name;
    if (names.isEmpty())
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const Question asked{QStringLiteral("deleteSelectedDialog"), QStringLiteral("Delete selected commands"),
                         deleteSelectedCommandsText(names), QStringLiteral("Delete"), QuestionTone::destructive};
    const bool yes = co_await askQuestion(&m_page, asked);
    if (!yes || !page)
        co_return;
    // The selection changes before the edit's notice redraws the list.
    page->m_model.deselect(selection);
    const bool done = page->editLayout(commandChange(selection, true), [&](LayoutModel &layout) {
        removeCommands(layout, ids);
        layout.bumpModificationEpoch();
    });
    // The edit can run listeners, so visibility is read after it; a hidden tab gets no message.
    if (done && page->isVisible())
        showNSnackbar(page, QStringLiteral("Deleted ") + QString::number(names.size())
                                + QStringLiteral(" selected command(s)"),
                      kCommandsShortMessageSeconds);
}

// Two dialogs in a row: the target folder, then a confirmation. Cancelling either leaves the
// layout and the selection as they were.
QCoro::Task<> CommandLibraryActions::promptBulkMoveToFolder()
{
    if (!m_page.document() || m_page.model().selectedCommandIds().isEmpty())
        co_return;
    const qsizetype count = m_page.model().selectedCommandIds().size();
    // Copied because the list is used again after the wait, to turn the chosen id into a name.
    const QList<CommandFolder> folders = m_page.document()->layout().commandFolders;
    const QPointer<CommandLibraryPage> page(&m_page);
    const std::optional<QString> target = co_await chooseMoveTarget(&m_page, count, folders);
    // None means cancelled, while an empty id is a real answer, "No folder". The two must stay
    // apart: "" leads to the label "uncategorized" and a folder id of none, "f1" to that folder's
    // name and the id "f1".
    if (!target || !page)
        co_return;
    QString label = QStringLiteral("uncategorized");
    if (!target->isEmpty())
        for (const CommandFolder &folder : folders)
            if (folder.id == *target) {
                label = folder.name;
                break;
            }
    const QString amount = QString::number(count) + QStringLiteral(" command(s) to ");
    const Question asked{QStringLiteral("confirmMoveDialog"), QStringLiteral("Confirm move"),
                         QStringLiteral("Move ") + amount + inQuotes(label) + QStringLiteral("?"),
                         QStringLiteral("Move"), QuestionTone::plain};
    const bool yes = co_await askQuestion(&m_page, asked);
    if (!yes || !page || !page->isVisible())
        co_return;
    // The ids must be copied out before clearCommandSelection, which would otherwise leave nothing
    // to move.
    const QStringList selection = page->model().selectedCommandIds();
    const std::optional<QString> folderId = target->isEmpty() ? std::nullopt : target;
    // The selection empties before the edit's notice redraws the list.
    page->m_model.clearCommandSelection();
    setCommandsFolderBatch(selection, folderId);
    page->redraw();
    if (page->isVisible())
        showNSnackbar(page, QStringLiteral("Moved ") + amount + inQuotes(label), kCommandsMessageSeconds);
}

// Collects the checked commands in library order and passes them to the insert dialogs. Without
// pages or commands it ends silently; with commands but no selection it explains how to select.
QCoro::Task<> CommandLibraryActions::insertCommandsOnLayout()
{
    if (!m_page.document() || m_page.document()->layout().pages.isEmpty()
        || m_page.model().contents().orderedCommands().isEmpty())
        co_return;
    QList<LayoutCommand> chosen;
    for (const LayoutCommand *command : m_page.model().contents().orderedCommands())
        if (m_page.model().isSelected(command->id))
            chosen << *command;
    if (chosen.isEmpty()) {
        showNSnackbar(&m_page,
                      QStringLiteral("Select one or more commands (click Select, then use the checkboxes next to folders or "
                                     "commands). Or use a folder’s ⋮ menu → Insert folder on layout."),
                      kCommandsMessageSeconds);
        co_return;
    }
    co_await runInsertCommandsOnLayoutDialog(chosen);
}

// Asks first how each command should appear, then where to put the controls. Folder operations
// call it too, with commands of their own, so it does not look at the selection.
QCoro::Task<> CommandLibraryActions::runInsertCommandsOnLayoutDialog(QList<LayoutCommand> commands)
{
    if (!m_page.document() || !shown())
        co_return;
    const QPointer<CommandLibraryPage> page(&m_page);
    const QList<InsertCommandsCustomizeRow> rows = InsertCommandsCustomizeDialog::rowsFromCommands(commands);
    const std::optional<QHash<QString, InsertCommandCellType>> chosen =
        co_await InsertCommandsCustomizeDialog::ask(&m_page, rows);
    if (!chosen || !page || !page->document())
        co_return;
    // One type per command in the same order, because the two lists are handed over in parallel. A
    // command without an answer in the hash becomes a button.
    QList<InsertCommandCellType> types;
    for (const LayoutCommand &command : std::as_const(commands))
        types << chosen->value(command.id, InsertCommandCellType::button);
    // The shared pointer held in this frame keeps the document alive during the second dialog,
    // even if the page lets go of it.
    const std::shared_ptr<LayoutDocument> document = page->document();
    const std::optional<InsertCommandsOnLayoutOutcome> outcome =
        co_await InsertCommandsOnLayoutDialog::ask(page, commands, types, document);
    if (!outcome || !page || !page->isVisible())
        co_return;
    showNSnackbar(page, QStringLiteral("Added ") + QString::number(outcome->insertedCount) + QStringLiteral(" controls to ")
                            + inQuotes(outcome->pageName),
                  kCommandsMessageSeconds);
}

// Runs the choice without waiting for it: the two JSON operations are coroutines and are started
// detached. A value not listed here does nothing.
void CommandLibraryActions::onMoreChoice(const QString &commandId, const QString &value)
{
    if (value == QLatin1String("duplicate"))
        duplicateCommand(commandId);
    else if (value == QLatin1String("json"))
        detachShown(&m_page, showCommandJsonViewer(commandId), QStringLiteral("Showing the command's JSON"));
    else if (value == QLatin1String("pasteJson"))
        detachShown(&m_page, promptReplaceCommandFromJson(commandId), QStringLiteral("Replacing the command from JSON"));
}

// The command is read now only to learn whether it is custom, which decides how the menu is built.
// The choice carries the id and looks the command up again when it runs.
void CommandLibraryActions::showMoreMenu(const QString &commandId, QToolButton *anchor)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!command)
        return;
    QMenu *menu = buildCommandMoreMenu(&m_page, command->type == CommandType::custom);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this, [this, commandId](QAction *action) {
        const QString value = action->data().toString();
        // The menu is gone before the choice opens anything over the tab.
        QTimer::singleShot(0, this, [this, commandId, value] { onMoreChoice(commandId, value); });
    });
    popupInWindow(menu, anchor);
}

void CommandLibraryActions::showMoveMenu(const QString &commandId, QToolButton *anchor)
{
    const std::optional<LayoutCommand> command = commandById(commandId);
    if (!command || !m_page.document())
        return;
    QMenu *menu = buildMoveToFolderMenu(&m_page, m_page.document()->layout().commandFolders, command->folderId);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The folder id is copied out of the action first, since closing makes the menu delete itself
    // together with its actions. An empty id, the entry without a folder, is turned into none
    // before the move.
    connect(menu, &QMenu::triggered, this, [this, menu, commandId](QAction *action) {
        const QString folderId = action->data().toString();
        menu->close();
        // With `this` as the timer's context the call is dropped if the object is destroyed before
        // the event loop gets to it.
        QTimer::singleShot(0, this, [this, commandId, folderId] {
            setCommandFolder(commandId, folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId));
        });
    });
    popupInWindow(menu, anchor);
}

} // namespace kelzo::layout
