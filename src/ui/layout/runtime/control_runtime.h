#pragma once

// What the runtime controls of one shown layout page share: the context's
// command queue with what each queued command carries (its layout device,
// variables and HTTP sessions), the device address, the page's macro engine
// and variables, the page-jump callback, and the page's two switches.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/model/layout_variable.h"
#include "core/layout/model/variable_manager.h"
#include "ui/layout/runtime/control_timer.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace kelzo::layout {

// Opens the panel of the device with that record id over the page; true only
// when it is open.
using OpenDevicePanel = std::function<QCoro::Task<bool>(QWidget *context, qint64 deviceId)>;

struct ControlRuntime
{
    QPointer<CommandExecutor> executor;
    CommandContext commandContext;
    QString deviceIp;
    QPointer<MacroEngine> macroEngine;
    QPointer<VariableManager> variables;
    PageJumpCallback pageJump;
    // Runs a macro that follows a page change where the change cannot end it
    // (the page that asked for the change goes with it); none: the page's
    // own engine runs it.
    std::function<QCoro::Task<bool>(QString macroId)> macroAfterPageChange;
    // The layout's "showFeedbackBubbles".
    bool showFeedbackBubbles = false;
    // Drawn but inert.
    bool isEditMode = false;
    // None: the page has no device panel, and a control asking for one is
    // told it is unavailable.
    OpenDevicePanel openDevicePanel;
    // None: the event loop's timers.
    ControlTimerFactory makeTimer;

    std::unique_ptr<ControlTimer> timer(QObject *owner) const
    {
        return makeTimer ? makeTimer(owner) : makeLoopTimer(owner);
    }
};

// Queues the command on the runtime's queue with its device address and the
// given port; false when it failed, with `logPrefix` and the error logged.
// Holds nothing of the control, so it may outlive it.
QCoro::Task<bool> queueControlCommand(ControlRuntime runtime, LayoutCommand command, std::optional<qint64> port,
                                      QString logPrefix);

// Runs the macro on the runtime's engine; false when it reported failure,
// failed (logged after `logPrefix`) or the page has no engine. Holds nothing
// of the control, so it may outlive it.
QCoro::Task<bool> runControlMacro(ControlRuntime runtime, QString macroId, QString logPrefix);
// The same for a macro that follows a page change, through the runtime's
// `macroAfterPageChange` when it has one.
QCoro::Task<bool> runMacroAfterPageChange(ControlRuntime runtime, QString macroId, QString logPrefix);

// The command with the control's custom values and the layout's variables
// filled in: the command itself when nothing changes, else a resolved copy.
LayoutCommand resolveLayoutCommandForCustomMappings(const LayoutCommand &command, const Json &customValueMappings,
                                                    VariableManager *variables);

// A control's listener on its bound variable's value, from binding to
// destruction; binding another variable moves it.
class VariableBinding
{
public:
    VariableBinding() = default;
    VariableBinding(const VariableBinding &) = delete;
    VariableBinding &operator=(const VariableBinding &) = delete;
    ~VariableBinding() { QObject::disconnect(m_connection); }

    void bind(const std::shared_ptr<LayoutVariable> &variable, QObject *context, std::function<void()> onChange)
    {
        if (variable == m_variable && m_connection)
            return;
        QObject::disconnect(m_connection);
        m_connection = {};
        m_variable = variable;
        if (variable && !variable->disposed())
            m_connection = QObject::connect(&variable->observableValue(), &ObservableValue::changed, context,
                                            std::move(onChange));
    }
    const std::shared_ptr<LayoutVariable> &variable() const { return m_variable; }

private:
    std::shared_ptr<LayoutVariable> m_variable;
    QMetaObject::Connection m_connection;
};

} // namespace kelzo::layout
