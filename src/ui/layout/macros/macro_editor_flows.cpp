// The macro editor's edit flows: which dialog edits a step, the "Step type"
// choosers, the loop dialog and its body rows, the command editor for a
// command step, and the macro variable dialog. Every answer becomes a new
// step holding only its kind's fields; the layout is only read.
#include "core/common/json_read.h"
#include "core/layout/model/layout_model.h"
#include "ui/layout/commands/custom_command_page.h"
#include "ui/layout/macros/command_step_dialog.h"
#include "ui/layout/macros/delay_step_dialog.h"
#include "ui/layout/macros/for_loop_step_dialog.h"
#include "ui/layout/macros/macro_editor_page.h"
#include "ui/layout/macros/macro_step_dialog.h"
#include "ui/layout/macros/macro_variable_dialog.h"
#include "ui/layout/macros/page_jump_step_dialog.h"
#include "ui/layout/macros/set_variable_step_dialog.h"
#include "ui/layout/macros/step_type_chooser.h"
#include "ui/layout/macros/tcp_capture_step_dialog.h"
#include "ui/layout/macros/tcp_send_step_dialog.h"
#include "ui/layout/macros/tcp_wait_for_step_dialog.h"

#include <QPointer>

namespace kelzo::layout {

namespace {

using Rules = MacroStepEditRules;

// The dialog each chooser entry opens, on a step that presets nothing but its kind.
std::pair<StepEdit, MacroStep> chooserStart(ChooserEntry entry, const std::optional<QString> &firstDestination)
{
    MacroStep step;
    switch (entry) {
    case ChooserEntry::command:
        return {StepEdit::command, step};
    case ChooserEntry::wait:
        step.delayMs = 1000;
        return {StepEdit::wait, step};
    case ChooserEntry::nestedMacro:
        step.macroId = QString();
        return {StepEdit::nestedMacro, step};
    case ChooserEntry::setVariable:
        step.setVariableId = firstDestination;
        step.setVariableOperation = QStringLiteral("set");
        return {StepEdit::setVariable, step};
    case ChooserEntry::pageJump:
        step.stepType = QStringLiteral("pageJump");
        return {StepEdit::pageJump, step};
    case ChooserEntry::forLoop:
        return {StepEdit::loopDialog, step};
    case ChooserEntry::tcpWaitFor:
        step.stepType = QStringLiteral("tcpWaitFor");
        return {StepEdit::tcpWaitFor, step};
    case ChooserEntry::tcpSend:
        step.stepType = QStringLiteral("tcpSend");
        return {StepEdit::tcpSend, step};
    case ChooserEntry::tcpCapture:
        step.stepType = QStringLiteral("tcpCapture");
        return {StepEdit::tcpCapture, step};
    case ChooserEntry::tcpDelay:
        step.stepType = QStringLiteral("tcpDelay");
        step.delayMs = 1000;
        return {StepEdit::tcpDelay, step};
    }
    return {StepEdit::command, step};
}

// The loop dialogs the widget sits in, innermost first.
QList<QPointer<QWidget>> openDialogsAround(QWidget *over)
{
    QList<QPointer<QWidget>> dialogs;
    for (QWidget *widget = over; widget; widget = widget->parentWidget())
        if (qobject_cast<QDialog *>(widget) && widget->isVisible())
            dialogs.append(widget);
    return dialogs;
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
    const StepEdit rule = Rules::forPageStep(current);
    if (rule == StepEdit::toggleLoop) {
        toggleForLoopExpanded(index);
        return;
    }
    if (rule == StepEdit::setVariable) {
        showSetVariableStepDialog(index);
        return;
    }
    // Owned by the page, so that no dialog outlives the page its answer goes to.
    openStepEdit(rule, current, this, [this, index](const MacroStep &step) { replaceStep(index, step); });
}

void MacroEditorPage::openEditStepDialog(const MacroStep &step, StepAnswer onSave)
{
    const StepEdit rule = Rules::forBlockBodyStep(step, m_layout->commands);
    if (rule == StepEdit::chooser) {
        showStepTypeChooser(std::move(onSave));
        return;
    }
    openStepEdit(rule, step, this, onSave);
}

void MacroEditorPage::showStepTypeChooser(StepAnswer onSave)
{
    showChooser(true, this, onSave);
}

void MacroEditorPage::showChooser(bool withTcp, QWidget *over, const StepAnswer &onSave)
{
    auto *chooser = new StepTypeChooser(withTcp, over);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QWidget> target(over);
    connect(chooser, &StepTypeChooser::chosen, this, [this, target, onSave](ChooserEntry entry) {
        if (!target)
            return;
        const auto [rule, start] = chooserStart(entry, firstSetVariableDestId(*m_layout, m_form.macroVariables));
        openStepEdit(rule, start, target, onSave);
    });
    chooser->open();
}

void MacroEditorPage::openStepEdit(StepEdit rule, const MacroStep &current, QWidget *over, const StepAnswer &onSave)
{
    const Json parameters = current.parameters.value_or(Json::object());
    switch (rule) {
    case StepEdit::chooser:
        showChooser(false, over, onSave);
        return;
    case StepEdit::toggleLoop:
    case StepEdit::loopDialog:
        showForLoopStepDialog(current, onSave, over);
        return;
    case StepEdit::setVariable: {
        SetVariableStepDialog::Inputs inputs;
        inputs.macroVariables = m_form.macroVariables;
        inputs.layoutVariables = m_layout->variables;
        inputs.initialDestId = current.setVariableId;
        inputs.initialOp = current.setVariableOperation.value_or(QStringLiteral("set"));
        inputs.initialValue = current.setVariableValue;
        inputs.initialSourceId = current.setVariableSourceId;
        inputs.onSave = [onSave](const SetVariableAnswer &answer) {
            onSave(Rules::setVariableStep(answer.destinationId, answer.operation, answer.value, answer.sourceId));
        };
        openDialog(new SetVariableStepDialog(std::move(inputs), over));
        return;
    }
    case StepEdit::pageJump:
        openDialog(new PageJumpStepDialog(m_layout->pages, current.targetPageId,
                                          [onSave](const QString &id) { onSave(Rules::pageJumpStep(id)); }, over));
        return;
    case StepEdit::wait:
        openDialog(new DelayStepDialog(DelayStepDialog::Kind::wait, current.delayMs.value_or(1000),
                                       [onSave](qint64 delayMs) { onSave(Rules::waitStep(delayMs)); }, over));
        return;
    case StepEdit::tcpDelay:
        openDialog(new DelayStepDialog(DelayStepDialog::Kind::tcpDelay, current.delayMs.value_or(1000),
                                       [onSave](qint64 delayMs) { onSave(Rules::tcpDelayStep(delayMs)); }, over));
        return;
    case StepEdit::nestedMacro: {
        // A new nested-macro step holds an empty macro id until one is chosen.
        const std::optional<QString> initial =
            current.macroId && !current.macroId->isEmpty() ? current.macroId : std::nullopt;
        openDialog(new MacroStepDialog(otherMacros(), initial,
                                       [onSave](const QString &id) { onSave(Rules::nestedMacroStep(id)); }, over));
        return;
    }
    case StepEdit::tcpWaitFor:
        openDialog(new TcpWaitForStepDialog(current.parameters, [onSave](const Json &answer) {
            onSave(Rules::tcpStep(QStringLiteral("tcpWaitFor"), std::nullopt, answer));
        }, over));
        return;
    case StepEdit::tcpSend:
        openDialog(new TcpSendStepDialog(m_layout->commands, current.parameters, current.commandId,
                                         [onSave](const std::optional<QString> &commandId, const Json &answer) {
                                             onSave(Rules::tcpStep(QStringLiteral("tcpSend"), commandId, answer));
                                         }, over));
        return;
    case StepEdit::tcpCapture:
        openDialog(new TcpCaptureStepDialog(m_layout->variables, current.parameters, [onSave](const Json &answer) {
            onSave(Rules::tcpStep(QStringLiteral("tcpCapture"), std::nullopt, answer));
        }, over));
        return;
    case StepEdit::commandEditor:
        if (const LayoutCommand *base = Rules::layoutCommand(m_layout->commands, current.commandId)) {
            openCommandEditor(*base, current, over, onSave);
            return;
        }
        break;
    case StepEdit::command:
        break;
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
    inputs.onSave = [onSave, oldParameters](const CommandStepAnswer &answer) {
        onSave(Rules::commandStep(answer.commandId, mergeCommandStepParams(oldParameters, answer.port, answer.target),
                                  answer.overrides));
    };
    openDialog(new CommandStepDialog(std::move(inputs), over));
}

void MacroEditorPage::openCommandEditor(const LayoutCommand &base, const MacroStep &current, QWidget *over,
                                        const StepAnswer &onSave)
{
    // The editor reads a copy of the layout and never syncs a button group:
    // the step's payload is its own override, and the layout stays as it is.
    std::shared_ptr<LayoutModel> layoutCopy;
    try {
        layoutCopy = std::make_shared<LayoutModel>(LayoutModel::fromJson(m_layout->toJson()));
    } catch (const std::exception &) {
        // The editor then offers no layout variables; the command itself is whole.
        layoutCopy.reset();
    }
    CustomCommandPage::Inputs inputs;
    inputs.command = base.applyOverrides(current.parameters.value_or(Json::object()));
    inputs.layoutModel = layoutCopy.get();
    inputs.device = m_inputs.device;
    inputs.executor = m_inputs.executor;
    inputs.syncGroupTemplate = false;
    inputs.onSave = [layoutCopy, base, current, onSave](const LayoutCommand &edited) {
        onSave(Rules::commandEditorStep(base, edited, current));
    };
    auto *editor = new CustomCommandPage(std::move(inputs));
    editor->setObjectName(QStringLiteral("macroStepCommandEditor"));
    // The loop dialogs it was opened from step aside until the editor closes.
    const QList<QPointer<QWidget>> dialogs = openDialogsAround(over);
    for (const QPointer<QWidget> &dialog : dialogs)
        dialog->hide();
    connect(editor, &CustomCommandPage::closed, this, [dialogs] {
        for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
            if (*it)
                (*it)->show();
    });
    editor->present(this);
}

ForLoopStepDialog *MacroEditorPage::showForLoopStepDialog(const MacroStep &step, StepAnswer onSave, QWidget *over)
{
    auto *dialog = new ForLoopStepDialog(step, *m_layout, m_form.macroVariables, std::move(onSave), over);
    const QPointer<ForLoopStepDialog> guard(dialog);
    connect(dialog, &ForLoopStepDialog::editRequested, this, [this, guard](int position) {
        if (guard)
            editBodyStepAt(guard, position);
    });
    openDialog(dialog);
    return dialog;
}

void MacroEditorPage::editBodyStepAt(ForLoopStepDialog *dialog, int position)
{
    if (position < 0 || position >= dialog->body().size())
        return;
    const MacroStep current = dialog->body().at(position);
    const QPointer<ForLoopStepDialog> guard(dialog);
    const StepAnswer intoSlot = [guard, position](const MacroStep &step) {
        if (guard)
            guard->setBodyStep(position, step);
    };
    openStepEdit(Rules::forDialogBodyStep(current, m_layout->commands), current, dialog, intoSlot);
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
        replaceStep(index, Rules::setVariableStep(answer.destinationId, answer.operation, answer.value, answer.sourceId));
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
