/*
 * Walks a whole layout, tests each id it refers to against the sets of ids that exist, and returns
 * one issue per broken reference or stale list. The caller supplies the known command and macro
 * ids, while folders, variables, components and pages are looked up in the layout itself. A
 * short-lived walker gathers its lookup sets on construction, runs its checks in a fixed order and
 * appends to one shared issue list. Issues from loading can be merged with these, and there the
 * message text decides what counts as the same issue. The refs attached to an issue are what a
 * later repair uses to find the spot again.
 */
#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_device.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

namespace kelzo::layout {

namespace {

// Quotes inside the text are not escaped. The result becomes part of issue messages, which
// mergeLoadAndIntegrityIssues compares character by character.
QString analysisQuoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// An absent reference and an empty one both mean that nothing is referred to, so neither is ever
// reported. The checks call this before they dereference the optional.
bool referenceSet(const std::optional<QString> &reference)
{
    return reference && !reference->isEmpty();
}

// One walk of one layout: the sets it tests against and the issues found.
class Analysis
{
public:
    // Keeps references to the layout and to both id sets, so all three must outlive the object.
    // The other three sets are built here once, so that each later test is a hash lookup instead
    // of a scan.
    Analysis(const LayoutModel &layout, const QSet<QString> &commands, const QSet<QString> &macros)
        : m_layout(layout), m_commands(commands), m_macros(macros)
    {
        for (const CommandFolder &folder : layout.commandFolders)
            m_folders.insert(folder.id);
        for (const auto &variable : layout.variables)
            m_variables.insert(variable->id);
        for (const ComponentPtr &component : layout.allComponents())
            m_components.insert(component->id);
    }

    // Meant to be called once per object, because the collected issues are moved out at the end.
    LayoutIssues run()
    {
        checkCommands();
        checkCommandOrder();
        for (const PagePtr &page : m_layout.pages)
            for (const ComponentPtr &component : page->components)
                checkComponent(page->id, *component);
        checkGroups();
        for (const LayoutMacro &macro : m_layout.macros)
            walkSteps(macro, macro.steps);
        // A member is not moved implicitly on return, so without std::move the whole list would be
        // copied.
        return std::move(m_issues);
    }

private:
    // Callers fill the refs with designated initializers, which C++ requires in the order the
    // struct declares its fields. Severity is a warning unless the caller passes another one.
    void add(LayoutIssueCategory category, const QString &message, LayoutIssueRefs refs,
             LayoutIssueSeverity severity = LayoutIssueSeverity::warning)
    {
        m_issues.append(LayoutIssue::parse(m_layout.ids(), category, message, std::move(refs), severity));
    }

    // Pages have no set of their own here; each test asks the layout directly.
    bool pageExists(const QString &id) const { return m_layout.getPageById(id) != nullptr; }

    void checkCommands()
    {
        // The folder must be one of the layout's own, while the reauth command may be any id in
        // the supplied set, built-in device commands included when the caller merged them in.
        for (const LayoutCommand &command : m_layout.commands) {
            // Here the detail is a hint for the reader, and the missing id travels in folderId. In
            // the reauth issue below it is the other way round: the detail is the missing id
            // itself.
            if (referenceSet(command.folderId) && !m_folders.contains(*command.folderId))
                add(LayoutIssueCategory::invalidCommandFolder,
                    QStringLiteral("Command ") + analysisQuoted(command.name) + QStringLiteral(" references missing folder id ")
                        + *command.folderId + QLatin1Char('.'),
                    {.commandId = command.id,
                     .folderId = command.folderId,
                     .detail = QStringLiteral(
                         "Create a folder with this id, or clear the folder assignment on the command.")});
            // commandId names the command that holds the bad reference, not the one that is
            // missing. That is the id LayoutRecoveryFixes::clearReauthCommandId expects.
            if (referenceSet(command.reauthCommandId) && !m_commands.contains(*command.reauthCommandId))
                add(LayoutIssueCategory::reauthCommandMissing,
                    QStringLiteral("Command ") + analysisQuoted(command.name) + QStringLiteral(" reauthCommandId ")
                        + analysisQuoted(*command.reauthCommandId) + QStringLiteral(" is not in the command library."),
                    {.commandId = command.id, .detail = command.reauthCommandId});
        }
    }

