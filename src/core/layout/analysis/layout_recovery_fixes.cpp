/*
 * Repairs broken references in a layout in place, mostly by clearing them, and otherwise by
 * creating the missing folder or variable or by removing entries and components. Some methods act
 * on a single issue or id, others sweep the whole layout. Most of them funnel into one helper that
 * resets an optional reference when a test matches and reports whether it did. The results, a bool
 * or a count, tell the caller whether anything changed. Methods that alter group membership also
 * invalidate the layout's component group index.
 */
#include "core/layout/analysis/layout_recovery_fixes.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/placeholder_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

namespace kelzo::layout {

namespace {

// Absent and empty references both count as not set, the same reading the integrity analyzer uses.
bool fixSet(const std::optional<QString> &reference)
{
    return reference && !reference->isEmpty();
}

// Searches page by page and returns the first match, or null when no page holds the id. The layout
// and the returned pointer refer to the same component, so edits made through it change the
// layout.
ComponentPtr firstComponent(const LayoutModel &layout, const QString &id)
{
    for (const PagePtr &page : layout.pages)
        for (const ComponentPtr &component : page->components)
            if (component->id == id)
                return component;
    return nullptr;
}

// The result points into the layout's own list. It is null when the id is unknown and must not be
// used after commands have been added or removed, since the list may move its elements.
LayoutCommand *commandById(LayoutModel &layout, const QString &id)
{
    for (LayoutCommand &command : layout.commands)
        if (command.id == id)
            return &command;
    return nullptr;
}

// The same limits apply as for commandById: null for an unknown id, and valid only until the macro
// list changes.
LayoutMacro *macroById(LayoutModel &layout, const QString &id)
{
    for (LayoutMacro &macro : layout.macros)
        if (macro.id == id)
            return &macro;
    return nullptr;
}

// The tap actions of the two kinds that carry them; none for the others.
QList<LayoutActionItem> *actionItemsOf(UIComponent &component)
{
    // The returned pointer leads to the component's own list, so callers edit the items directly.
    // It stays usable only while the component lives.
    if (auto *menu = dynamic_cast<PopupMenuComponent *>(&component))
        return &menu->items;
    if (auto *stream = dynamic_cast<RTSPComponent *>(&component))
        return &stream->tapActions;
    return nullptr;
}

// Runs the change on every step, nested bodies included; true when any changed.
template <typename Change>
bool forEachStep(QList<MacroStep> &steps, Change change)
{
    bool changed = false;
    for (MacroStep &step : steps) {
        // The change is called before the flag is tested. Written as changed || change(step), the
        // short circuit would skip every step after the first one that changed.
        changed = change(step) || changed;
        // The body is visited after its parent step and with the same change, so a change that
        // affects bodySteps takes effect before the descent.
        if (step.bodySteps)
            changed = forEachStep(*step.bodySteps, change) || changed;
    }
    return changed;
}

// Clears the reference when the test says so.
template <typename Test>
bool clearIf(std::optional<QString> &reference, Test test)
{
    // The test receives the optional itself and has to deal with an absent value. If it accepted
    // one, the method would report a change where nothing was cleared, and the counts built on it
    // would be too high.
    if (!test(reference))
        return false;
    reference.reset();
    return true;
}

// Present references are cleared for any text outside the set, the empty
// text included; set ones only for a non-empty text outside it.
bool presentUnknown(const std::optional<QString> &reference, const QSet<QString> &known)
{
    // With "a" as the only known id, a present empty text is unknown here and gets cleared, while
    // setUnknown leaves it alone. Both clear "b" and keep "a".
    return reference && !known.contains(*reference);
}

bool setUnknown(const std::optional<QString> &reference, const QSet<QString> &known)
{
    return fixSet(reference) && !known.contains(*reference);
}

// Command references always; macro references only when macros are given.
bool clearUnknownRefs(UIComponent &component, const QSet<QString> &commands, const QSet<QString> *macros)
{
    // Takes the reference as mutable and returns whether it was reset, so each branch below can
    // add the result to its flag.
    const auto present = [&commands](std::optional<QString> &ref) {
        return clearIf(ref, [&](const auto &r) { return presentUnknown(r, commands); });
    };
    const auto presentMacro = [macros](std::optional<QString> &ref) {
        // Without a macro set this returns false before touching the reference, which is how a
        // caller limits the sweep to commands.
        return macros && clearIf(ref, [&](const auto &r) { return presentUnknown(r, *macros); });
    };
    bool changed = false;
    if (auto *button = dynamic_cast<ButtonComponent *>(&component)) {
        // The clearing call stands on the left of each || so that it always runs. An earlier
        // change must not keep the later fields from being examined.
        changed = present(button->commandId) || changed;
        changed = present(button->overrideCommandId) || changed;
        changed = presentMacro(button->macroId) || changed;
    } else if (auto *dropdown = dynamic_cast<DropdownComponent *>(&component)) {
        changed = present(dropdown->commandId);
    } else if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(&component)) {
        changed = present(labelled->commandId) || changed;
        changed = presentMacro(labelled->macroId) || changed;
    } else if (auto *radio = dynamic_cast<RadioGroupComponent *>(&component)) {
        changed = present(radio->commandId) || changed;
        changed = presentMacro(radio->macroId) || changed;
    } else if (auto *toggle = dynamic_cast<ToggleButtonComponent *>(&component)) {
        // Edges use the stricter test: an edge holding an empty text is left as it is and does not
        // count as a change.
        for (std::optional<QString> &edge : toggle->commandIdsOnEdge)
            changed = clearIf(edge, [&](const auto &r) { return setUnknown(r, commands); }) || changed;
    } else if (auto *jump = dynamic_cast<PageJumpButtonComponent *>(&component)) {
        changed = presentMacro(jump->macroId);
    } else if (auto *jumpList = dynamic_cast<PageJumpDropdownComponent *>(&component)) {
        changed = presentMacro(jumpList->macroId);
    } else if (QList<LayoutActionItem> *items = actionItemsOf(component)) {
        // Items of menus and tap lists also keep empty references. Only a non-empty id outside the
        // known set is cleared, and the item itself stays in the list.
        for (LayoutActionItem &item : *items) {
            changed = clearIf(item.commandId, [&](const auto &r) { return setUnknown(r, commands); }) || changed;
            if (macros)
                changed = clearIf(item.macroId, [&](const auto &r) { return setUnknown(r, *macros); }) || changed;
        }
    }
    return changed;
}

// Clears or removes page targets outside the given set on one component. It returns one bool
// however many targets were affected, so callers count components and not references.
bool clearMissingPagesOnComponent(UIComponent &component, const QSet<QString> &pages)
{
    const auto missing = [&pages](const std::optional<QString> &ref) { return fixSet(ref) && !pages.contains(*ref); };
    if (auto *jump = dynamic_cast<PageJumpButtonComponent *>(&component))
        return clearIf(jump->targetPageId, missing);
    // The allow-list holds plain strings, so unknown entries are removed instead of reset. Going
    // from pages "p1", "p2", "p3" with only "p2" known leaves one entry and returns true.
    if (auto *jumpList = dynamic_cast<PageJumpDropdownComponent *>(&component))
        return jumpList->pageIds.removeIf([&pages](const QString &id) { return !pages.contains(id); }) > 0;
    bool changed = false;
    if (QList<LayoutActionItem> *items = actionItemsOf(component))
        for (LayoutActionItem &item : *items)
            changed = clearIf(item.targetPageId, missing) || changed;
    return changed;
}

} // namespace

