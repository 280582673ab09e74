/*
 * Decides, by issue category, whether a finding can be cleared, remapped or shown in the editor,
 * and carries out the repairs directly on the shared m_in.layout. The test methods are const and
 * gate the repair methods, which hand most edits to LayoutRecoveryFixes. Batch and bulk runs take
 * an undo snapshot before the first edit, then end in afterBulk; a remap or a created folder ends
 * in afterIssueMutation. Both endings update the selection, redraw, notify the host and show a
 * message, in that order. The methods that wait for a dialog check, once resumed, that the page
 * still exists and is not closed before they touch a member.
 */
#include "ui/layout/recovery/layout_recovery_wizard.h"
#include "ui/layout/recovery/layout_recovery_steps.h"

#include "core/layout/analysis/layout_recovery_fixes.h"
#include "core/layout/exec/scheduler/scheduler_command_library.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/storage/layout_serializer.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::layout {

// --- tests of an issue ---

bool LayoutRecoveryWizardPage::missingVariableIsClearable(const LayoutIssue &issue) const
{
    // Both ids are dereferenced further down, so an issue lacking either one stops here as not
    // clearable.
    if (!issue.componentId || !issue.variableId)
        return false;
    // An issue may outlive its component, for example after another repair removed it; then there
    // is nothing left to clear.
    const ComponentPtr found = component(issue.componentId);
    if (!found)
        return false;
    const QString &variable = *issue.variableId;
    // An unset reference does not match, so a component whose variable was already cleared stops
    // counting as clearable.
    const auto is = [&variable](const std::optional<QString> &id) { return id && *id == variable; };
    // The first cast that matches decides the answer and later ones are not tried, so a type
    // derived from another type tested here has to come before it. A popup menu holds its variable
    // references in its items, hence the search through them.
    if (auto menu = std::dynamic_pointer_cast<PopupMenuComponent>(found))
        return std::any_of(menu->items.begin(), menu->items.end(),
                           [&](const LayoutActionItem &item) { return is(item.setVariableId); });
    // A stream can refer to the variable in two places, its own field and the actions run on a
    // tap; one match in either is enough.
    if (auto stream = std::dynamic_pointer_cast<RTSPComponent>(found))
        return is(stream->variableId) || std::any_of(stream->tapActions.begin(), stream->tapActions.end(),
                                                     [&](const LayoutActionItem &item) { return is(item.setVariableId); });
    if (auto c = std::dynamic_pointer_cast<TextComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<ToggleGroupComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<ToggleButtonComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<DropdownWithLabelComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<DropdownComponent>(found))
        return is(c->variableId);
    if (auto c = std::dynamic_pointer_cast<ButtonComponent>(found))
        return is(c->variableId);
    // Types without a branch above count as not clearable, even if they do refer to a variable.
    // canRemapIssue handles the radio group separately for this reason.
    return false;
}

// The group must exist and still share exactly the variable the issue names. If the issue names
// "v1" and the group was since remapped to "v2", the answer is false and the stale issue offers no
// clearing.
bool LayoutRecoveryWizardPage::missingGroupVariableIsClearable(const LayoutIssue &issue) const
{
    if (!issue.groupId || !issue.variableId)
        return false;
    const ButtonGroup *group = m_in.layout->getGroupById(*issue.groupId);
    return group && group->sharedVariableId && *group->sharedVariableId == *issue.variableId;
}

