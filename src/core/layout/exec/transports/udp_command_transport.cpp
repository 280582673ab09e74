#include "core/layout/exec/transports/udp_command_transport.h"

#include "core/common/error_text.h"
#include "core/common/udp_sender.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/transports/tcp_payload.h"
#include "core/layout/exec/transports/udp_frame.h"

namespace kelzo::layout {

QCoro::Task<CommandResponse> UdpCommandTransport::send(CommandRequest request)
{
    const LayoutCommand &command = request.command;
    const QString host = request.endpoint.host;
    const quint16 port = request.endpoint.port;
    QString failure;
    try {
        QByteArray bytes;
        if (command.payloadFormat == PayloadFormat::string) {
            const QString text = command.payloadString ? *command.payloadString : LayoutCommand::hexToString(command.payload);
            bytes = text.toUtf8();
            if (command.appendCrlf.value_or(false))
                bytes = maybeAppendCrlf(bytes);
        } else {
            bytes = LayoutCommand::hexStringToBytes(command.payload);
        }
        const QByteArray datagram = applyUdpFrame(bytes, command.udpFrame);
        co_await sendUDP(port, datagram, host);
        co_return CommandResponse{
            QStringLiteral("UDP command sent: %1 bytes to %2:%3").arg(datagram.size()).arg(host).arg(port), std::nullopt,
            std::nullopt};
    } catch (const std::exception &e) {
        failure = QStringLiteral("UDP command failed: ") + errorText(e);
    }
    throw CommandError(failure);
}

} // namespace kelzo::layout