// Undoes exactly the reference one issue describes, on either a component or a macro. It compares
// with the id in the issue and does not check again whether that page exists.
bool LayoutRecoveryFixes::clearMissingPageRefForIssue(LayoutModel &layout, const LayoutIssue &issue)
{
    // Component issues carry the missing page in the detail, since their pageId is the page the
    // component sits on. Macro issues carry it in pageId. Mixing these up would clear references
    // to the wrong page.
    const std::optional<QString> missing = issue.componentId ? issue.detail : issue.pageId;
    // Besides rejecting an issue without a target, this guarantees that the comparison below never
    // matches an absent or empty reference.
    if (!fixSet(missing))
        return false;
    const auto equalsMissing = [&missing](const std::optional<QString> &ref) { return ref == missing; };
    if (issue.componentId) {
        // The component may have been removed since the issue was found, in which case nothing is
        // changed and false is returned.
        const ComponentPtr component = firstComponent(layout, *issue.componentId);
        if (!component)
            return false;
        if (auto *jump = dynamic_cast<PageJumpButtonComponent *>(component.get()))
            return clearIf(jump->targetPageId, equalsMissing);
        // Every occurrence of the page goes, so a list that names it twice is repaired in one
        // call.
        if (auto *jumpList = dynamic_cast<PageJumpDropdownComponent *>(component.get()))
            return jumpList->pageIds.removeAll(*missing) > 0;
        bool changed = false;
        if (QList<LayoutActionItem> *items = actionItemsOf(*component))
            for (LayoutActionItem &item : *items)
                changed = clearIf(item.targetPageId, equalsMissing) || changed;
        return changed;
    }
    if (issue.macroId) {
        LayoutMacro *macro = macroById(layout, *issue.macroId);
        if (!macro)
            return false;
        // Goes through nested bodies too and clears every page-jump step that targets the missing
        // page, not just the first. Other step types keep their target even when it is equal.
        return forEachStep(macro->steps, [&](MacroStep &step) {
            return step.stepType == QStringLiteral("pageJump") && clearIf(step.targetPageId, equalsMissing);
        });
    }
    // An issue that names neither a component nor a macro gives no place to look, so the layout is
    // left alone.
    return false;
}

