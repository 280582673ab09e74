#pragma once

// Runs the macros of one layout step by step on the event loop: commands
// through the one command queue with values read back from their replies,
// waits, loops, conditions, variable changes, page jumps, sub-macros and TCP
// dialog steps. Each user makes its own engine and invalidates it when its
// layout changes; an invalid engine stops every run before its next step.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/macros/macro_command_resolution.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_macro.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::layout {

class CommandExecutor;
class VariableManager;

// Shows the page of that id; false when there is no such page.
using PageJumpCallback = std::function<bool(const QString &pageId)>;
// The ids of the macros open from the outermost call down, shared by the
// sub-macro calls of one run.
using MacroCallChain = std::shared_ptr<QSet<QString>>;

class MacroEngine : public QObject
{
    Q_OBJECT
public:
    MacroEngine(CommandExecutor *executor, QHash<QString, LayoutCommand> commands, QString deviceAddress,
                std::optional<qint64> devicePort, QHash<QString, LayoutMacro> macros, PageJumpCallback pageJump,
                VariableManager *variables, QObject *parent = nullptr);

    // True when every step that ran succeeded, also when the run was skipped
    // because the macro was already running; false for a missing or disabled
    // macro, a cycle, an invalid engine or any failed step.
    QCoro::Task<bool> executeMacro(QString macroId, MacroCallChain chain = nullptr);
    bool isMacroInProgress(const QString &macroId) const { return m_running.value(macroId) > 0; }
    // Final: running macros stop before their next step, and waits end now.
    void invalidate();
    bool isValid() const { return m_valid; }
    // Sends the macro's commands through `send` instead of the queue: a
    // login macro run while the queue waits for it must not queue behind it.
    void setDirectSender(DirectCommandSender send) { m_directSender = std::move(send); }
    // The layout its commands run for (its device, HTTP sessions and
    // logins); their captures still go into the engine's variables.
    void setCommandContext(CommandContext context)
    {
        context.variables = m_context.variables;
        m_context = std::move(context);
    }

Q_SIGNALS:
    void invalidated();

private:
    struct Run
    {
        MacroLocals locals;
        MacroPlaceholderMap placeholders;
        MacroCallChain chain;
    };
    QCoro::Task<bool> runSteps(QList<MacroStep> steps, std::shared_ptr<Run> run);
    QCoro::Task<bool> runLoop(MacroStep step, std::shared_ptr<Run> run);
    bool runSetVariable(const MacroStep &step, int stepNumber, Run &run);
    QCoro::Task<bool> runCommand(MacroStep step, std::shared_ptr<Run> run);
    QCoro::Task<bool> runDialogStep(MacroStep step);
    // False when the engine became invalid or went away meanwhile.
    QCoro::Task<bool> sleep(qint64 ms);

    std::optional<Json> readVariable(const QString &id, const Run &run) const;
    void writeVariable(const QString &id, const Json &value, Run &run);

    QPointer<CommandExecutor> m_executor;
    DirectCommandSender m_directSender;
    QHash<QString, LayoutCommand> m_commands;
    QString m_deviceAddress;
    std::optional<qint64> m_devicePort;
    QHash<QString, LayoutMacro> m_macros;
    PageJumpCallback m_pageJump;
    QPointer<VariableManager> m_variables;
    CommandContext m_context;
    QHash<QString, int> m_running;
    bool m_valid = true;
};

} // namespace kelzo::layout
