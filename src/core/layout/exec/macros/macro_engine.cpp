/*
 * Runs macros as nested coroutines. executeMacro() checks for cycles and for runs in progress,
 * creates a Run with fresh local variables and hands the steps to runSteps(), which picks one
 * action per step and comes back through runLoop() for loop bodies and executeMacro() for
 * sub-macros. Loop bodies share the Run; a sub-macro gets its own and shares just the call chain.
 * The engine can be invalidated or destroyed during a co_await, so a QPointer and m_valid are
 * checked before its members are used again. A failed action makes the result false but lets the
 * following steps run.
 */
#include "core/layout/exec/macros/macro_engine.h"

#include "core/common/error_text.h"
#include "core/common/signal_latch.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/macros/response_parser.h"
#include "core/layout/exec/transports/tcp_dialog_runner.h"
#include "core/layout/model/variable_manager.h"

#include <QDebug>
#include <QCoro/QCoroSignal>
#include <cmath>

namespace kelzo::layout {

namespace {

void log(const QString &line)
{
    qInfo().noquote() << line;
}

// A real without fractional part becomes an integer.
Json wholeAsInteger(const Json &value)
{
    if (value.is_number_float()) {
        const double real = value.get<double>();
        // 3.0 becomes 3, while 2.5 stays a real. The bound keeps the cast within the range of
        // qint64.
        if (std::isfinite(real) && real == std::trunc(real) && std::abs(real) < 9.2e18)
            return Json(qint64(real));
    }
    return value;
}

QString trimmedText(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

MacroEngine::MacroEngine(CommandExecutor *executor, QHash<QString, LayoutCommand> commands, QString deviceAddress,
                         std::optional<qint64> devicePort, QHash<QString, LayoutMacro> macros,
                         PageJumpCallback pageJump, VariableManager *variables, QObject *parent)
    : QObject(parent), m_executor(executor), m_commands(std::move(commands)), m_deviceAddress(std::move(deviceAddress)),
      m_devicePort(devicePort), m_macros(std::move(macros)), m_pageJump(std::move(pageJump)), m_variables(variables)
{
    // Commands sent before setCommandContext() is called need the variables too; that setter
    // carries this pointer over into the new context.
    m_context.variables = variables;
}

void MacroEngine::invalidate()
{
    if (!m_valid)
        return;
    // The flag is cleared before the signal goes out, because a wait woken by the signal returns
    // m_valid as its result. Nothing sets the flag back, so the signal is sent at most once.
    m_valid = false;
    Q_EMIT invalidated();
}

// Waits on a latch that whichever comes first releases: the timeout, the end of the timer or the
// invalidation of the engine. The caller learns from the result whether it may go on, and must
// return without touching the engine when it is false.
QCoro::Task<bool> MacroEngine::sleep(qint64 ms)
{
    QPointer<MacroEngine> self(this);
    if (!m_valid)
        co_return false;
    SignalLatch latch;
    // Never shorter than the step says. The timer goes with the engine,
    // which ends the wait.
    auto *timer = new MinimumWaitTimer(this);
    timer->setObjectName(QStringLiteral("macroWaitTimer"));
    connect(timer, &MinimumWaitTimer::timeout, &latch, &SignalLatch::release);
    // The timer is a child of the engine, so destroying the engine destroys it before it fires.
    // Without this connection the coroutine would then never resume.
    connect(timer, &QObject::destroyed, &latch, &SignalLatch::release);
    connect(this, &MacroEngine::invalidated, &latch, &SignalLatch::release);
    timer->start(ms);
    co_await qCoro(&latch, &SignalLatch::released);
    // This test must come before the timer is used, since the timer is gone together with the
    // engine.
    if (!self)
        co_return false;
    timer->deleteLater();
    co_return m_valid;
}

// A layout variable hides a macro variable with the same id. writeVariable() looks in the same
// order, so a value is read from where it was written. No value means that the id is unknown,
// which differs from a variable that holds null.
std::optional<Json> MacroEngine::readVariable(const QString &id, const Run &run) const
{
    if (m_variables)
        if (const auto variable = m_variables->getVariable(id))
            return variable->value();
    const auto it = run.locals.constFind(id);
    if (it == run.locals.constEnd())
        return std::nullopt;
    return *it;
}

void MacroEngine::writeVariable(const QString &id, const Json &value, Run &run)
{
    // An existing layout variable receives the value as given. Otherwise the value goes into the
    // locals of this run, which creates the id if it was not declared.
    if (m_variables && m_variables->getVariable(id)) {
        m_variables->setVariableValue(id, value);
        return;
    }
    run.locals.insert(id, wholeAsInteger(value));
}

QCoro::Task<bool> MacroEngine::executeMacro(QString macroId, MacroCallChain chain)
{
    if (!m_valid)
        co_return false;
    // The outermost call creates the set, and sub-macros are handed the same one.
    if (!chain)
        chain = std::make_shared<QSet<QString>>();
    // If A calls B and B calls A, the set holds A and B at the second call of A, which is refused.
    // Calling B twice in a row is allowed, because its id is removed when the first call ends.
    if (chain->contains(macroId)) {
        log(QStringLiteral("MacroEngine: cycle detected at ") + macroId);
        co_return false;
    }
    const auto found = m_macros.constFind(macroId);
    if (found == m_macros.constEnd() || !found->enabled) {
        log(QStringLiteral("Macro ") + macroId + QStringLiteral(" not found or disabled"));
        co_return false;
    }
    const LayoutMacro macro = *found;
    // This comes after the cycle test, so a macro that reaches itself fails, while a separate
    // start during a run is skipped and counts as success.
    if (macro.disableIfInProgress && isMacroInProgress(macroId)) {
        log(QStringLiteral("Macro ") + macroId + QStringLiteral(" already in progress, skipping"));
        co_return true;
    }

    // The locals start anew from the initial values in each run, so nothing is carried over from
    // an earlier one.
    auto run = std::make_shared<Run>();
    run->chain = chain;
    for (const MacroVariable &variable : macro.variables) {
        run->locals.insert(variable.id, wholeAsInteger(variable.initialValue));
        const QString name = trimmedText(variable.placeholderName);
        // A variable with a blank placeholder name can still be used by its id, but no "{{name}}"
        // binds to it.
        if (!name.isEmpty())
            run->placeholders.insert(name, variable.id);
    }
    // This is a count and not a flag, because a macro without disableIfInProgress may run several
    // times at once. With two runs open, the end of the first leaves 1, and the macro still counts
    // as in progress.
    m_running[macroId] += 1;
    chain->insert(macroId);
    QPointer<MacroEngine> self(this);
    // The id leaves the running set and the chain however the run ends.
    const auto leave = [self, chain, macroId] {
        // The chain is held by shared pointer and can be updated even when the engine is gone; the
        // count belongs to the engine and needs the check.
        chain->remove(macroId);
        if (self && --self->m_running[macroId] <= 0)
            self->m_running.remove(macroId);
    };
    bool result = false;
    try {
        result = co_await runSteps(macro.steps, run);
    } catch (...) {
        leave();
        throw;
    }
    leave();
    co_return result;
}

// The list is taken by value so that it lives in the coroutine frame, and references to a step
// stay valid across each wait, even if the engine is destroyed.
QCoro::Task<bool> MacroEngine::runSteps(QList<MacroStep> steps, std::shared_ptr<Run> run)
{
    QPointer<MacroEngine> self(this);
    bool result = true;
    for (int n = 0; n < steps.size(); ++n) {
        const MacroStep &step = steps.at(n);
        if (!self || !m_valid)
            co_return false;

        // The condition is tested before the delay, so a skipped step costs no waiting time. An
        // unmet condition is no failure, but a blank or unknown variable ends this list of steps
        // with false.
        if (step.condition) {
            const QString id = step.condition->variableId.trimmed();
            const std::optional<Json> value = id.isEmpty() ? std::nullopt : readVariable(id, *run);
            if (!value) {
                log(QStringLiteral("Variable ") + step.condition->variableId + QStringLiteral(" not found"));
                co_return false;
            }
            if (!step.condition->evaluate(*value)) {
                log(QStringLiteral("Condition not met, skipping step"));
                continue;
            }
        }
        if (step.delayMs && *step.delayMs > 0) {
            if (!co_await sleep(*step.delayMs))
                co_return false;
        }

        // The branches are tried in order and the first match decides, so a step that has both a
        // loop and a command runs as a loop. A count below 1 or an empty body is not taken as a
        // loop and falls through to the later tests. A step that matches none does nothing beyond
        // its delay and leaves the result as it is.
        const bool isLoop = step.loopType == QStringLiteral("for") && step.loopCount && *step.loopCount >= 1
                            && step.bodySteps && !step.bodySteps->isEmpty();
        if (isLoop) {
            if (!co_await runLoop(step, run))
                result = false;
            if (!self || !m_valid)
                co_return false;
        } else if (step.setVariableId) {
            if (!runSetVariable(step, n, *run))
                result = false;
        } else if (step.stepType == QStringLiteral("pageJump")) {
            if (!m_valid)
                co_return false;
            const QString pageId = trimmedText(step.targetPageId);
            if (pageId.isEmpty()) {
                log(QStringLiteral("MacroEngine: pageJump step missing targetPageId"));
                result = false;
                continue;
            }
            // Without a callback the jump counts as failed. The callback runs code outside the
            // engine and may delete it, so self is checked before anything else.
            const bool jumped = m_pageJump && m_pageJump(pageId);
            if (!self)
                co_return false;
            if (!jumped) {
                result = false;
            } else if (result) {
                // The wait gives way to the event loop after the page change and ends the run if
                // the engine has become invalid.
                if (!co_await sleep(0))
                    co_return false;
            }
        } else if (step.isTcpDialogStep()) {
            if (!co_await runDialogStep(step))
                result = false;
            if (!self || !m_valid)
                co_return false;
        } else if (step.commandId) {
            if (!co_await runCommand(step, run))
                result = false;
            if (!self || !m_valid)
                co_return false;
        } else if (step.macroId && !step.macroId->isEmpty()) {
            // Passing the chain on lets the cycle test see the macros that are already open. The
            // locals are not passed, so a sub-macro cannot read this macro's own variables.
            if (!co_await executeMacro(*step.macroId, run->chain))
                result = false;
            if (!self || !m_valid)
                co_return false;
        }
    }
    co_return result;
}

QCoro::Task<bool> MacroEngine::runLoop(MacroStep step, std::shared_ptr<Run> run)
{
    QPointer<MacroEngine> self(this);
    const qint64 start = step.loopStart.value_or(0);
    const qint64 increment = step.loopStep.value_or(1);
    const QString loopVariable = trimmedText(step.loopVariableId);
    if (!loopVariable.isEmpty())
        writeVariable(loopVariable, Json(start), *run);
    bool result = true;
    // The number of passes depends on i alone; a body that changes the loop variable changes the
    // values it sees, not how often it runs.
    for (qint64 i = 0; i < *step.loopCount; ++i) {
        if (!self || !m_valid)
            co_return false;
        if (!co_await runSteps(*step.bodySteps, run))
            result = false;
        if (!self || !m_valid)
            co_return false;
        if (loopVariable.isEmpty())
            continue;
        // The next value builds on the current one, so a change made by the body carries on. With
        // start 10 and step 5 the passes see 10, 15, 20; if the first pass sets 100, the second
        // sees 105. When the value is no longer a number it is worked out from the start instead:
        // after the second pass, i is 1 and the result is 10 + 5 * 2 = 20. The variable is also
        // advanced after the last pass, so three passes leave 25.
        const std::optional<Json> current = readVariable(loopVariable, *run);
        const Json next = current && current->is_number()
                              ? Json(current->get<double>() + double(increment))
                              : Json(double(start) + double(increment) * double(i + 1));
        writeVariable(loopVariable, wholeAsInteger(next), *run);
    }
    co_return result;
}

bool MacroEngine::runSetVariable(const MacroStep &step, int n, Run &run)
{
    const QString id = trimmedText(step.setVariableId);
    if (id.isEmpty()) {
        log(QStringLiteral("MacroEngine: setVariable step[%1] empty destination id").arg(n));
        return false;
    }
    // Case and surrounding blanks do not matter, and a step without an operation means "set".
    QString operation = step.setVariableOperation.value_or(QStringLiteral("set")).trimmed().toLower();
    if (operation != QLatin1String("set") && operation != QLatin1String("increment")
        && operation != QLatin1String("decrement") && operation != QLatin1String("copy")) {
        log(QStringLiteral("MacroEngine: setVariable step[%1] unknown operation \"%2\" (dest=%3); treating as set")
                .arg(n)
                .arg(operation, id));
        operation = QStringLiteral("set");
    }
    Json value;
    if (operation == QLatin1String("set")) {
        value = wholeAsInteger(step.setVariableValue);
    } else if (operation == QLatin1String("copy")) {
        const QString source = trimmedText(step.setVariableSourceId);
        if (source.isEmpty()) {
            log(QStringLiteral("MacroEngine: setVariable step[%1] copy missing setVariableSourceId (dest=%2)").arg(n).arg(id));
            return false;
        }
        const auto found = readVariable(source, run);
        if (!found) {
            log(QStringLiteral("MacroEngine: setVariable step[%1] unknown source \"%2\" (tried layout then macro context; "
                               "dest=%3)")
                    .arg(n)
                    .arg(source, id));
            return false;
        }
        value = *found;
    } else {
        // An amount that is not a number counts as 1, and a missing or non-numeric variable as 0.
        // An increment without an amount thus turns an unset variable into 1, and a decrement
        // turns it into -1. The sum is made in doubles and goes back to an integer when whole.
        const double amount = step.setVariableValue.is_number() ? step.setVariableValue.get<double>() : 1.0;
        const auto current = readVariable(id, run);
        const double base = current && current->is_number() ? current->get<double>() : 0.0;
        value = wholeAsInteger(Json(operation == QLatin1String("increment") ? base + amount : base - amount));
    }
    writeVariable(id, value, run);
    return true;
}

// Sends one stored command and waits for its reply. Standard exceptions from filling, sending or
// parsing end as a logged failure and false, so one bad command does not break off the macro.
QCoro::Task<bool> MacroEngine::runCommand(MacroStep step, std::shared_ptr<Run> run)
{
    QPointer<MacroEngine> self(this);
    const auto found = m_commands.constFind(*step.commandId);
    if (found == m_commands.constEnd())
        co_return false;
    const LayoutCommand stored = *found;
    QString failure;
    try {
        std::optional<Json> parameters = step.parameters;
        // The placeholders are looked up in the stored command, not in the step's own parameters.
        const MacroBindings bindings =
            buildEffectiveMacroBindings(MacroTemplateFields::of(stored), run->placeholders, step.placeholderOverrides);
        if (const auto overrides = resolveMacroCommandTemplateOverrides(stored, bindings, run->locals, m_variables)) {
            // The filled-in fields are laid over the step's parameters and win where both have the
            // same key. Parameters that are not an object are replaced by the overrides alone.
            Json merged = parameters && parameters->is_object() ? *parameters : Json::object();
            for (auto it = overrides->begin(); it != overrides->end(); ++it)
                merged[it.key()] = it.value();
            parameters = merged;
        }
        const LayoutCommand command = parameters ? stored.applyOverrides(*parameters) : stored;
        // A port set on the command goes before the port of the device.
        const std::optional<qint64> port = command.port ? command.port : m_devicePort;
        CommandResponse response;
        if (m_directSender) {
            response = co_await m_directSender(command, m_deviceAddress, port);
        } else {
            // The executor is tracked by a weak pointer that turns null when it is destroyed. The
            // direct sender does not need it, so the test is made on the queue path alone.
            if (!m_executor)
                throw KelzoException(QStringLiteral("The command queue is closed"));
            response = co_await m_executor->queueForResponse(command, m_deviceAddress, port, m_context);
        }
        // The reply may arrive after the engine was invalidated or destroyed; its values must then
        // not be written to the variables.
        if (!self || !m_valid)
            co_return false;
        // The rules read the body of the reply, or its summary when there is no body.
        if (step.responseParsingRules && step.responseParsingRules->is_object() && !step.responseParsingRules->empty())
            ResponseParser(m_variables).parseAndUpdate(response.body.value_or(response.summary),
                                                       *step.responseParsingRules);
        co_return true;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // The engine may be gone at this point, so the message uses just the coroutine's own data.
    log(QStringLiteral("Error executing command ") + *step.commandId + QStringLiteral(": ") + failure);
    co_return false;
}

// Runs one dialog step over the telnet and TCP connections kept by the executor. The runner
// reports failure by throwing, so reaching the line after the wait means success.
QCoro::Task<bool> MacroEngine::runDialogStep(MacroStep step)
{
    QString failure;
    try {
        if (!m_executor)
            throw KelzoException(QStringLiteral("The command queue is closed"));
        // The runner lives in the coroutine frame and so lasts until the step has finished.
        TcpDialogRunner runner(m_variables, m_commands, m_deviceAddress, m_devicePort,
                               m_executor->telnetConnections(), m_executor->tcpConnections());
        co_await runner.executeStep(step);
        co_return true;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    log(QStringLiteral("Error executing TCP dialog step ") + step.stepType.value_or(QString()) + QStringLiteral(": ")
        + failure);
    co_return false;
}

} // namespace kelzo::layout
