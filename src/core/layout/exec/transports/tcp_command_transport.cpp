#include "core/layout/exec/transports/tcp_command_transport.h"

#include "core/common/error_text.h"
#include "core/common/telnet_filter.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/transports/tcp_payload.h"
#include "core/layout/exec/transports/tcp_profile_execution.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"


namespace kelzo::layout {

TcpCommandTransport::TcpCommandTransport(PoolTimings pools, QObject *parent)
    : QObject(parent), m_tcp(new ConnectionManager(pools, this)), m_telnet(new TelnetConnectionManager(pools, this))
{
}

QCoro::Task<CommandResponse> TcpCommandTransport::send(CommandRequest request)
{
    QPointer<TcpCommandTransport> self(this);
    const QString host = request.endpoint.host;
    const int port = request.endpoint.port;
    QString failure;
    try {
        const std::shared_ptr<const ResolvedTcpProfile> tcp =
            request.tcp ? request.tcp : ResolvedTcpProfile::resolve(request.command, port);
        if (request.context.layoutDeviceId)
            noteLayoutUser(tcp->strategy, host, port, *request.context.layoutDeviceId);
        const TcpSendResult result = co_await executeTcpProfile(tcp, host, port, request.command, {*m_tcp, *m_telnet});
        if (!self)
            throw CommandError(QStringLiteral("The command queue was closed"));
        if (!result.success)
            throw CommandError(result.error.value_or(QStringLiteral("TCP command failed")));
        co_await applyResponseCapture(tcp, host, port, request.context.variables);
        co_return CommandResponse{result.buildSuccessMessage(), std::nullopt, result.responseExcerpt};
    } catch (const TcpReauthException &) {
        throw;
    } catch (const std::exception &e) {
        failure = QStringLiteral("TCP command failed: ") + errorText(e);
    }
    throw CommandError(failure);
}

void TcpCommandTransport::noteLayoutUser(ConnectionStrategy strategy, const QString &host, int port,
                                         qint64 layoutDeviceId)
{
    // One-shot sends leave no connection behind.
    if (strategy == ConnectionStrategy::telnetPersistent)
        m_telnet->noteLayoutUser(host, port, layoutDeviceId);
    else if (strategy != ConnectionStrategy::tcpOneshot && strategy != ConnectionStrategy::telnetOneshot)
        m_tcp->noteLayoutUser(host, port, layoutDeviceId);
}

QCoro::Task<> TcpCommandTransport::applyResponseCapture(std::shared_ptr<const ResolvedTcpProfile> tcp, QString host,
                                                        int port, QPointer<VariableManager> variables)
{
    const QString variableId = tcp->profile.response.captureVariableId.value_or(QString());
    if (variableId.isEmpty() || !variables)
        co_return;
    QPointer<TcpCommandTransport> self(this);
    if (tcp->profile.response.waitAfterSendMs > 0) {
        co_await waitAtLeast(tcp->profile.response.waitAfterSendMs);
        if (!self || !variables)
            co_return;
    }
    const ConnectionPool &pool = isTelnetStrategy(tcp->strategy)
                                     ? static_cast<const ConnectionPool &>(*m_telnet)
                                     : static_cast<const ConnectionPool &>(*m_tcp);
    QString text = pool.peekResponseBuffer(host, port);
    if (tcp->profile.ready.stripAnsi)
        text = stripAnsiEscapes(text);
    if (const auto value = applyTcpCapture(text, tcp->profile.response.capturePattern))
        variables->setVariableValue(variableId, Json(*value));
}

} // namespace kelzo::layout