// Answers from the current layout, not from the time the issue was found, so the answer can turn
// false once another repair has dealt with the cause. Keep its cases in step with
// applyFixForIssue: a category accepted here needs a repair branch there.
bool LayoutRecoveryWizardPage::canApplyFix(const LayoutIssue &issue) const
{
    LayoutModel &layout = *m_in.layout;
    const bool componentExists = component(issue.componentId) != nullptr;
    const bool groupExists = issue.groupId && layout.getGroupById(*issue.groupId);
    switch (issue.category) {
    case LayoutIssueCategory::parseError:
    case LayoutIssueCategory::unknownComponentType: return componentExists;
    case LayoutIssueCategory::missingCommand:
    case LayoutIssueCategory::missingMacro: return componentExists || groupExists;
    case LayoutIssueCategory::missingVariable:
        return missingVariableIsClearable(issue) || missingGroupVariableIsClearable(issue);
    case LayoutIssueCategory::invalidCommandFolder:
        // Creating the folder is offered only while the command that points to it is still in the
        // layout.
        return hasRecoveryText(issue.folderId) && issue.commandId && recoveryHasCommand(layout, *issue.commandId);
    // No lookup of the group is needed, because the repair for this category runs the safe fixes
    // over the whole layout instead of editing one group.
    case LayoutIssueCategory::buttonGroupStaleComponentIds: return issue.groupId.has_value();
    case LayoutIssueCategory::buttonGroupMissingSharedCommand: return groupExists;
    case LayoutIssueCategory::orphanGroupMembership: {
        // These three types are the ones whose groupIndexValues applyFixForIssue resets; another
        // type would pass here and then be refused there.
        const ComponentPtr found = component(issue.componentId);
        return std::dynamic_pointer_cast<ButtonComponent>(found) || std::dynamic_pointer_cast<DropdownComponent>(found)
               || std::dynamic_pointer_cast<DropdownWithLabelComponent>(found);
    }
    case LayoutIssueCategory::commandOrderStaleEntry:
        return issue.commandOrderEntry && layout.commandOrder.contains(*issue.commandOrderEntry);
    case LayoutIssueCategory::reauthCommandMissing: return issue.commandId && recoveryHasCommand(layout, *issue.commandId);
    case LayoutIssueCategory::missingPage: {
        // A page reference sits either on a component or in a macro step. For the four component
        // types the issue's detail text must be present; otherwise the issue must name both the
        // macro and the page.
        const ComponentPtr found = component(issue.componentId);
        if (std::dynamic_pointer_cast<PageJumpDropdownComponent>(found)
            || std::dynamic_pointer_cast<PageJumpButtonComponent>(found)
            || std::dynamic_pointer_cast<PopupMenuComponent>(found) || std::dynamic_pointer_cast<RTSPComponent>(found))
            return hasRecoveryText(issue.detail);
        return issue.macroId && hasRecoveryText(issue.pageId);
    }
    // Categories not listed have no automatic repair, which also makes applySelectedFixes pass
    // over them.
    default: return false;
    }
}

// Remapping swaps a broken id for a chosen one, so it is offered for references to commands,
// macros and variables. Missing pages fall to the default and can be cleared but not remapped.
bool LayoutRecoveryWizardPage::canRemapIssue(const LayoutIssue &issue) const
{
    switch (issue.category) {
    case LayoutIssueCategory::missingCommand:
    case LayoutIssueCategory::missingMacro: return canApplyFix(issue);
    case LayoutIssueCategory::missingVariable: {
        // When a group id is present the shared variable of the group is the reference in
        // question, and the component is not consulted.
        if (issue.groupId)
            return missingGroupVariableIsClearable(issue);
        // missingVariableIsClearable has no branch for a radio group, so it gets its own test
        // here: its variable can be replaced by another although no clearing is offered for it.
        if (auto radio = std::dynamic_pointer_cast<RadioGroupComponent>(component(issue.componentId)))
            if (issue.variableId && radio->variableId == *issue.variableId)
                return true;
        return canApplyFix(issue);
    }
    case LayoutIssueCategory::commandOrderStaleEntry:
        // The order list mixes entries for commands and for folders. Only those starting with "c:"
        // can take another command id: "c:abc" qualifies while it is still in the list, and an
        // entry with another prefix does not.
        return issue.commandOrderEntry && issue.commandOrderEntry->startsWith(QStringLiteral("c:"))
               && m_in.layout->commandOrder.contains(*issue.commandOrderEntry);
    case LayoutIssueCategory::reauthCommandMissing: return canApplyFix(issue) && hasRecoveryText(issue.detail);
    default: return false;
    }
}

