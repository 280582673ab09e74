#pragma once

// The timer macros of an open layout device page: the coordinator keeps the
// scheduler, the engine its timers run on and a variable manager over the
// layout's own variable objects. A configuration hash of the timer macros
// decides whether a change restarts the timers or only replaces the engine.
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/exec/scheduler/scheduler_macro_scheduler.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>

namespace kelzo::layout {

class LayoutModel;
class VariableManager;

QString macroContentFingerprint(const LayoutMacro &macro);
QString timerMacroConfigHash(const QList<LayoutMacro> &macros);
void syncScheduledMacroVariables(VariableManager &manager, const QList<std::shared_ptr<LayoutVariable>> &variables);

struct SchedulerSettings
{
    std::chrono::milliseconds secondLength = std::chrono::seconds(1);
};

class ScheduledMacroCoordinator : public QObject
{
    Q_OBJECT
public:
    ScheduledMacroCoordinator(CommandExecutor *executor, QString deviceAddress, PageJumpCallback pageJump,
                              SchedulerSettings settings = {}, QObject *parent = nullptr);
    ~ScheduledMacroCoordinator() override;

    // `context`: the layout the timer macros' commands run for.
    void rebuild(const QHash<QString, LayoutCommand> &commands, bool force, const LayoutModel &layout,
                 CommandContext context = {});
    void dispose();

    MacroScheduler *scheduler() const { return m_scheduler.get(); }
    MacroEngine *engine() const { return m_engine; }
    VariableManager *variables() const { return m_variables; }

private:
    void makeEngine(const QHash<QString, LayoutCommand> &commands, const LayoutModel &layout, CommandContext context);
    void dropEngine();

    QPointer<CommandExecutor> m_executor;
    QString m_deviceAddress;
    PageJumpCallback m_pageJump;
    SchedulerSettings m_settings;
    std::unique_ptr<MacroScheduler> m_scheduler;
    QPointer<MacroEngine> m_engine;
    QPointer<VariableManager> m_variables;
    std::optional<QString> m_hash;
};

class ScheduledMacroHost : public QObject
{
    Q_OBJECT
public:
    ScheduledMacroHost(CommandExecutor *executor, QString deviceAddress, PageJumpCallback pageJump,
                       SchedulerSettings settings = {}, QObject *parent = nullptr);
    void rebuild(const QHash<QString, LayoutCommand> &commands, bool force, const LayoutModel &layout,
                 CommandContext context = {});
    void dispose();
    ScheduledMacroCoordinator *coordinator() const { return m_coordinator; }

private:
    QPointer<CommandExecutor> m_executor;
    QString m_deviceAddress;
    PageJumpCallback m_pageJump;
    SchedulerSettings m_settings;
    QPointer<ScheduledMacroCoordinator> m_coordinator;
};

} // namespace kelzo::layout
