#include "core/tools/provisioning/ip_address_availability_probe.h"

#include "core/tools/network_scanner/socket_deadline.h"

#include <QTcpSocket>

namespace kelzo::provisioning {

QCoro::Task<bool> IpAddressAvailabilityProbe::isAddressInUse(QString address, std::chrono::milliseconds timeout)
{
    QTcpSocket socket;
    const bool accepted = co_await scanner::SocketDeadline::connect(socket, address, 80, int(timeout.count()));
    const bool refused = !accepted && socket.error() == QAbstractSocket::ConnectionRefusedError;
    socket.abort();
    co_return accepted || refused;
}

} // namespace kelzo::provisioning
