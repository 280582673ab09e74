#include "core/layout/exec/reauth_runners.h"

#include "core/common/error_text.h"
#include "core/layout/model/variable_manager.h"

#include <QDebug>

namespace kelzo::layout {

namespace {

void runnerLog(const QString &line)
{
    qInfo().noquote() << QStringLiteral("MainPage: ") + line;
}

bool hasOwnUrl(const LayoutCommand &command)
{
    if (command.protocol != Protocol::http)
        return false;
    if (command.httpAdvancedRequest && !command.httpAdvancedRequest->trimmed().isEmpty())
        return true;
    const QString target = command.target.value_or(QString()).trimmed();
    return target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

} // namespace

LayoutCommand reauthCommandFor(const LayoutCommand &command, const QString &host, int port)
{
    if (hasOwnUrl(command))
        return command;
    CommandChanges changes;
    changes.target = host;
    changes.port = port;
    return command.copyWith(changes);
}

QCoro::Task<bool> runLayoutReauthMacro(CommandExecutor *executor, std::shared_ptr<const LayoutModel> layout,
                                       QString host, int port, QString macroId, PageJumpCallback pageJump,
                                       DirectCommandSender send)
{
    if (!layout)
        co_return false;
    QHash<QString, LayoutCommand> commands;
    for (const LayoutCommand &command : layout->commands)
        commands.insert(command.id, command);
    QHash<QString, LayoutMacro> macros;
    for (const LayoutMacro &macro : layout->macros)
        macros.insert(macro.id, macro);
    QString failure;
    try {
        VariableManager variables;
        MacroEngine engine(executor, commands, host, port, macros, std::move(pageJump), &variables);
        engine.setDirectSender(std::move(send));
        co_return co_await engine.executeMacro(macroId);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    runnerLog(QStringLiteral("Reauth macro failed: ") + failure);
    co_return false;
}

QCoro::Task<bool> runLayoutReauthCommand(std::shared_ptr<const LayoutModel> layout, QString commandId, QString host,
                                         int port, DirectCommandSender send)
{
    if (!layout)
        co_return false;
    std::optional<LayoutCommand> found;
    for (const LayoutCommand &command : layout->commands) {
        if (command.id == commandId) {
            found = command;
            break;
        }
    }
    if (!found) {
        runnerLog(QStringLiteral("Reauth command not found: ") + commandId);
        co_return false;
    }
    QString failure;
    try {
        co_await send(reauthCommandFor(*found, host, port), host, port);
        runnerLog(QStringLiteral("Reauth command succeeded: ") + found->name);
        co_return true;
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    runnerLog(QStringLiteral("Reauth command failed: ") + failure);
    co_return false;
}

} // namespace kelzo::layout
