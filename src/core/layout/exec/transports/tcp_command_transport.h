#pragma once

// TCP and telnet layout commands, one-shot or over the pooled connections
// this transport owns; a reply matched by the command's capture pattern goes
// into the variables the queued command carries.
#include "core/layout/exec/transports/connection_pool.h"
#include "core/layout/exec/transports/command_transport.h"

#include <QObject>

namespace kelzo::layout {


class TcpCommandTransport : public QObject, public CommandTransport
{
    Q_OBJECT
public:
    explicit TcpCommandTransport(PoolTimings pools = {}, QObject *parent = nullptr);

    Protocol protocol() const override { return Protocol::tcp; }
    quint16 defaultPort() const override { return 23; }
    QCoro::Task<CommandResponse> send(CommandRequest request) override;

    ConnectionManager &tcpConnections() { return *m_tcp; }
    TelnetConnectionManager &telnetConnections() { return *m_telnet; }

private:
    void noteLayoutUser(ConnectionStrategy strategy, const QString &host, int port, qint64 layoutDeviceId);
    QCoro::Task<> applyResponseCapture(std::shared_ptr<const ResolvedTcpProfile> tcp, QString host, int port,
                                       QPointer<VariableManager> variables);

    ConnectionManager *m_tcp;
    TelnetConnectionManager *m_telnet;
};

} // namespace kelzo::layout
