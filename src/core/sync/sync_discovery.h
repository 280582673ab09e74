#pragma once

// LAN discovery of receive servers: a responder that answers broadcasts on
// the discovery port with this instance's receive address, and a scan that
// broadcasts a few pulses and collects the answers.
#include "core/services/http/http_cancel_token.h"
#include "core/sync/sync_payload.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

class QUdpSocket;

namespace kelzo::sync {

// The responder of one application context; a second start only changes
// the reply.
class DiscoveryResponder
{
public:
    DiscoveryResponder();
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder &) = delete;
    DiscoveryResponder &operator=(const DiscoveryResponder &) = delete;

    bool start(const QString &host, int port, quint16 listenPort = kDiscoveryPort);
    void stop();
    bool isRunning() const { return m_socket != nullptr; }

private:
    void answer();

    std::unique_ptr<QUdpSocket> m_socket;
    QString m_host;
    int m_port = 0;
};

// Broadcasts pulseCount requests, one every 300 ms, and listens for at least
// the duration. Receivers are listed once each, in order of first answer,
// under the address their answer came from; answers from this machine are
// left out. Leaves nothing open when it returns. A cancel of `stop` ends the
// scan at once with what was found so far.
QCoro::Task<QList<SyncRecipient>> scanForRecipients(std::chrono::milliseconds duration, int pulseCount = 3,
                                                   quint16 targetPort = kDiscoveryPort,
                                                   QPointer<HttpCancelToken> stop = nullptr);

// The IPv4 addresses this machine can broadcast from, interface by interface:
// no loopback, link-local, virtual-machine or container interfaces.
QStringList localBroadcastIps();
// 255.255.255.255, and the /24 broadcast of a private address.
QStringList broadcastTargets(const QString &localAddress);
// Whether an interface is one of the virtual ones discovery stays off.
bool isVirtualInterfaceName(const QString &name);

} // namespace kelzo::sync