// The id is that of the command holding the reference. Any non-empty reference is cleared without
// a check against the known commands, so the caller decides whether it is broken.
bool LayoutRecoveryFixes::clearReauthCommandId(LayoutModel &layout, const QString &commandId)
{
    LayoutCommand *command = commandById(layout, commandId);
    return command && clearIf(command->reauthCommandId, fixSet);
}

// Clears references equal to the given id and leaves others on the component alone. Whether the
// variable is really missing is not tested here.
bool LayoutRecoveryFixes::clearMissingVariableRef(LayoutModel &layout, const QString &componentId,
                                                  const QString &variableId)
{
    const ComponentPtr component = firstComponent(layout, componentId);
    if (!component)
        return false;
    const auto equal = [&variableId](const std::optional<QString> &ref) { return ref == variableId; };
    UIComponent *c = component.get();
    if (auto *button = dynamic_cast<ButtonComponent *>(c))
        return clearIf(button->variableId, equal);
    if (auto *dropdown = dynamic_cast<DropdownComponent *>(c))
        return clearIf(dropdown->variableId, equal);
    if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(c))
        return clearIf(labelled->variableId, equal);
    if (auto *toggle = dynamic_cast<ToggleButtonComponent *>(c))
        return clearIf(toggle->variableId, equal);
    if (auto *toggleGroup = dynamic_cast<ToggleGroupComponent *>(c))
        return clearIf(toggleGroup->variableId, equal);
    if (auto *text = dynamic_cast<TextComponent *>(c))
        return clearIf(text->variableId, equal);
    if (auto *stream = dynamic_cast<RTSPComponent *>(c); stream && clearIf(stream->variableId, equal))
        return true;
    bool changed = false;
    // Menu entries and tap actions keep their variable in setVariableId, and all matching items
    // are cleared in one pass.
    if (QList<LayoutActionItem> *items = actionItemsOf(*c))
        for (LayoutActionItem &item : *items)
            changed = clearIf(item.setVariableId, equal) || changed;
    return changed;
}

// Matches one specific id, whereas the macro and command variants below clear whatever is not in
// the supplied set. An unknown group gives false in all three.
bool LayoutRecoveryFixes::clearGroupSharedVariable(LayoutModel &layout, const QString &groupId,
                                                   const QString &variableId)
{
    ButtonGroup *group = layout.getGroupById(groupId);
    return group && clearIf(group->sharedVariableId, [&](const auto &ref) { return ref == variableId; });
}

bool LayoutRecoveryFixes::clearGroupSharedMacro(LayoutModel &layout, const QString &groupId,
                                                const QSet<QString> &knownMacroIds)
{
    ButtonGroup *group = layout.getGroupById(groupId);
    // The known set is consulted at the time of the call, so a reference that has become valid
    // since the issue was reported is kept.
    return group && clearIf(group->sharedMacroId, [&](const auto &ref) { return setUnknown(ref, knownMacroIds); });
}

bool LayoutRecoveryFixes::clearGroupSharedCommand(LayoutModel &layout, const QString &groupId,
                                                  const QSet<QString> &knownCommandIds)
{
    ButtonGroup *group = layout.getGroupById(groupId);
    return group && clearIf(group->sharedCommandId, [&](const auto &ref) { return setUnknown(ref, knownCommandIds); });
}

