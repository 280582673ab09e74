/*
 * Starts socat in the constructor, which blocks until a probe connects or about five seconds of
 * probing have passed, and ends it in the destructor. Tests check isListening() before using
 * port(), which can be set even though socat never came up.
 */
#include "peers/socat_echo_peer.h"

#include "peers/tcp_peer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>

namespace kelzo::test {

QString SocatEchoPeer::socatPath()
{
    const QString path = QStringLiteral("/usr/bin/socat");
    return QFileInfo(path).isExecutable() ? path : QString();
}

SocatEchoPeer::SocatEchoPeer()
{
    if (socatPath().isEmpty())
        return;
    m_port = TcpPeer::closedPort();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With fork the listener outlives each connection, so the probe below does not use it up.
    m_process.start(socatPath(), {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(m_port),
                                  QStringLiteral("EXEC:cat")});
    if (!m_process.waitForStarted(5000))
        return;
    // Listening once a probe connects.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 && !m_listening) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        m_listening = probe.waitForConnected(200);
        probe.abort();
        // A refused connection fails at once; the pause keeps the loop from spinning.
        if (!m_listening)
            QThread::msleep(20);
    }
}

SocatEchoPeer::~SocatEchoPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

} // namespace kelzo::test
