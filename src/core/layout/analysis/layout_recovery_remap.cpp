#include "core/layout/analysis/layout_recovery_fixes.h"
#include "core/layout/model/action_button_components.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

namespace kelzo::layout {

namespace {

bool remapField(std::optional<QString> &field, const QString &oldId, const QString &newId)
{
    if (field != oldId)
        return false;
    field = newId;
    return true;
}

bool remapText(QString &field, const QString &oldId, const QString &newId)
{
    if (field != oldId)
        return false;
    field = newId;
    return true;
}

// Every field the accessor picks out of each tap action of the component.
template <typename Field>
bool remapInActionItems(UIComponent &component, Field field, const QString &oldId, const QString &newId)
{
    QList<LayoutActionItem> *items = nullptr;
    if (auto *menu = dynamic_cast<PopupMenuComponent *>(&component))
        items = &menu->items;
    else if (auto *stream = dynamic_cast<RTSPComponent *>(&component))
        items = &stream->tapActions;
    bool changed = false;
    if (items)
        for (LayoutActionItem &item : *items)
            changed = remapField(field(item), oldId, newId) || changed;
    return changed;
}

template <typename Field>
bool remapInSteps(QList<MacroStep> &steps, Field field, const QString &oldId, const QString &newId)
{
    bool changed = false;
    for (MacroStep &step : steps) {
        changed = remapField(field(step), oldId, newId) || changed;
        if (step.bodySteps)
            changed = remapInSteps(*step.bodySteps, field, oldId, newId) || changed;
    }
    return changed;
}

ComponentPtr componentForIssue(const LayoutModel &layout, const LayoutIssue &issue)
{
    if (!issue.componentId)
        return nullptr;
    for (const ComponentPtr &component : layout.allComponents())
        if (component->id == *issue.componentId)
            return component;
    return nullptr;
}

LayoutMacro *macroForIssue(LayoutModel &layout, const LayoutIssue &issue)
{
    if (!issue.macroId)
        return nullptr;
    for (LayoutMacro &macro : layout.macros)
        if (macro.id == *issue.macroId)
            return &macro;
    return nullptr;
}

} // namespace

bool LayoutRecoveryFixes::applyRemapForIssue(LayoutModel &layout, const LayoutIssue &issue, const QString &newId)
{
    const ComponentPtr component = componentForIssue(layout, issue);
    switch (issue.category) {
    case LayoutIssueCategory::missingCommand: {
        if (!issue.commandId)
            return false;
        const QString &oldId = *issue.commandId;
        if (component && remapCommandRefsOnComponent(*component, oldId, newId))
            return true;
        if (issue.groupId)
            return remapGroupSharedCommand(layout, *issue.groupId, oldId, newId);
        if (LayoutMacro *macro = macroForIssue(layout, issue))
            return remapCommandInMacroSteps(*macro, oldId, newId);
        return false;
    }
    case LayoutIssueCategory::missingMacro: {
        const bool inMacroStep = issue.detail && !issue.componentId && !issue.groupId;
        const std::optional<QString> oldId = inMacroStep ? issue.detail : issue.macroId;
        if (!oldId || oldId->isEmpty())
            return false;
        if (component && remapMacroRefsOnComponent(*component, *oldId, newId))
            return true;
        if (issue.groupId)
            return remapGroupSharedMacro(layout, *issue.groupId, *oldId, newId);
        if (LayoutMacro *macro = inMacroStep ? macroForIssue(layout, issue) : nullptr)
            return remapNestedMacroCallsInMacro(*macro, *oldId, newId);
        return false;
    }
    case LayoutIssueCategory::missingVariable: {
        if (!issue.variableId)
            return false;
        if (component && remapVariableOnComponent(*component, *issue.variableId, newId))
            return true;
        if (issue.groupId)
            return remapGroupSharedVariable(layout, *issue.groupId, *issue.variableId, newId);
        return false;
    }
    case LayoutIssueCategory::commandOrderStaleEntry:
        if (!issue.commandOrderEntry || !issue.commandOrderEntry->startsWith(QLatin1String("c:")))
            return false;
        return remapCommandOrderCommandId(layout, issue.commandOrderEntry->mid(2), newId);
    case LayoutIssueCategory::reauthCommandMissing:
        if (!issue.detail || !issue.commandId)
            return false;
        return remapReauthOnLayoutCommand(layout, *issue.commandId, *issue.detail, newId);
    default:
        return false;
    }
}

bool LayoutRecoveryFixes::remapCommandRefsOnComponent(UIComponent &component, const QString &oldId,
                                                      const QString &newId)
{
    if (auto *button = dynamic_cast<ButtonComponent *>(&component)) {
        const bool command = remapField(button->commandId, oldId, newId);
        const bool override = remapField(button->overrideCommandId, oldId, newId);
        return command || override;
    }
    if (auto *dropdown = dynamic_cast<DropdownComponent *>(&component))
        return remapField(dropdown->commandId, oldId, newId);
    if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(&component))
        return remapField(labelled->commandId, oldId, newId);
    if (auto *radio = dynamic_cast<RadioGroupComponent *>(&component))
        return remapField(radio->commandId, oldId, newId);
    if (auto *toggle = dynamic_cast<ToggleButtonComponent *>(&component)) {
        bool changed = false;
        for (std::optional<QString> &edge : toggle->commandIdsOnEdge)
            changed = remapField(edge, oldId, newId) || changed;
        return changed;
    }
    return remapInActionItems(
        component, [](LayoutActionItem &item) -> std::optional<QString> & { return item.commandId; }, oldId, newId);
}