// Passing the macro set makes this cover macro references as well, despite handling commands
// first. The layout-wide command sweep passes null there instead.
bool LayoutRecoveryFixes::clearCommandRefsOnComponent(UIComponent &component, const QSet<QString> &knownCommandIds,
                                                      const QSet<QString> &knownMacroIds)
{
    return clearUnknownRefs(component, knownCommandIds, &knownMacroIds);
}

bool LayoutRecoveryFixes::clearInvalidCommandFolderAssignment(LayoutModel &layout, const QString &commandId)
{
    LayoutCommand *command = commandById(layout, commandId);
    if (!command)
        return false;
    // The folder is looked up again, so a command whose folder has been created in the meantime
    // keeps its assignment and the result is false.
    return clearIf(command->folderId, [&layout](const std::optional<QString> &ref) {
        return fixSet(ref) && std::none_of(layout.commandFolders.begin(), layout.commandFolders.end(),
                                           [&](const CommandFolder &folder) { return folder.id == *ref; });
    });
}

// Creates the folder under the very id that commands already refer to, which makes those
// references valid without touching the commands.
bool LayoutRecoveryFixes::createMissingCommandFolder(LayoutModel &layout, const QString &folderId, const QString &name)
{
    // An empty id could never be referenced, and a second folder with the same id would be
    // ambiguous, so both are refused before anything is changed.
    if (folderId.isEmpty()
        || std::any_of(layout.commandFolders.begin(), layout.commandFolders.end(),
                       [&](const CommandFolder &folder) { return folder.id == folderId; }))
        return false;
    // A name of nothing but spaces trims to empty and falls back to "Folder".
    const QString trimmed = name.trimmed();
    layout.commandFolders.append({folderId, trimmed.isEmpty() ? QStringLiteral("Folder") : trimmed});
    const QString entry = QStringLiteral("f:") + folderId;
    // An order entry for this id may already exist, left over from when it was stale. It becomes
    // valid again in its old position, and adding another would list the folder twice.
    if (!layout.commandOrder.contains(entry))
        layout.commandOrder.append(entry);
    return true;
}

// Adds a variable under the id that is already referred to, so existing references resolve again.
// The page and component ids are handed to the new variable without being checked.
bool LayoutRecoveryFixes::createMissingVariable(LayoutModel &layout, const QString &variableId, const QString &name,
                                                const std::optional<QString> &pageId,
                                                const std::optional<QString> &componentId)
{
    // Refuses an empty id and one that is already defined, leaving the layout as it was.
    if (variableId.isEmpty()
        || std::any_of(layout.variables.begin(), layout.variables.end(),
                       [&](const auto &variable) { return variable->id == variableId; }))
        return false;
    const QString trimmed = name.trimmed();
    // The type is always string, whatever the referring component may use it for. With id "v7" and
    // a blank name, the variable is called "Variable v7".
    layout.variables.append(std::make_shared<LayoutVariable>(
        variableId, trimmed.isEmpty() ? QStringLiteral("Variable ") + variableId : trimmed, VariableType::string,
        Json(""), pageId, componentId));
    return true;
}

std::optional<QString> LayoutRecoveryFixes::folderIdFromFolderOrderEntry(const QString &entry)
{
    // "f:lights" gives "lights". A bare "f:" and entries with another prefix give nullopt, so a
    // caller never receives an empty folder id.
    if (entry.startsWith(QLatin1String("f:")) && entry.size() > 2)
        return entry.mid(2);
    return std::nullopt;
}

// Entries are compared as complete texts, prefix included. The count is of removed list positions,
// so an entry that occurs twice counts as two.
int LayoutRecoveryFixes::removeCommandOrderEntries(LayoutModel &layout, const QSet<QString> &entries)
{
    if (entries.isEmpty())
        return 0;
    return int(layout.commandOrder.removeIf([&entries](const QString &entry) { return entries.contains(entry); }));
}

// Takes the component off every page and out of the groups' member lists. Stopping after the pages
// would leave the groups with stale ids, which the analyzer reports.
void LayoutRecoveryFixes::removeComponent(LayoutModel &layout, const QString &componentId)
{
    // The const view keeps Qt from detaching the page list; the pages themselves can still be
    // edited through their pointers.
    for (const PagePtr &page : std::as_const(layout.pages))
        page->components.removeIf([&componentId](const ComponentPtr &c) { return c->id == componentId; });
    for (ButtonGroup &group : layout.buttonGroups)
        group.componentIds.removeOne(componentId);
    // The group index is derived from the membership just edited, so it has to be dropped after
    // the edits and not before.
    layout.invalidateComponentGroupIndex();
}