// Tries the most exact place first: the page and component the issue names, then the page found by
// searching for the component, then the first member of the group that sits on a page. No result
// means the editor has nothing to show.
std::optional<LayoutRecoveryFocusTarget> LayoutRecoveryWizardPage::focusTargetForIssue(const LayoutIssue &issue) const
{
    // Compares ids in the component list of the pages, in page order, and returns the first page
    // that matches, or null.
    const auto pageHolding = [this](const QString &componentId) -> PagePtr {
        for (const PagePtr &page : m_in.layout->pages)
            for (const ComponentPtr &each : page->components)
                if (each->id == componentId)
                    return page;
        return nullptr;
    };
    if (issue.componentId) {
        // A page id recorded in the issue is passed on as it is, without checking that the page
        // holds the component.
        if (issue.pageId)
            return LayoutRecoveryFocusTarget{issue.pageId, *issue.componentId};
        if (const PagePtr page = pageHolding(*issue.componentId))
            return LayoutRecoveryFocusTarget{page->id, *issue.componentId};
    }
    // Reached also when the issue names a component that no page holds. Group members may be stale
    // ids, so those without a page are skipped until one is found.
    if (issue.groupId)
        if (const ButtonGroup *group = m_in.layout->getGroupById(*issue.groupId))
            for (const QString &member : group->componentIds)
                if (const PagePtr page = pageHolding(member))
                    return LayoutRecoveryFocusTarget{page->id, member};
    return std::nullopt;
}

// --- repairs ---

bool LayoutRecoveryWizardPage::applyFixForIssue(const LayoutIssue &issue)
{
    LayoutModel &layout = *m_in.layout;
    // Shared by the missing command and missing macro cases. Both sets of known ids are passed in
    // either case, since one component can hold references of both kinds.
    const auto clearOnComponent = [&]() {
        const ComponentPtr found = component(issue.componentId);
        return found && LayoutRecoveryFixes::clearCommandRefsOnComponent(*found, knownCommandIds(), knownMacroIds());
    };
    switch (issue.category) {
    case LayoutIssueCategory::parseError:
    case LayoutIssueCategory::unknownComponentType:
        if (!issue.componentId)
            return false;
        // The result is true whatever removeComponent found, so this branch relies on canApplyFix
        // having established that the component exists.
        LayoutRecoveryFixes::removeComponent(layout, *issue.componentId);
        return true;
    case LayoutIssueCategory::missingCommand:
        if (clearOnComponent())
            return true;
        // Reached when the component is gone or had nothing to clear; the broken id may then be
        // the one shared by the group.
        return issue.groupId && LayoutRecoveryFixes::clearGroupSharedCommand(layout, *issue.groupId, knownCommandIds());
    case LayoutIssueCategory::missingMacro:
        if (clearOnComponent())
            return true;
        return issue.groupId && LayoutRecoveryFixes::clearGroupSharedMacro(layout, *issue.groupId, knownMacroIds());
    case LayoutIssueCategory::missingVariable:
        if (!issue.variableId)
            return false;
        // The group takes precedence: with a group id set, the component's own reference is left
        // alone even if the issue names a component too.
        if (issue.groupId)
            return LayoutRecoveryFixes::clearGroupSharedVariable(layout, *issue.groupId, *issue.variableId);
        return issue.componentId
               && LayoutRecoveryFixes::clearMissingVariableRef(layout, *issue.componentId, *issue.variableId);
    case LayoutIssueCategory::invalidCommandFolder:
        // The folder is created under the id the command already uses, so the reference becomes
        // valid without editing the command. Folder id "tools" gets the display name "Recovered
        // (tools)".
        return hasRecoveryText(issue.folderId)
               && LayoutRecoveryFixes::createMissingCommandFolder(
                   layout, *issue.folderId, QStringLiteral("Recovered (") + *issue.folderId + QStringLiteral(")"));
    case LayoutIssueCategory::buttonGroupStaleComponentIds:
        // This repairs more than the group named in the issue: safe fixes run over the whole
        // layout. applySelectedFixes therefore handles this category itself and runs it once per
        // batch.
        return LayoutRecoveryFixes::applySafeFixes(layout, knownCommandIds()) > 0;
    case LayoutIssueCategory::buttonGroupMissingSharedCommand:
        return issue.groupId && LayoutRecoveryFixes::clearGroupSharedCommand(layout, *issue.groupId, knownCommandIds());
    case LayoutIssueCategory::orphanGroupMembership: {
        // The component stays in place and keeps its other settings; only the values tying it to a
        // group index are dropped.
        const ComponentPtr found = component(issue.componentId);
        if (auto button = std::dynamic_pointer_cast<ButtonComponent>(found)) {
            button->groupIndexValues.reset();
            return true;
        }
        if (auto dropdown = std::dynamic_pointer_cast<DropdownComponent>(found)) {
            dropdown->groupIndexValues.reset();
            return true;
        }
        if (auto labelled = std::dynamic_pointer_cast<DropdownWithLabelComponent>(found)) {
            labelled->groupIndexValues.reset();
            return true;
        }
        return false;
    }
    case LayoutIssueCategory::commandOrderStaleEntry: {
        if (!issue.commandOrderEntry)
            return false;
        // A stale folder entry is repaired by creating the folder, which keeps its place in the
        // order. Other entries have nothing to be rebuilt from and are removed from the list.
        if (const auto folder = LayoutRecoveryFixes::folderIdFromFolderOrderEntry(*issue.commandOrderEntry))
            return LayoutRecoveryFixes::createMissingCommandFolder(
                layout, *folder, QStringLiteral("Recovered (") + *folder + QStringLiteral(")"));
        return LayoutRecoveryFixes::removeCommandOrderEntries(layout, {*issue.commandOrderEntry}) > 0;
    }
    case LayoutIssueCategory::reauthCommandMissing:
        return issue.commandId && LayoutRecoveryFixes::clearReauthCommandId(layout, *issue.commandId);
    case LayoutIssueCategory::missingPage: return LayoutRecoveryFixes::clearMissingPageRefForIssue(layout, issue);
    default: return false;
    }
}

