#include "core/layout/macros/macro_step_edit_rules.h"

#include "core/layout/macros/macro_step_list.h"
#include "core/layout/macros/macro_step_values.h"

namespace kelzo::layout {

namespace {

bool isLoop(const MacroStep &step)
{
    return step.loopType == QStringLiteral("for");
}

bool isSetVariable(const MacroStep &step)
{
    return step.setVariableId && step.setVariableOperation;
}

bool isPageJump(const MacroStep &step)
{
    return step.stepType == QStringLiteral("pageJump");
}

bool isWait(const MacroStep &step)
{
    return step.delayMs.value_or(0) > 0 && !step.commandId && !step.macroId && !isLoop(step) && !isSetVariable(step)
           && !isPageJump(step) && !step.isTcpDialogStep();
}

std::optional<StepEdit> tcpEdit(const MacroStep &step)
{
    if (step.isTcpWaitFor())
        return StepEdit::tcpWaitFor;
    if (step.isTcpSend())
        return StepEdit::tcpSend;
    if (step.isTcpCapture())
        return StepEdit::tcpCapture;
    if (step.isTcpDelay())
        return StepEdit::tcpDelay;
    return std::nullopt;
}

// A step that is both a set-variable and a page jump opens the dialog its
// place has always opened: the two body lists test them in other orders.
enum class BodyCheckOrder { setVariableFirst, pageJumpFirst };

StepEdit bodyStepEdit(const MacroStep &step, const QList<LayoutCommand> &commands, BodyCheckOrder order)
{
    if (isEmptyMacroStep(step))
        return StepEdit::chooser;
    if (isWait(step))
        return StepEdit::wait;
    if (step.macroId)
        return StepEdit::nestedMacro;
    if (order == BodyCheckOrder::setVariableFirst && isSetVariable(step))
        return StepEdit::setVariable;
    if (isPageJump(step))
        return StepEdit::pageJump;
    if (isSetVariable(step))
        return StepEdit::setVariable;
    if (isLoop(step))
        return StepEdit::loopDialog;
    if (const std::optional<StepEdit> tcp = tcpEdit(step))
        return *tcp;
    if (MacroStepEditRules::layoutCommand(commands, step.commandId))
        return StepEdit::commandEditor;
    return StepEdit::command;
}

} // namespace

StepEdit MacroStepEditRules::forPageStep(const MacroStep &step)
{
    if (isLoop(step))
        return StepEdit::toggleLoop;
    if (isSetVariable(step))
        return StepEdit::setVariable;
    if (isPageJump(step))
        return StepEdit::pageJump;
    // TCP steps keep their own dialogs: the command dialog would turn them into command steps.
    if (const std::optional<StepEdit> tcp = tcpEdit(step))
        return *tcp;
    if (step.delayMs.value_or(0) > 0 && !step.commandId && !step.macroId)
        return StepEdit::wait;
    if (step.macroId)
        return StepEdit::nestedMacro;
    return StepEdit::command;
}

StepEdit MacroStepEditRules::forBlockBodyStep(const MacroStep &step, const QList<LayoutCommand> &commands)
{
    return bodyStepEdit(step, commands, BodyCheckOrder::setVariableFirst);
}

StepEdit MacroStepEditRules::forDialogBodyStep(const MacroStep &step, const QList<LayoutCommand> &commands)
{
    return bodyStepEdit(step, commands, BodyCheckOrder::pageJumpFirst);
}

QList<ChooserEntry> MacroStepEditRules::chooserEntries(bool withTcp)
{
    QList<ChooserEntry> entries{ChooserEntry::command,     ChooserEntry::wait,     ChooserEntry::nestedMacro,
                                ChooserEntry::setVariable, ChooserEntry::pageJump, ChooserEntry::forLoop};
    if (withTcp)
        entries << ChooserEntry::tcpWaitFor << ChooserEntry::tcpSend << ChooserEntry::tcpCapture
                << ChooserEntry::tcpDelay;
    return entries;
}

QString MacroStepEditRules::chooserText(ChooserEntry entry)
{
    switch (entry) {
    case ChooserEntry::command: return QStringLiteral("Command");
    case ChooserEntry::wait: return QStringLiteral("Wait (delay)");
    case ChooserEntry::nestedMacro: return QStringLiteral("Nested macro");
    case ChooserEntry::setVariable: return QStringLiteral("Set variable");
    case ChooserEntry::pageJump: return QStringLiteral("Go to page");
    case ChooserEntry::forLoop: return QStringLiteral("For loop");
    case ChooserEntry::tcpWaitFor: return QStringLiteral("TCP wait for pattern");
    case ChooserEntry::tcpSend: return QStringLiteral("TCP send");
    case ChooserEntry::tcpCapture: return QStringLiteral("TCP capture response");
    case ChooserEntry::tcpDelay: return QStringLiteral("TCP delay");
    }
    return QString();
}

QString MacroStepEditRules::chooserIcon(ChooserEntry entry)
{
    switch (entry) {
    case ChooserEntry::tcpWaitFor: return QStringLiteral("terminal");
    case ChooserEntry::tcpSend: return QStringLiteral("send");
    case ChooserEntry::tcpCapture: return QStringLiteral("content_paste");
    case ChooserEntry::tcpDelay: return QStringLiteral("hourglass_empty");
    default: return QString();
    }
}

bool MacroStepEditRules::isTcpEntry(ChooserEntry entry)
{
    return !chooserIcon(entry).isEmpty();
}

MacroStep MacroStepEditRules::commandStep(const std::optional<QString> &commandId,
                                          const std::optional<Json> &parameters,
                                          const std::optional<QList<QPair<QString, PlaceholderBinding>>> &overrides)
{
    MacroStep step;
    step.commandId = commandId;
    step.parameters = parameters;
    step.placeholderOverrides = overrides;
    return step;
}

MacroStep MacroStepEditRules::waitStep(qint64 delayMs)
{
    MacroStep step;
    step.delayMs = delayMs;
    return step;
}

MacroStep MacroStepEditRules::nestedMacroStep(const QString &macroId)
{
    MacroStep step;
    step.macroId = macroId;
    return step;
}

MacroStep MacroStepEditRules::setVariableStep(const QString &destinationId, const QString &operation,
                                              const Json &value, const std::optional<QString> &sourceId)
{
    MacroStep step;
    step.setVariableId = destinationId;
    step.setVariableOperation = operation;
    step.setVariableValue = value;
    step.setVariableSourceId = sourceId;
    return step;
}

MacroStep MacroStepEditRules::pageJumpStep(const QString &pageId)
{
    MacroStep step;
    step.stepType = QStringLiteral("pageJump");
    step.targetPageId = pageId;
    return step;
}

MacroStep MacroStepEditRules::tcpStep(const QString &kind, const std::optional<QString> &commandId,
                                      const std::optional<Json> &parameters)
{
    MacroStep step;
    step.stepType = kind;
    step.commandId = commandId;
    step.parameters = parameters;
    return step;
}

MacroStep MacroStepEditRules::tcpDelayStep(qint64 delayMs)
{
    MacroStep step;
    step.stepType = QStringLiteral("tcpDelay");
    step.delayMs = delayMs;
    return step;
}

MacroStep MacroStepEditRules::commandEditorStep(const LayoutCommand &base, const LayoutCommand &edited,
                                                const MacroStep &old)
{
    MacroStep step;
    step.commandId = base.id;
    const Json overrides = overridesFromBase(base, edited);
    if (overrides.is_object() && !overrides.empty())
        step.parameters = overrides;
    step.placeholderOverrides = old.placeholderOverrides;
    return step;
}

MacroStep MacroStepEditRules::forLoopStep(const std::optional<QString> &variableId, const QString &countText,
                                          const QString &startText, const QString &stepText,
                                          const QList<MacroStep> &body)
{
    MacroStep step;
    step.loopType = QStringLiteral("for");
    step.loopVariableId = variableId;
    step.loopCount = MacroStepValues::wholeNumber(countText).value_or(8);
    step.loopStart = MacroStepValues::wholeNumber(startText).value_or(0);
    step.loopStep = MacroStepValues::wholeNumber(stepText).value_or(1);
    if (!body.isEmpty())
        step.bodySteps = body;
    return step;
}

const LayoutCommand *MacroStepEditRules::layoutCommand(const QList<LayoutCommand> &commands,
                                                       const std::optional<QString> &id)
{
    if (!id)
        return nullptr;
    for (const LayoutCommand &command : commands)
        if (command.id == *id)
            return &command;
    return nullptr;
}

} // namespace kelzo::layout
