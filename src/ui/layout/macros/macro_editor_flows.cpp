// The macro editor's dialogs: each step kind's own dialog, whose answer
// becomes a new step holding only that kind's fields, and the macro variable
// dialog.
#include "core/common/json_read.h"
#include "core/layout/model/layout_model.h"
#include "ui/layout/macros/command_step_dialog.h"
#include "ui/layout/macros/delay_step_dialog.h"
#include "ui/layout/macros/macro_editor_page.h"
#include "ui/layout/macros/macro_step_dialog.h"
#include "ui/layout/macros/macro_variable_dialog.h"
#include "ui/layout/macros/page_jump_step_dialog.h"
#include "ui/layout/macros/set_variable_step_dialog.h"
#include "ui/layout/macros/tcp_capture_step_dialog.h"
#include "ui/layout/macros/tcp_send_step_dialog.h"
#include "ui/layout/macros/tcp_wait_for_step_dialog.h"

#include <QPointer>

namespace kelzo::layout {

namespace {

MacroStep tcpStep(const QString &kind)
{
    MacroStep step;
    step.stepType = kind;
    return step;
}

} // namespace

void MacroEditorPage::openDialog(StepDialogFrame *dialog, std::function<void(std::optional<bool>)> onClosed)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<StepDialogFrame> guard(dialog);
    connect(dialog, &QDialog::finished, this, [guard, onClosed = std::move(onClosed)](int) {
        if (onClosed && guard)
            onClosed(guard->closeValue());
    });
    dialog->open();
}

QList<LayoutMacro> MacroEditorPage::otherMacros() const
{
    QList<LayoutMacro> macros;
    for (const LayoutMacro &macro : m_layout->macros)
        if (macro.id != m_form.id)
            macros.append(macro);
    return macros;
}

void MacroEditorPage::editStep(int index)
{
    if (index < 0 || index >= m_form.stepList.steps.size())
        return;
    const MacroStep current = m_form.stepList.steps.at(index);
    const Json parameters = current.parameters.value_or(Json::object());
    // Owned by the page, so that no dialog outlives the page its answer goes to.
    QWidget *over = this;
    switch (macroStepKind(current)) {
    case MacroStepKind::forLoop: {
        std::optional<int> &expanded = m_form.stepList.expandedForLoopIndex;
        expanded = expanded == index ? std::nullopt : std::optional<int>(index);
        scheduleRedraw();
        return;
    }
    case MacroStepKind::setVariable:
        showSetVariableStepDialog(index);
        return;
    case MacroStepKind::pageJump:
        openDialog(new PageJumpStepDialog(m_layout->pages, current.targetPageId, [this, index](const QString &id) {
            MacroStep step;
            step.stepType = QStringLiteral("pageJump");
            step.targetPageId = id;
            replaceStep(index, step);
        }, over));
        return;
    case MacroStepKind::wait:
    case MacroStepKind::tcpDelay: {
        const bool tcp = current.isTcpDelay();
        openDialog(new DelayStepDialog(tcp ? DelayStepDialog::Kind::tcpDelay : DelayStepDialog::Kind::wait,
                                       current.delayMs.value_or(1000), [this, index, tcp](qint64 delayMs) {
                                           MacroStep step = tcp ? tcpStep(QStringLiteral("tcpDelay")) : MacroStep();
                                           step.delayMs = delayMs;
                                           replaceStep(index, step);
                                       }, over));
        return;
    }
    case MacroStepKind::tcpWaitFor:
        openDialog(new TcpWaitForStepDialog(current.parameters, [this, index](const Json &answer) {
            MacroStep step = tcpStep(QStringLiteral("tcpWaitFor"));
            step.parameters = answer;
            replaceStep(index, step);
        }, over));
        return;
    case MacroStepKind::tcpSend:
        openDialog(new TcpSendStepDialog(m_layout->commands, current.parameters, current.commandId,
                                         [this, index](const std::optional<QString> &commandId, const Json &answer) {
                                             MacroStep step = tcpStep(QStringLiteral("tcpSend"));
                                             step.commandId = commandId;
                                             step.parameters = answer;
                                             replaceStep(index, step);
                                         }, over));
        return;
    case MacroStepKind::tcpCapture:
        openDialog(new TcpCaptureStepDialog(m_layout->variables, current.parameters, [this, index](const Json &answer) {
            MacroStep step = tcpStep(QStringLiteral("tcpCapture"));
            step.parameters = answer;
            replaceStep(index, step);
        }, over));
        return;
    case MacroStepKind::nestedMacro:
    case MacroStepKind::command:
    case MacroStepKind::unset:
        break;
    }
    // A new nested-macro step holds an empty macro id until one is chosen.
    if (current.macroId && !current.commandId) {
        const std::optional<QString> initial =
            current.macroId->isEmpty() ? std::nullopt : std::optional<QString>(*current.macroId);
        openDialog(new MacroStepDialog(otherMacros(), initial, [this, index](const QString &id) {
            MacroStep step;
            step.macroId = id;
            replaceStep(index, step);
        }, over));
        return;
    }
    CommandStepDialog::Inputs inputs;
    inputs.commands = m_layout->commands;
    inputs.layoutModel = m_layout;
    inputs.macroVariables = m_form.macroVariables;
    inputs.initialCommandId = current.commandId;
    if (json::hasValue(parameters, "target"))
        inputs.initialTarget = json::memberText(parameters, "target");
    if (parameters.contains("port"))
        inputs.initialPort = parameters.at("port");
    inputs.initialOverrides = current.placeholderOverrides;
    const std::optional<Json> oldParameters = current.parameters;
    inputs.onSave = [this, index, oldParameters](const CommandStepAnswer &answer) {
        MacroStep step;
        step.commandId = answer.commandId;
        step.parameters = mergeCommandStepParams(oldParameters, answer.port, answer.target);
        step.placeholderOverrides = answer.overrides;
        replaceStep(index, step);
    };
    openDialog(new CommandStepDialog(std::move(inputs), over));
}

void MacroEditorPage::showSetVariableStepDialog(int index, bool removeIfIncomplete)
{
    if (index < 0 || index >= m_form.stepList.steps.size())
        return;
    const MacroStep current = m_form.stepList.steps.at(index);
    SetVariableStepDialog::Inputs inputs;
    inputs.macroVariables = m_form.macroVariables;
    inputs.layoutVariables = m_layout->variables;
    inputs.initialDestId = current.setVariableId ? current.setVariableId
                                                 : firstSetVariableDestId(*m_layout, m_form.macroVariables);
    inputs.initialOp = current.setVariableOperation.value_or(QStringLiteral("set"));
    inputs.initialValue = current.setVariableValue;
    inputs.initialSourceId = current.setVariableSourceId;
    inputs.onSave = [this, index](const SetVariableAnswer &answer) {
        MacroStep step;
        step.setVariableId = answer.destinationId;
        step.setVariableOperation = answer.operation;
        step.setVariableValue = answer.value;
        step.setVariableSourceId = answer.sourceId;
        replaceStep(index, step);
    };
    openDialog(new SetVariableStepDialog(std::move(inputs), this), [this, index, removeIfIncomplete](std::optional<bool> closed) {
        if (removeIfIncomplete && !m_closed && isVisible() && closed != true)
            removeStep(index);
    });
}

void MacroEditorPage::showEditMacroVariableDialog(int index)
{
    if (index < 0 || index >= m_form.macroVariables.size())
        return;
    openDialog(new MacroVariableDialog(m_form.macroVariables.at(index),
                                       [this, index](const MacroVariable &variable) { updateMacroVariable(index, variable); },
                                       this));
}

} // namespace kelzo::layout