    void checkCommandOrder()
    {
        // Entries carry a two-character prefix for their kind: "f:lights" names the folder
        // "lights" and "c:tcp_on" the command "tcp_on". An entry with neither prefix is passed
        // over without an issue.
        for (const QString &entry : m_layout.commandOrder) {
            // Cut before the prefix is known, which does no harm: the rest is read only in the
            // branches that have matched a prefix, and mid() past the end of a short entry gives
            // an empty string.
            const QString rest = entry.mid(2);
            // A stale folder entry is reported as info, a stale command entry as a warning. The
            // complete entry goes into commandOrderEntry, prefix included, so it can be matched
            // against the list again as it stands.
            if (entry.startsWith(QLatin1String("f:")) && !m_folders.contains(rest))
                add(LayoutIssueCategory::commandOrderStaleEntry,
                    QStringLiteral("commandOrder references missing folder id ") + analysisQuoted(rest) + QLatin1Char('.'),
                    {.commandOrderEntry = entry}, LayoutIssueSeverity::info);
            else if (entry.startsWith(QLatin1String("c:")) && !m_commands.contains(rest))
                add(LayoutIssueCategory::commandOrderStaleEntry,
                    QStringLiteral("commandOrder references missing command id ") + analysisQuoted(rest)
                        + QStringLiteral(" (not in merged library)."),
                    {.commandId = rest, .commandOrderEntry = entry});
        }
    }

    // Builds the sentence shared by the command, macro and variable checks. Label "Dropdown", what
    // "variable" and id "v1" begin it as: Dropdown references missing variable id "v1" on,
    // followed by the component's type without quotes and its id in quotes.
    QString onComponent(const QString &label, const char *what, const QString &id, const UIComponent &component) const
    {
        return label + QStringLiteral(" references missing ") + QLatin1String(what) + QStringLiteral(" id ")
               + analysisQuoted(id) + QStringLiteral(" on ") + component.type + QLatin1Char(' ') + analysisQuoted(component.id)
               + QLatin1Char('.');
    }

    // In the issue, pageId and componentId say where the reference sits and commandId is the id
    // that was not found. The macro and variable checks below fill their refs the same way.
    void checkCmd(const QString &pageId, const UIComponent &component, const std::optional<QString> &id,
                  const QString &label)
    {
        if (referenceSet(id) && !m_commands.contains(*id))
            add(LayoutIssueCategory::missingCommand, onComponent(label, "command", *id, component),
                {.pageId = pageId, .componentId = component.id, .commandId = id});
    }

    void checkMacro(const QString &pageId, const UIComponent &component, const std::optional<QString> &id,
                    const QString &label)
    {
        if (referenceSet(id) && !m_macros.contains(*id))
            add(LayoutIssueCategory::missingMacro, onComponent(label, "macro", *id, component),
                {.pageId = pageId, .componentId = component.id, .macroId = id});
    }

    void checkVar(const QString &pageId, const UIComponent &component, const std::optional<QString> &id,
                  const QString &label)
    {
        if (referenceSet(id) && !m_variables.contains(*id))
            add(LayoutIssueCategory::missingVariable, onComponent(label, "variable", *id, component),
                {.pageId = pageId, .componentId = component.id, .variableId = id});
    }

    // The missing target goes into the detail, because pageId is already taken by the page the
    // component sits on. LayoutRecoveryFixes::clearMissingPageRefForIssue relies on this split, so
    // both must change together.
    void checkMissingPage(const QString &pageId, const UIComponent &component, const std::optional<QString> &target,
                          const QString &label)
    {
        if (referenceSet(target) && !pageExists(*target))
            add(LayoutIssueCategory::missingPage,
                label + QStringLiteral(" references missing page id ") + analysisQuoted(*target) + QLatin1Char('.'),
                {.pageId = pageId, .componentId = component.id, .detail = target});
    }

    // Each item can hold a command, a macro, a variable and a page at once, and each is tested on
    // its own, so one item can yield up to four issues.
    void checkActionItems(const QString &pageId, const UIComponent &component, const QList<LayoutActionItem> &items,
                          const QString &listLabel)
    {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const LayoutActionItem &item = items[i];
            // Numbered from one for the reader: the item at index 1 of a stream's tap actions is
            // labelled "RTSP tap action 2".
            const QString label = listLabel + QStringLiteral(" action ") + QString::number(i + 1);
            checkCmd(pageId, component, item.commandId, label);
            checkMacro(pageId, component, item.macroId, label);
            checkVar(pageId, component, item.setVariableId, label);
            checkMissingPage(pageId, component, item.targetPageId, label);
        }
    }