// Keeps the whole layout as JSON text and overwrites the previous snapshot, which is why there is
// one level of undo. It must run before the first edit, or the undo would bring back a
// half-repaired layout.
void LayoutRecoveryWizardPage::snapshotUndo()
{
    m_undoSnapshot = LayoutSerializer::exportToJsonString(*m_in.layout);
}

// Repairs edit components and groups directly, so the model's cached group index has to be dropped
// before the host reads the layout in its callback. The callback is optional.
void LayoutRecoveryWizardPage::changed()
{
    m_in.layout->invalidateComponentGroupIndex();
    if (m_in.onLayoutChanged)
        m_in.onLayoutChanged();
}

void LayoutRecoveryWizardPage::tell(const QString &message)
{
    // A repair can finish after the page has closed; the message is then dropped.
    if (!m_closed)
        showNSnackbar(this, message);
}

// Ends the repair of a single issue. The selection key goes first, so that the redraw does not
// count an issue that has just been dealt with; the rest of the selection survives, unlike after a
// bulk run.
void LayoutRecoveryWizardPage::afterIssueMutation(const LayoutIssue &issue, const QString &message)
{
    m_selected.remove(issue.batchSelectionKey());
    redraw();
    changed();
    tell(message.isEmpty() ? QStringLiteral("Applied fix.") : message);
}

// Ends a bulk run. The whole selection is dropped, because a run can resolve issues beyond the
// ones that were ticked. The message is built by the caller beforehand, so its count of remaining
// issues is taken after the repairs but before this redraw.
void LayoutRecoveryWizardPage::afterBulk(const QString &message)
{
    m_selected.clear();
    redraw();
    changed();
    tell(message);
}

void LayoutRecoveryWizardPage::applyAllSafeFixes()
{
    snapshotUndo();
    const int n = LayoutRecoveryFixes::applySafeFixes(*m_in.layout, knownCommandIds());
    m_selected.clear();
    // Asked for after the fixes, so the number covers what they left behind. With 4 fixes and 2
    // issues left the message reads "Applied 4 safe fix(es) (pruned order/folders/groups). 2
    // issue(s) remain."
    const qsizetype remain = issues().size();
    afterBulk(n == 0 ? QStringLiteral("No safe fixes needed.")
                     : QStringLiteral("Applied %1 safe fix(es) (pruned order/folders/groups). %2 issue(s) remain.")
                           .arg(n)
                           .arg(remain));
}