bool LayoutRecoveryFixes::remapMacroRefsOnComponent(UIComponent &component, const QString &oldId,
                                                    const QString &newId)
{
    if (auto *button = dynamic_cast<ButtonComponent *>(&component))
        return remapField(button->macroId, oldId, newId);
    if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(&component))
        return remapField(labelled->macroId, oldId, newId);
    if (auto *radio = dynamic_cast<RadioGroupComponent *>(&component))
        return remapField(radio->macroId, oldId, newId);
    if (auto *jump = dynamic_cast<PageJumpButtonComponent *>(&component))
        return remapField(jump->macroId, oldId, newId);
    if (auto *jumpList = dynamic_cast<PageJumpDropdownComponent *>(&component))
        return remapField(jumpList->macroId, oldId, newId);
    return remapInActionItems(
        component, [](LayoutActionItem &item) -> std::optional<QString> & { return item.macroId; }, oldId, newId);
}

bool LayoutRecoveryFixes::remapVariableOnComponent(UIComponent &component, const QString &oldId, const QString &newId)
{
    if (auto *button = dynamic_cast<ButtonComponent *>(&component))
        return remapField(button->variableId, oldId, newId);
    if (auto *dropdown = dynamic_cast<DropdownComponent *>(&component))
        return remapField(dropdown->variableId, oldId, newId);
    if (auto *labelled = dynamic_cast<DropdownWithLabelComponent *>(&component))
        return remapField(labelled->variableId, oldId, newId);
    if (auto *radio = dynamic_cast<RadioGroupComponent *>(&component))
        return remapText(radio->variableId, oldId, newId);
    if (auto *toggle = dynamic_cast<ToggleButtonComponent *>(&component))
        return remapField(toggle->variableId, oldId, newId);
    if (auto *toggleGroup = dynamic_cast<ToggleGroupComponent *>(&component))
        return remapField(toggleGroup->variableId, oldId, newId);
    if (auto *text = dynamic_cast<TextComponent *>(&component))
        return remapField(text->variableId, oldId, newId);
    bool changed = false;
    if (auto *stream = dynamic_cast<RTSPComponent *>(&component))
        changed = remapField(stream->variableId, oldId, newId);
    const bool inItems = remapInActionItems(
        component, [](LayoutActionItem &item) -> std::optional<QString> & { return item.setVariableId; }, oldId,
        newId);
    return changed || inItems;
}

bool LayoutRecoveryFixes::remapGroupSharedCommand(LayoutModel &layout, const QString &groupId, const QString &oldId,
                                                  const QString &newId)
{
    ButtonGroup *group = layout.getGroupById(groupId);
    return group && remapField(group->sharedCommandId, oldId, newId);
}

bool LayoutRecoveryFixes::remapGroupSharedMacro(LayoutModel &layout, const QString &groupId, const QString &oldId,
                                                const QString &newId)
{
    ButtonGroup *group = layout.getGroupById(groupId);
    return group && remapField(group->sharedMacroId, oldId, newId);
}

bool LayoutRecoveryFixes::remapGroupSharedVariable(LayoutModel &layout, const QString &groupId, const QString &oldId,
                                                   const QString &newId)
{
    ButtonGroup *group = layout.getGroupById(groupId);
    return group && remapField(group->sharedVariableId, oldId, newId);
}

bool LayoutRecoveryFixes::remapCommandInMacroSteps(LayoutMacro &macro, const QString &oldId, const QString &newId)
{
    return remapInSteps(
        macro.steps, [](MacroStep &step) -> std::optional<QString> & { return step.commandId; }, oldId, newId);
}

bool LayoutRecoveryFixes::remapNestedMacroCallsInMacro(LayoutMacro &macro, const QString &oldId, const QString &newId)
{
    return remapInSteps(
        macro.steps, [](MacroStep &step) -> std::optional<QString> & { return step.macroId; }, oldId, newId);
}

bool LayoutRecoveryFixes::remapCommandOrderCommandId(LayoutModel &layout, const QString &oldId, const QString &newId)
{
    if (oldId.isEmpty() || newId.isEmpty() || oldId == newId)
        return false;
    const qsizetype found = layout.commandOrder.indexOf(QStringLiteral("c:") + oldId);
    if (found < 0)
        return false;
    if (layout.commandOrder.contains(QStringLiteral("c:") + newId))
        layout.commandOrder.removeAt(found);
    else
        layout.commandOrder[found] = QStringLiteral("c:") + newId;
    return true;
}

bool LayoutRecoveryFixes::remapReauthOnLayoutCommand(LayoutModel &layout, const QString &commandId,
                                                     const QString &oldId, const QString &newId)
{
    for (LayoutCommand &command : layout.commands)
        if (command.id == commandId)
            return remapField(command.reauthCommandId, oldId, newId);
    return false;
}

} // namespace kelzo::layout
