#pragma once

// The live button of a layout page. A press first writes its selection value
// into its bound variable, then runs its macro, or sends a group member's
// one-off command built from the group's template, or its plain command with
// the placeholders resolved; the outcome shows as a feedback frame. The
// selected and active looks follow the bound variable.
#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_macro.h"
#include "ui/layout/runtime/button_surface.h"
#include "ui/layout/runtime/control_runtime.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

struct LayoutButtonInputs
{
    ButtonComponent component;
    // The override command, else the group's shared one, else its own.
    std::optional<LayoutCommand> command;
    std::optional<LayoutMacro> macro;
    std::optional<ButtonGroup> group;
    // The member's index values in its group; none outside a group.
    std::optional<ComponentIndexValues> componentIndexValues;
    std::shared_ptr<LayoutVariable> variable;
    std::optional<QString> selectionValue;
    bool variableShowSelected = false;
};

// What a press sends, or why it sends nothing.
struct ButtonPressPlan
{
    std::optional<LayoutCommand> command;
    // When there is no command: the log line (may be empty).
    QString refusal;
};

class LayoutButton : public ButtonSurface
{
    Q_OBJECT
public:
    LayoutButton(LayoutButtonInputs inputs, ControlRuntime runtime, QWidget *parent = nullptr);

    // New inputs: the listener moves to a new variable; the looks follow.
    void setInputs(LayoutButtonInputs inputs);
    const LayoutButtonInputs &inputs() const { return m_inputs; }

    bool isActive() const;
    bool isSelected() const;

    // The command a press sends (steps after the variable and the macro).
    static ButtonPressPlan planCommand(const LayoutButtonInputs &inputs, const QString &deviceIp,
                                       VariableManager *variables, qint64 nowMs);
    // The lines logged before the command is queued, when the press category
    // "kelzo.layout.press" logs at info level; the payload shows by its length
    // only, since a login command's payload is a password.
    static QString diagnosticBlock(const LayoutButtonInputs &inputs, const LayoutCommand &sent);

    void handlePress();

private:
    void refreshLook();
    QCoro::Task<> runMacro(QString macroId);
    QCoro::Task<> sendCommand(LayoutCommand command);
    void showOutcome(bool success);

    LayoutButtonInputs m_inputs;
    ControlRuntime m_runtime;
    VariableBinding m_binding;
};

} // namespace kelzo::layout