// Common path of the three bulk repairs: ask, take the snapshot, run, finish. The parameters are
// taken by value because the coroutine is suspended while the dialog is open and needs its own
// copies. The text returned by run becomes the final message.
QCoro::Task<> LayoutRecoveryWizardPage::confirmedBulk(QString title, QString message, QString confirm,
                                                      std::function<QString()> run)
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    const bool ok = co_await askRecoveryConfirm(this, title, message, confirm, false);
    // The page may have been destroyed during the wait, so self is tested before m_closed, which
    // is a member. The callbacks passed in capture the page too and are safe to call only past
    // this point.
    if (!self || !ok || m_closed)
        co_return;
    snapshotUndo();
    // run makes the repair while the argument is being evaluated, so it is complete before
    // afterBulk starts.
    afterBulk(run());
}

QCoro::Task<> LayoutRecoveryWizardPage::clearAllMissingCommandRefs()
{
    // Runs only after confirmation. The known ids are gathered at that moment, and issues() is
    // called after the clearing so that the count reflects it.
    const auto fix = [this] {
        const int n = LayoutRecoveryFixes::clearAllMissingCommandIdsEverywhere(*m_in.layout, knownCommandIds());
        return n == 0 ? QStringLiteral("No missing command references found.")
                      : QStringLiteral("Cleared missing command references in %1 place(s). %2 issue(s) remain.")
                            .arg(n)
                            .arg(issues().size());
    };
    co_await confirmedBulk(
        QStringLiteral("Clear all missing command references?"),
        QStringLiteral("Clears command ids on components, group shared commands, and macro steps when the id is not in "
                       "the merged command library. This does not remove macros or variables. Pruning stale "
                       "commandOrder lines is separate (use safe fixes)."),
        QStringLiteral("Clear"), fix);
}

QCoro::Task<> LayoutRecoveryWizardPage::clearAllMissingPageRefs()
{
    const auto fix = [this] {
        // Collected inside the callback, so the ids are those of the pages present when the repair
        // runs, not when the question was asked.
        QSet<QString> pageIds;
        for (const PagePtr &page : std::as_const(m_in.layout->pages))
            pageIds.insert(page->id);
        const int n = LayoutRecoveryFixes::clearAllMissingPageIdsEverywhere(*m_in.layout, pageIds);
        return n == 0 ? QStringLiteral("No missing page references found.")
                      : QStringLiteral("Cleared missing page references in %1 place(s). %2 issue(s) remain.")
                            .arg(n)
                            .arg(issues().size());
    };
    co_await confirmedBulk(
        QStringLiteral("Clear all missing page references?"),
        QStringLiteral("Clears stale target page ids on page-jump buttons, page lists on page-jump dropdowns, and "
                       "pageJump steps in macros when the page no longer exists. This does not remap to another page."),
        QStringLiteral("Clear"), fix);
}

QCoro::Task<> LayoutRecoveryWizardPage::removeAllPlaceholders()
{
    const auto fix = [this] {
        const int n = LayoutRecoveryFixes::removeAllPlaceholderComponents(*m_in.layout);
        return n == 0 ? QStringLiteral("No placeholders to remove.")
                      : QStringLiteral("Removed %1 placeholder(s). %2 issue(s) remain.").arg(n).arg(issues().size());
    };
    co_await confirmedBulk(
        QStringLiteral("Remove all placeholder components?"),
        QStringLiteral("Deletes every lenient placeholder from all pages (same as removing each component)."),
        QStringLiteral("Remove"), fix);
}