    // A template, because the group index values are read from the concrete component type and not
    // through UIComponent. It is used for buttons and both dropdown kinds.
    template <typename Kind>
    void checkOrphan(const QString &pageId, const Kind &component)
    {
        // No values, or an empty list of them, means the component claims no place in a group, so
        // there is nothing to be orphaned from.
        if (!component.groupIndexValues || component.groupIndexValues->isEmpty())
            return;
        // Membership is recorded on the group's side, so every group may have to be asked. The
        // scan stops at the first one that contains the component.
        const bool grouped = std::any_of(m_layout.buttonGroups.begin(), m_layout.buttonGroups.end(),
                                         [&](const ButtonGroup &group) { return group.containsComponent(component.id); });
        if (!grouped)
            add(LayoutIssueCategory::orphanGroupMembership,
                QStringLiteral("Component ") + analysisQuoted(component.id)
                    + QStringLiteral(" has group index values but is not in any button group."),
                {.pageId = pageId, .componentId = component.id}, LayoutIssueSeverity::info);
    }

    // Sends each component to the checks that fit its concrete type. A kind that matches no branch
    // is skipped without an issue, so a new kind with references needs its own branch here.
    void checkComponent(const QString &pageId, const UIComponent &component)
    {
        // The first cast that succeeds wins and the rest are not tried. Should one kind ever
        // derive from another, the derived one would have to be tested first.
        if (const auto *button = dynamic_cast<const ButtonComponent *>(&component)) {
            checkCmd(pageId, component, button->commandId, QStringLiteral("Button"));
            // The label names the field, so that a button whose command and override both point to
            // the same missing id gives two different messages.
            checkCmd(pageId, component, button->overrideCommandId, QStringLiteral("overrideCommandId"));
            checkMacro(pageId, component, button->macroId, QStringLiteral("Button"));
            checkVar(pageId, component, button->variableId, QStringLiteral("Button"));
            checkOrphan(pageId, *button);
        } else if (const auto *dropdown = dynamic_cast<const DropdownComponent *>(&component)) {
            checkCmd(pageId, component, dropdown->commandId, QStringLiteral("Dropdown"));
            checkVar(pageId, component, dropdown->variableId, QStringLiteral("Dropdown"));
            checkOrphan(pageId, *dropdown);
        } else if (const auto *labelled = dynamic_cast<const DropdownWithLabelComponent *>(&component)) {
            checkCmd(pageId, component, labelled->commandId, QStringLiteral("DropdownWithLabel"));
            checkMacro(pageId, component, labelled->macroId, QStringLiteral("DropdownWithLabel"));
            checkVar(pageId, component, labelled->variableId, QStringLiteral("DropdownWithLabel"));
            checkOrphan(pageId, *labelled);
        } else if (const auto *radio = dynamic_cast<const RadioGroupComponent *>(&component)) {
            checkCmd(pageId, component, radio->commandId, QStringLiteral("RadioGroup"));
            checkMacro(pageId, component, radio->macroId, QStringLiteral("RadioGroup"));
            checkVar(pageId, component, radio->variableId, QStringLiteral("RadioGroup"));
        } else if (const auto *toggle = dynamic_cast<const ToggleButtonComponent *>(&component)) {
            checkVar(pageId, component, toggle->variableId, QStringLiteral("ToggleButton"));
            // All edges share one label. If two edges hold the same missing id, two issues with
            // identical text are added, since nothing is deduplicated during the walk.
            for (const std::optional<QString> &edge : toggle->commandIdsOnEdge)
                checkCmd(pageId, component, edge, QStringLiteral("ToggleButton edge"));
        } else if (const auto *toggleGroup = dynamic_cast<const ToggleGroupComponent *>(&component)) {
            checkVar(pageId, component, toggleGroup->variableId, QStringLiteral("ToggleGroup"));
        } else if (const auto *text = dynamic_cast<const TextComponent *>(&component)) {
            checkVar(pageId, component, text->variableId, QStringLiteral("Text"));
        } else if (const auto *stream = dynamic_cast<const RTSPComponent *>(&component)) {
            checkVar(pageId, component, stream->variableId, QStringLiteral("RTSP"));
            // A stream can refer to a variable directly and again through its tap actions, so both
            // places are checked.
            checkActionItems(pageId, component, stream->tapActions, QStringLiteral("RTSP tap"));
        } else if (const auto *menu = dynamic_cast<const PopupMenuComponent *>(&component)) {
            checkActionItems(pageId, component, menu->items, QStringLiteral("PopupMenu"));
        } else if (const auto *jump = dynamic_cast<const PageJumpButtonComponent *>(&component)) {
            checkMacro(pageId, component, jump->macroId, QStringLiteral("PageJumpButton"));
            checkMissingPage(pageId, component, jump->targetPageId, QStringLiteral("Page jump button"));
        } else if (const auto *jumpList = dynamic_cast<const PageJumpDropdownComponent *>(&component)) {
            checkMacro(pageId, component, jumpList->macroId, QStringLiteral("PageJumpDropdown"));
            // Each entry is a plain string that converts to a temporary optional for the call.
            // Empty entries are therefore skipped like any unset reference.
            for (const QString &entry : jumpList->pageIds)
                checkMissingPage(pageId, component, entry, QStringLiteral("Page jump dropdown allow-list"));
        }
    }

