#include "core/layout/exec/scheduler/scheduler_host.h"

#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"
#include "core/layout/model/variable_values.h"

#include <algorithm>

namespace kelzo::layout {

QString macroContentFingerprint(const LayoutMacro &macro)
{
    Json steps = Json::array();
    for (const MacroStep &step : macro.steps)
        steps.push_back(step.toJson());
    Json variables = Json::array();
    for (const MacroVariable &variable : macro.variables)
        variables.push_back(variable.toJson());
    Json object = Json::object();
    object["name"] = macro.name;
    object["steps"] = steps;
    object["variables"] = variables;
    return toJsonText(object);
}

QString timerMacroConfigHash(const QList<LayoutMacro> &macros)
{
    QStringList texts;
    const auto truth = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    for (const LayoutMacro &macro : macros) {
        if (macro.trigger != MacroTrigger::timer)
            continue;
        texts << macro.id + QLatin1Char(':')
                     + (macro.intervalSeconds ? QString::number(*macro.intervalSeconds) : QStringLiteral("null"))
                     + QLatin1Char(':') + truth(macro.enabled) + QLatin1Char(':') + truth(macro.disableIfInProgress)
                     + QLatin1Char(':') + macroContentFingerprint(macro);
    }
    // By code value, not by locale.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a < b; });
    return texts.join(QLatin1Char('|'));
}

void syncScheduledMacroVariables(VariableManager &manager, const QList<std::shared_ptr<LayoutVariable>> &variables)
{
    QSet<QString> ids;
    for (const auto &variable : variables)
        if (variable)
            ids.insert(variable->id);
    for (const auto &entry : manager.variables())
        if (!ids.contains(entry.first))
            manager.removeVariable(entry.first);
    for (const auto &variable : variables) {
        if (!variable)
            continue;
        const auto current = manager.getVariable(variable->id);
        if (!current) {
            manager.addVariable(variable);
        } else if (current == variable) {
            variable->setValue(coerceValueForVariableType(variable->type, variable->value()));
        } else {
            manager.removeVariable(variable->id);
            manager.addVariable(variable);
        }
    }
}

ScheduledMacroCoordinator::ScheduledMacroCoordinator(CommandExecutor *executor, QString deviceAddress,
                                                     PageJumpCallback pageJump, SchedulerSettings settings,
                                                     QObject *parent)
    : QObject(parent), m_executor(executor), m_deviceAddress(std::move(deviceAddress)),
      m_pageJump(std::move(pageJump)), m_settings(settings)
{
}

ScheduledMacroCoordinator::~ScheduledMacroCoordinator()
{
    dispose();
}

void ScheduledMacroCoordinator::dropEngine()
{
    if (m_engine) {
        m_engine->invalidate();
        // Runs still suspended on it wake up, see it gone and stop.
        m_engine->deleteLater();
    }
    m_engine = nullptr;
}

void ScheduledMacroCoordinator::makeEngine(const QHash<QString, LayoutCommand> &commands, const LayoutModel &layout,
                                           CommandContext context)
{
    QHash<QString, LayoutMacro> macros;
    for (const LayoutMacro &macro : layout.macros)
        macros.insert(macro.id, macro);
    m_engine = new MacroEngine(m_executor, commands, m_deviceAddress, std::nullopt, macros, m_pageJump, m_variables, this);
    m_engine->setCommandContext(std::move(context));
    if (m_scheduler)
        m_scheduler->setEngine(m_engine);
}

void ScheduledMacroCoordinator::rebuild(const QHash<QString, LayoutCommand> &commands, bool force,
                                        const LayoutModel &layout, CommandContext context)
{
    const QString hash = timerMacroConfigHash(layout.macros);
    if (!force && m_scheduler && m_hash == hash && m_variables) {
        syncScheduledMacroVariables(*m_variables, layout.variables);
        dropEngine();
        makeEngine(commands, layout, std::move(context));
        return;
    }
    m_hash = hash;
    dropEngine();
    m_scheduler.reset();
    if (m_variables) {
        m_variables->dispose();
        m_variables->deleteLater();
    }
    m_variables = new VariableManager();
    m_variables->setParent(this);
    for (const auto &variable : layout.variables)
        m_variables->addVariable(variable);
    makeEngine(commands, layout, std::move(context));
    m_scheduler = std::make_unique<MacroScheduler>(m_engine, m_settings.secondLength);
    m_scheduler->scheduleAll(layout.macros);
}

void ScheduledMacroCoordinator::dispose()
{
    dropEngine();
    m_scheduler.reset();
    if (m_variables) {
        m_variables->dispose();
        m_variables->deleteLater();
    }
    m_variables = nullptr;
    m_hash.reset();
}

ScheduledMacroHost::ScheduledMacroHost(CommandExecutor *executor, QString deviceAddress, PageJumpCallback pageJump,
                                       SchedulerSettings settings, QObject *parent)
    : QObject(parent), m_executor(executor), m_deviceAddress(std::move(deviceAddress)),
      m_pageJump(std::move(pageJump)), m_settings(settings)
{
}

void ScheduledMacroHost::rebuild(const QHash<QString, LayoutCommand> &commands, bool force, const LayoutModel &layout,
                                 CommandContext context)
{
    if (!m_coordinator)
        m_coordinator = new ScheduledMacroCoordinator(m_executor, m_deviceAddress, m_pageJump, m_settings, this);
    m_coordinator->rebuild(commands, force, layout, std::move(context));
}

void ScheduledMacroHost::dispose()
{
    if (m_coordinator) {
        m_coordinator->dispose();
        m_coordinator->deleteLater();
    }
    m_coordinator = nullptr;
}

} // namespace kelzo::layout
