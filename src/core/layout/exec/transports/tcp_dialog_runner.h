#pragma once

// Carries out one scripted dialog step of a macro on the pooled TCP and
// telnet connections, outside the command queue: wait for text, send a line,
// capture a value into a variable, pause.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/macro_step.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo::layout {

class ConnectionManager;
class ConnectionPool;
class TelnetConnectionManager;
class VariableManager;

class TcpDialogRunner
{
public:
    TcpDialogRunner(VariableManager *variables, QHash<QString, LayoutCommand> commands,
                    std::optional<QString> defaultTarget, std::optional<qint64> defaultPort,
                    TelnetConnectionManager &telnet, ConnectionManager &tcp);

    // Steps of other types are ignored. Throws TcpReauthException when a
    // trigger is seen, KelzoException for a "require" or "appendCrlf" that is
    // not a truth value.
    QCoro::Task<> executeStep(MacroStep step);

private:
    QCoro::Task<> storeCapture(QPointer<ConnectionPool> pool, QString host, int port, QString variableId,
                               std::optional<QString> pattern, bool stripAnsi, qint64 waitMs, bool clearBuffer);

    QPointer<VariableManager> m_variables;
    QHash<QString, LayoutCommand> m_commands;
    std::optional<QString> m_defaultTarget;
    std::optional<qint64> m_defaultPort;
    QPointer<TelnetConnectionManager> m_telnet;
    QPointer<ConnectionManager> m_tcp;
};

} // namespace kelzo::layout