void LayoutRecoveryWizardPage::applySelectedFixes()
{
    // The list is fixed before the first edit, because issues() reflects the current layout and
    // would shift under the loop. Selected issues without an available repair are left out here.
    LayoutIssues chosen;
    for (const LayoutIssue &issue : issues())
        if (m_selected.contains(issue.batchSelectionKey()) && canApplyFix(issue))
            chosen.append(issue);
    if (chosen.isEmpty()) {
        tell(QStringLiteral("No selected issues can be fixed (or nothing selected)."));
        return;
    }
    // Taken once for the whole batch, so one undo reverts it in full. The early return above keeps
    // an older snapshot when there is nothing to do.
    snapshotUndo();
    int count = 0;
    bool safeRun = false;
    for (const LayoutIssue &issue : std::as_const(chosen)) {
        // One run of the safe fixes covers every stale group, so further issues of this category
        // are skipped. With three of them and one missing command selected, and both repairs
        // changing something, count ends at 2, not 4.
        if (issue.category == LayoutIssueCategory::buttonGroupStaleComponentIds) {
            if (safeRun)
                continue;
            safeRun = true;
            if (LayoutRecoveryFixes::applySafeFixes(*m_in.layout, knownCommandIds()) > 0)
                ++count;
            continue;
        }
        // An earlier repair in the batch may have settled this issue already; it then reports no
        // change and is not counted.
        if (applyFixForIssue(issue))
            ++count;
    }
    afterBulk(count == 0 ? QStringLiteral("No changes (issues may already be resolved).")
                         : QStringLiteral("Applied %1 batch fix operation(s). %2 issue(s) remain.")
                               .arg(count)
                               .arg(issues().size()));
}

// --- remaps and pickers ---

RecoveryPickItems LayoutRecoveryWizardPage::commandPickItems() const
{
    // Device commands come first and the layout's commands are merged over them. Device a, b with
    // layout b, c gives a, b, c, where b is the layout's version in the device's position.
    QList<LayoutCommand> commands = CommandLibrary::convertToLayoutCommands(CommandLibrary::extractDeviceCommands(*m_in.device));
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < commands.size(); ++i)
        at.insert(commands.at(i).id, i);
    for (const LayoutCommand &command : m_in.layout->commands) {
        if (at.contains(command.id)) {
            commands[at.value(command.id)] = command;
        } else {
            // The index is the size before the append, which is where the new command lands.
            // Recording it makes a later layout command with the same id replace this one instead
            // of being listed twice.
            at.insert(command.id, commands.size());
            commands.append(command);
        }
    }
    RecoveryPickItems items;
    for (const LayoutCommand &command : std::as_const(commands))
        items.append({command.id, recoveryPickLabel(command.name, command.id)});
    sortRecoveryItems(items);
    return items;
}

RecoveryPickItems LayoutRecoveryWizardPage::macroPickItems() const
{
    RecoveryPickItems items;
    for (const LayoutMacro &macro : m_in.layout->macros)
        items.append({macro.id, recoveryPickLabel(macro.name, macro.id)});
    sortRecoveryItems(items);
    return items;
}

RecoveryPickItems LayoutRecoveryWizardPage::variablePickItems() const
{
    RecoveryPickItems items;
    for (const auto &variable : m_in.layout->variables)
        items.append({variable->id, recoveryPickLabel(variable->name, variable->id)});
    sortRecoveryItems(items);
    return items;
}

