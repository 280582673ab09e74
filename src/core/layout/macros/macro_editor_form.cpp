#include "core/layout/macros/macro_editor_form.h"

#include "core/layout/macros/macro_step_values.h"
#include "core/layout/model/layout_ids.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

MacroEditorForm MacroEditorForm::fromMacro(const std::optional<LayoutMacro> &macro, LayoutIds &ids)
{
    MacroEditorForm form;
    form.creating = !macro;
    if (!macro) {
        // Two ids from one clock reading must not collide: the source counts.
        form.id = generateId(ids);
        form.nameText = QStringLiteral("New Macro");
        return form;
    }
    form.id = macro->id;
    form.nameText = macro->name;
    form.trigger = macro->trigger;
    form.intervalText = macro->intervalSeconds ? QString::number(*macro->intervalSeconds) : QString();
    form.enabled = macro->enabled;
    form.showOverlay = macro->showOverlay;
    form.disableIfInProgress = macro->disableIfInProgress;
    form.overlayMessageText = macro->overlayMessage.value_or(QString());
    form.overlayTimeoutText = macro->overlayTimeoutMs ? QString::number(*macro->overlayTimeoutMs) : QString();
    for (const MacroStep &step : macro->steps)
        form.stepList.steps.append(copyMacroStep(step));
    form.macroVariables = macro->variables;
    return form;
}

void MacroEditorForm::chooseTrigger(MacroTrigger value)
{
    trigger = value;
    if (value == MacroTrigger::timer && creating)
        disableIfInProgress = true;
}

std::optional<qint64> MacroEditorForm::intervalSeconds() const
{
    return MacroStepValues::wholeNumber(intervalText);
}

void MacroEditorForm::addMacroVariable(LayoutIds &ids)
{
    MacroVariable variable;
    variable.id = generateId(ids);
    variable.name = QStringLiteral("var_%1").arg(macroVariables.size() + 1);
    variable.initialValue = 0;
    macroVariables.append(variable);
}

MacroVariable MacroEditorForm::editedMacroVariable(const MacroVariable &old, const QString &nameText,
                                                   const QString &initialText, const QString &placeholderText)
{
    MacroVariable variable;
    variable.id = old.id;
    const QString name = nameText.trimmed();
    variable.name = name.isEmpty() ? old.name : name;
    variable.initialValue = MacroStepValues::numberOrText(initialText);
    if (const QString placeholder = placeholderText.trimmed(); !placeholder.isEmpty())
        variable.placeholderName = placeholder;
    return variable;
}

QString MacroEditorForm::macroVariableSubtitle(const MacroVariable &variable)
{
    const QString initial = variable.initialValue.is_null() ? QString() : valueText(variable.initialValue);
    QString text = QStringLiteral("Initial: ") + initial;
    if (variable.placeholderName && !variable.placeholderName->isEmpty())
        text += QStringLiteral("  → {{") + *variable.placeholderName + QStringLiteral("}}");
    return text;
}

LayoutMacro MacroEditorForm::toMacro() const
{
    LayoutMacro macro;
    macro.id = id;
    const QString name = nameText.trimmed();
    macro.name = name.isEmpty() ? QStringLiteral("Unnamed Macro") : name;
    macro.steps = stepList.steps;
    macro.variables = macroVariables;
    macro.trigger = trigger;
    macro.intervalSeconds = intervalSeconds();
    macro.enabled = enabled;
    macro.showOverlay = showOverlay;
    macro.overlayTimeoutMs = MacroStepValues::wholeNumber(overlayTimeoutText);
    if (const QString message = overlayMessageText.trimmed(); !message.isEmpty())
        macro.overlayMessage = message;
    macro.disableIfInProgress = disableIfInProgress;
    return macro;
}

} // namespace kelzo::layout