    // Checks the member list and the three shared references of each group independently, so a
    // single group can produce up to four issues.
    void checkGroups()
    {
        for (const ButtonGroup &group : m_layout.buttonGroups) {
            // Missing members are gathered first so that a group gets one issue, however many are
            // gone. With "x" and "y" missing, the message lists "x, y" and the detail holds "x,y"
            // without the space.
            QStringList missing;
            for (const QString &id : group.componentIds)
                if (!m_components.contains(id))
                    missing.append(id);
            const QString head = QStringLiteral("Button group ") + analysisQuoted(group.name);
            if (!missing.isEmpty())
                add(LayoutIssueCategory::buttonGroupStaleComponentIds,
                    head + QStringLiteral(" (") + group.id + QStringLiteral(") lists missing component id(s): ")
                        + missing.join(QStringLiteral(", ")) + QLatin1Char('.'),
                    {.groupId = group.id, .detail = missing.join(QLatin1Char(','))});
            // The group id is kept next to the missing id, because a shared reference belongs to
            // no component or page and a repair has to find it through the group.
            if (referenceSet(group.sharedCommandId) && !m_commands.contains(*group.sharedCommandId))
                add(LayoutIssueCategory::buttonGroupMissingSharedCommand,
                    head + QStringLiteral(" sharedCommandId ") + analysisQuoted(*group.sharedCommandId)
                        + QStringLiteral(" is not in the command library."),
                    {.commandId = group.sharedCommandId, .groupId = group.id});
            if (referenceSet(group.sharedMacroId) && !m_macros.contains(*group.sharedMacroId))
                add(LayoutIssueCategory::missingMacro,
                    head + QStringLiteral(" sharedMacroId ") + analysisQuoted(*group.sharedMacroId)
                        + QStringLiteral(" is not in the macro library."),
                    {.macroId = group.sharedMacroId, .groupId = group.id});
            if (referenceSet(group.sharedVariableId) && !m_variables.contains(*group.sharedVariableId))
                add(LayoutIssueCategory::missingVariable,
                    head + QStringLiteral(" sharedVariableId ") + analysisQuoted(*group.sharedVariableId)
                        + QStringLiteral(" is not defined."),
                    {.variableId = group.sharedVariableId, .groupId = group.id});
        }
    }