// Takes the issue by value, since it is needed again after the dialog and the caller's list may
// have been rebuilt by then.
QCoro::Task<> LayoutRecoveryWizardPage::remapIssue(LayoutIssue issue)
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    if (!canRemapIssue(issue))
        co_return;
    std::optional<QString> picked;
    // The picker follows the kind of reference. Past the macro and variable cases, the categories
    // canRemapIssue lets through all refer to commands.
    if (issue.category == LayoutIssueCategory::missingMacro)
        picked = co_await pickRecoveryId(this, macroPickItems(), QStringLiteral("Choose a macro defined in this layout."),
                                       QStringLiteral("Remap to macro"));
    else if (issue.category == LayoutIssueCategory::missingVariable)
        picked = co_await pickRecoveryId(this, variablePickItems(), QStringLiteral("Choose a layout variable."),
                                       QStringLiteral("Remap to variable"));
    else
        picked = co_await pickRecoveryId(this, commandPickItems(),
                                       QStringLiteral("Choose a command id from the merged library."),
                                       QStringLiteral("Remap to command"));
    // An empty id is treated like a cancelled picker, so a remap cannot write an empty reference.
    if (!self || m_closed || !picked || picked->isEmpty())
        co_return;
    const QString id = *picked;
    // The chosen id is checked against the known ids as they stand after the wait. Otherwise the
    // remap could replace one missing reference with another.
    if (issue.category == LayoutIssueCategory::missingMacro) {
        if (!knownMacroIds().contains(id)) {
            tell(QStringLiteral("Selected id is not a macro in this layout."));
            co_return;
        }
    } else if (issue.category == LayoutIssueCategory::missingVariable) {
        const auto &variables = m_in.layout->variables;
        if (std::none_of(variables.begin(), variables.end(), [&id](const auto &v) { return v->id == id; })) {
            tell(QStringLiteral("Selected id is not a layout variable."));
            co_return;
        }
    } else if (!knownCommandIds().contains(id)) {
        tell(QStringLiteral("Selected id is not a known command."));
        co_return;
    }
    // When nothing was changed, the selection and the list stay as they are and no message
    // appears.
    if (LayoutRecoveryFixes::applyRemapForIssue(*m_in.layout, issue, id))
        afterIssueMutation(issue, QStringLiteral("Remapped reference."));
}

// Does the same repair as the invalid folder case of applyFixForIssue, but lets the user choose
// the display name. The id is fixed and merely shown, because commands already refer to it.
QCoro::Task<> LayoutRecoveryWizardPage::createMissingFolder(QString folderId)
{
    const QPointer<LayoutRecoveryWizardPage> self(this);
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("createFolderDialog"));
    dialog->setWindowTitle(QStringLiteral("Create command folder"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(20, 16, 20, 12);
    auto *heading = new QLabel(QStringLiteral("Create command folder"), dialog);
    setTextRole(heading, TextRole::titleLarge);
    column->addWidget(heading);
    column->addWidget(new QLabel(QStringLiteral("Folder id: ") + folderId, dialog));
    auto *caption = new QLabel(QStringLiteral("Display name"), dialog);
    setTextRole(caption, TextRole::fieldCaption);
    column->addWidget(caption);
    // The suggested name matches the one the automatic repair would use, so accepting it unchanged
    // gives the same folder name.
    auto *field = new QLineEdit(QStringLiteral("Recovered (") + folderId + QStringLiteral(")"), dialog);
    field->setObjectName(QStringLiteral("folderName"));
    field->setAccessibleName(QStringLiteral("Display name"));
    column->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    markCancelButton(cancel);
    auto *create = new QPushButton(QStringLiteral("Create"), dialog);
    setAccent(create);
    row->addWidget(cancel);
    row->addWidget(create);
    column->addLayout(row);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(create, &QPushButton::clicked, dialog, &QDialog::accept);
    field->setFocus();
    QString name;
    // The text is copied at the moment of acceptance, so the field does not have to be read after
    // the wait, when the dialog may be gone.
    connect(dialog, &QDialog::accepted, dialog, [&name, field] { name = field->text(); });
    const int result = co_await execAsync(dialog);
    if (!self || m_closed || result != QDialog::Accepted)
        co_return;
    // The name is trimmed, so "  Lights " is passed on as "Lights". A false result leaves the
    // issue list untouched and is explained to the user.
    if (!LayoutRecoveryFixes::createMissingCommandFolder(*m_in.layout, folderId, name.trimmed())) {
        tell(QStringLiteral("No change (folder id may already exist in this layout)."));
        co_return;
    }
    // afterIssueMutation takes the selection key from an issue, and this method was given just a
    // folder id, so an issue with the category and that id is made up for it. Without a message it
    // reports "Applied fix."
    LayoutIssue none;
    none.category = LayoutIssueCategory::invalidCommandFolder;
    none.folderId = folderId;
    afterIssueMutation(none);
}

} // namespace kelzo::layout
