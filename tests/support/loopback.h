#pragma once

// Loopback for tests that start servers of their own or point commands at
// the fake peers.
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace kelzo::test {

// The address the fake peers listen on.
inline const QString kLoopbackIp = QStringLiteral("127.0.0.1");

// A TCP port on loopback that was free a moment ago.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace kelzo::test