    // Checks the steps of one macro and, by recursion, their nested bodies. The outer macro is
    // passed down unchanged, so an issue found deep inside still names the macro that owns the
    // whole tree.
    void walkSteps(const LayoutMacro &macro, const QList<MacroStep> &steps)
    {
        const QString head = QStringLiteral("Macro ") + analysisQuoted(macro.name);
        for (const MacroStep &step : steps) {
            // commandId is the missing command and macroId the macro that contains the step.
            if (referenceSet(step.commandId) && !m_commands.contains(*step.commandId))
                add(LayoutIssueCategory::missingCommand,
                    head + QStringLiteral(" step references missing command id ") + analysisQuoted(*step.commandId)
                        + QLatin1Char('.'),
                    {.commandId = step.commandId, .macroId = macro.id});
            // A step that names its own macro is never reported, even if the supplied set lacks
            // that id. In this issue macroId is the owning macro, so the missing one has to go
            // into the detail.
            if (referenceSet(step.macroId) && *step.macroId != macro.id && !m_macros.contains(*step.macroId))
                add(LayoutIssueCategory::missingMacro,
                    head + QStringLiteral(" step references missing macro id ") + analysisQuoted(*step.macroId)
                        + QLatin1Char('.'),
                    {.macroId = macro.id, .detail = step.macroId});
            // A target page counts only on steps of type pageJump; other steps may carry one
            // without an issue. Unlike in component issues, pageId is the missing page here, which
            // clearMissingPageRefForIssue depends on.
            if (step.stepType == QStringLiteral("pageJump") && referenceSet(step.targetPageId) && !pageExists(*step.targetPageId))
                add(LayoutIssueCategory::missingPage,
                    head + QStringLiteral(" page-jump step references missing page id ") + analysisQuoted(*step.targetPageId)
                        + QLatin1Char('.'),
                    {.pageId = step.targetPageId, .macroId = macro.id});
            // Only nested bodies are followed, not the macros that steps refer to, so macros that
            // call each other cannot make this walk run in circles.
            if (step.bodySteps)
                walkSteps(macro, *step.bodySteps);
        }
    }

    // These three are borrowed from the caller and must stay alive and unchanged during the walk.
    // The sets after them are owned.
    const LayoutModel &m_layout;
    const QSet<QString> &m_commands;
    const QSet<QString> &m_macros;
    QSet<QString> m_folders;
    QSet<QString> m_variables;
    QSet<QString> m_components;
    LayoutIssues m_issues;
};

} // namespace

// The walker lives only for this one expression, so the references it keeps cannot outlast the
// arguments.
LayoutIssues LayoutIntegrityAnalyzer::analyze(const LayoutModel &layout, const QSet<QString> &knownCommandIds,
                                              const QSet<QString> &knownMacroIds)
{
    return Analysis(layout, knownCommandIds, knownMacroIds).run();
}

// Gives the ids in the form analyze expects for its known macros. Ids that occur twice collapse
// into one.
QSet<QString> LayoutIntegrityAnalyzer::macroIdsFromLayout(const LayoutModel &layout)
{
    QSet<QString> ids;
    for (const LayoutMacro &macro : layout.macros)
        ids.insert(macro.id);
    return ids;
}

// The prefixes keep the two device maps apart: an entry "on" present in both gives "tcp_on" and
// "rs232_on". The layout's own ids are added as they are.
QSet<QString> mergedKnownCommandIds(const LayoutModel &layout, const Json &deviceTcpCommands,
                                    const Json &deviceRs232Commands)
{
    QSet<QString> ids;
    const auto addMap = [&ids](const Json &map, const QString &prefix) {
        // Only an object has entry names to read, so a null or any other kind of value simply adds
        // no ids.
        if (!map.is_object())
            return;
        for (auto it = map.begin(); it != map.end(); ++it)
            ids.insert(prefix + QString::fromStdString(it.key()));
    };
    addMap(deviceTcpCommands, QStringLiteral("tcp_"));
    addMap(deviceRs232Commands, QStringLiteral("rs232_"));
    for (const LayoutCommand &command : layout.commands)
        ids.insert(command.id);
    return ids;
}

QSet<QString> mergedKnownCommandIds(const LayoutModel &layout, const Device &device)
{
    return mergedKnownCommandIds(layout, device.tcp, device.rs232);
}

// Analyzes the layout against its own macros and the merged command library, then appends only
// what loading has not already said. The load issues are copied and keep their places at the
// front.
LayoutIssues mergeLoadAndIntegrityIssues(const LayoutIssues &loadIssues, const LayoutModel &layout,
                                         const Device &device)
{
    LayoutIssues merged = loadIssues;
    // Equality is by message text alone; category and refs are ignored. Rewording a message on one
    // side only would make the same problem show up twice.
    QSet<QString> loadMessages;
    for (const LayoutIssue &issue : loadIssues)
        loadMessages.insert(issue.message);
    const LayoutIssues found = LayoutIntegrityAnalyzer::analyze(layout, mergedKnownCommandIds(layout, device),
                                                                LayoutIntegrityAnalyzer::macroIdsFromLayout(layout));
    // The set is not extended while appending, so it filters against load issues only, and two
    // analysis issues with equal text both stay.
    for (const LayoutIssue &issue : found)
        if (!loadMessages.contains(issue.message))
            merged.append(issue);
    return merged;
}

} // namespace kelzo::layout