int LayoutRecoveryFixes::removeAllPlaceholderComponents(LayoutModel &layout)
{
    // The ids are collected first, because removing components while walking them would change the
    // lists under the loop.
    QStringList ids;
    for (const ComponentPtr &component : layout.allComponents())
        if (dynamic_cast<const PlaceholderComponent *>(component.get()))
            ids.append(component->id);
    for (const QString &id : std::as_const(ids))
        removeComponent(layout, id);
    return int(ids.size());
}

// Drops stale order entries, clears folder assignments that lead nowhere and prunes missing group
// members. The known commands should include the device's built-in ones; otherwise their "c:"
// entries are removed too.
int LayoutRecoveryFixes::applySafeFixes(LayoutModel &layout, const QSet<QString> &knownCommandIds)
{
    // Both sets are taken up front. The steps below neither add nor remove folders or components,
    // so the sets stay accurate throughout.
    QSet<QString> folders;
    for (const CommandFolder &folder : std::as_const(layout.commandFolders))
        folders.insert(folder.id);
    QSet<QString> components;
    for (const ComponentPtr &component : layout.allComponents())
        components.insert(component->id);

    // The count mixes units: each order entry, each command and each group adds one. Two stale
    // entries, one cleared folder and a group that loses three members make 4, not 6.
    int count = int(layout.commandOrder.removeIf([&](const QString &entry) {
        if (entry.startsWith(QLatin1String("f:")))
            return !folders.contains(entry.mid(2));
        if (entry.startsWith(QLatin1String("c:")))
            return !knownCommandIds.contains(entry.mid(2));
        // Entries with neither prefix are kept, in line with the analyzer, which does not report
        // them.
        return false;
    }));
    for (LayoutCommand &command : layout.commands)
        if (clearIf(command.folderId, [&](const auto &ref) { return fixSet(ref) && !folders.contains(*ref); }))
            ++count;
    for (ButtonGroup &group : layout.buttonGroups)
        if (group.componentIds.removeIf([&](const QString &id) { return !components.contains(id); }) > 0)
            ++count;
    if (count > 0)
        layout.invalidateComponentGroupIndex();
    return count;
}

// Returns how many components and macros were changed, not how many references. A popup menu with
// three bad targets adds one. An empty set of pages clears every page target that is set.
int LayoutRecoveryFixes::clearAllMissingPageIdsEverywhere(LayoutModel &layout, const QSet<QString> &existingPageIds)
{
    int count = 0;
    for (const ComponentPtr &component : layout.allComponents())
        if (clearMissingPagesOnComponent(*component, existingPageIds))
            ++count;
    for (LayoutMacro &macro : layout.macros) {
        // The flag covers the whole step tree, so a macro counts once however many of its steps,
        // nested or not, were cleared.
        const bool changed = forEachStep(macro.steps, [&](MacroStep &step) {
            return step.stepType == QStringLiteral("pageJump")
                   && clearIf(step.targetPageId,
                              [&](const auto &ref) { return fixSet(ref) && !existingPageIds.contains(*ref); });
        });
        if (changed)
            ++count;
    }
    return count;
}

// Sweeps components, groups and macro steps, and counts each changed owner once.
int LayoutRecoveryFixes::clearAllMissingCommandIdsEverywhere(LayoutModel &layout, const QSet<QString> &knownCommandIds)
{
    int count = 0;
    for (const ComponentPtr &component : layout.allComponents())
        if (clearUnknownRefs(*component, knownCommandIds, nullptr))
            ++count;
    for (ButtonGroup &group : layout.buttonGroups)
        if (clearIf(group.sharedCommandId, [&](const auto &ref) { return setUnknown(ref, knownCommandIds); }))
            ++count;
    for (LayoutMacro &macro : layout.macros) {
        const bool changed = forEachStep(macro.steps, [&](MacroStep &step) {
            // Unlike the page sweep, this does not look at the step type: any step with a
            // non-empty unknown command loses the reference, while the step itself stays in the
            // macro.
            return clearIf(step.commandId, [&](const auto &ref) { return setUnknown(ref, knownCommandIds); });
        });
        if (changed)
            ++count;
    }
    return count;
}

} // namespace kelzo::layout
