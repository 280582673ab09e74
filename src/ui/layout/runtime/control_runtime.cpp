#include "ui/layout/runtime/control_runtime.h"

#include "core/common/error_text.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/templates/placeholder_resolution.h"

#include <QDebug>

namespace kelzo::layout {

LayoutCommand resolveLayoutCommandForCustomMappings(const LayoutCommand &command, const Json &customValueMappings,
                                                    VariableManager *variables)
{
    return applyLayoutCommandPlaceholderResolution(command, customValueMappings, {}, variables);
}

QCoro::Task<bool> runControlMacro(ControlRuntime runtime, QString macroId, QString logPrefix)
{
    const QPointer<MacroEngine> engine = runtime.macroEngine;
    if (!engine)
        co_return false;
    try {
        const MacroCallChain chain;
        const bool success = co_await engine->executeMacro(macroId, chain);
        co_return success;
    } catch (const std::exception &e) {
        qInfo().noquote() << logPrefix + errorText(e);
    }
    co_return false;
}

QCoro::Task<bool> runMacroAfterPageChange(ControlRuntime runtime, QString macroId, QString logPrefix)
{
    if (!runtime.macroAfterPageChange)
        co_return co_await runControlMacro(std::move(runtime), std::move(macroId), std::move(logPrefix));
    try {
        const bool success = co_await runtime.macroAfterPageChange(macroId);
        co_return success;
    } catch (const std::exception &e) {
        qInfo().noquote() << logPrefix + errorText(e);
    }
    co_return false;
}

QCoro::Task<bool> queueControlCommand(ControlRuntime runtime, LayoutCommand command, std::optional<qint64> port,
                                      QString logPrefix)
{
    try {
        if (!runtime.executor)
            throw CommandError(QStringLiteral("The command queue is not available"));
        const std::optional<QString> deviceIp = runtime.deviceIp;
        co_await runtime.executor->queue(std::move(command), deviceIp, port, std::move(runtime.commandContext));
        co_return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << logPrefix + errorText(e);
    }
    co_return false;
}

} // namespace kelzo::layout
