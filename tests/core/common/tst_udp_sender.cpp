/*
 * Exercises sendUDP and sendAndListenUDP over loopback against UdpEcho, a peer living in the same
 * thread. Its handler runs only while the event loop turns, which waitTask and the QTRY macros see
 * to. Since the peer answers each datagram twice, the expected number of replies is twice the
 * number of sends whenever the sender listens long enough. Failures of sendUDP are thrown, and
 * errorOf turns them into text the rows can compare.
 */
#include "core/common/udp_sender.h"
#include "support/wait_task.h"
#include "platform/kelzo_exception.h"
#include "support/log_capture.h"

#include <QCoro/QCoroTask>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

using namespace kelzo;
using namespace std::chrono_literals;

// Answers every datagram with "re:" and the payload, twice, and records them.
class UdpEcho : public QObject
{
public:
    UdpEcho()
    {
        // Port 0 lets the system pick a free port; port() reads it back for the sender.
        m_socket.bind(QHostAddress::LocalHost, 0);
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            // Drain the queue in one go: one readyRead may stand for several datagrams, and the
            // signal does not come again for those left unread.
            while (m_socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = m_socket.receiveDatagram();
                received.append(d.data());
                senderPorts.append(quint16(d.senderPort()));
                for (int i = 0; i < 2; ++i)
                    m_socket.writeDatagram("re:" + d.data(), d.senderAddress(), quint16(d.senderPort()));
            }
        });
    }
    quint16 port() const { return m_socket.localPort(); }
    QList<QByteArray> received;
    // Filled in step with received, so the same index in both lists belongs to one datagram.
    QList<quint16> senderPorts;

private:
    QUdpSocket m_socket;
};

// QCoro::waitFor does not carry exceptions out, so the error comes back as text.
QCoro::Task<QString> errorOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const KelzoException &e) {
        co_return e.message();
    }
    // Empty text means nothing was thrown; sendErrors then fails, as no expected message is a
    // prefix of it.
    co_return QString();
}

class TestUdpSender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendOne()
    {
        UdpEcho peer;
        test::LogCapture log;
        // The host is given with spaces around it; the log line below shows the trimmed address.
        kelzo::test::waitTask(sendUDP(peer.port(), "power on", QStringLiteral(" 127.0.0.1 "), QStringLiteral("127.0.0.1")));
        QTRY_COMPARE(peer.received, QList<QByteArray>{"power on"});
        QVERIFY(log.contains(QStringLiteral("UDP sent 8 bytes to 127.0.0.1:%1 via 127.0.0.1").arg(peer.port())));
    }

    void sendErrors_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("bindIp");
        QTest::addColumn<QString>("message");
        QTest::newRow("bind address not an IP") << "127.0.0.1" << "eth0" << "UDP: \"eth0\" is not an IP address";
        // Without the broadcast option the kernel refuses; nothing leaves the host.
        QTest::newRow("broadcast address written as host") << "255.255.255.255" << "" << "UDP: send to 255.255.255.255";
    }
    void sendErrors()
    {
        QFETCH(QString, host);
        QFETCH(QString, bindIp);
        QFETCH(QString, message);
        const QString error = kelzo::test::waitTask(errorOf(sendUDP(9, "x", host, bindIp)));
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    void sendAndListen()
    {
        UdpEcho peer;
        UdpListenOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.broadcast = false;
        // Two sends 120 ms apart fit well inside the 400 ms window, so 2 sends times 2 answers
        // make the 4 replies checked below.
        options.sendRepeats = 2;
        options.sendRepeatGap = 120ms;
        // When set, this builder supplies the payload in place of the "unused" argument.
        options.buildSendData = [](quint16 localPort) { return QByteArray::number(localPort); };
        const QList<QByteArray> replies =
            kelzo::test::waitTask(sendAndListenUDP(peer.port(), "unused", QStringLiteral("127.0.0.1"), 400ms, options));
        QCOMPARE(peer.received.size(), 2);
        // The payload was built from the port the replies came back to.
        QCOMPARE(peer.received.first(), QByteArray::number(peer.senderPorts.first()));
        QCOMPARE(replies.size(), 4);
        QCOMPARE(replies.first(), "re:" + peer.received.first());
    }

    void listenEdgeCases_data()
    {
        QTest::addColumn<QString>("localIp");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("listenMs");
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("replies");
        QTest::newRow("repeats 0 sends once") << "" << 0 << 300 << 1 << 2;
        // The datagram still goes out; only the reading is left out.
        QTest::newRow("zero listen reads nothing") << "" << 1 << 0 << 1 << 0;
        // A well-formed address this host is not expected to own, so it is the bind that fails,
        // not the parsing.
        QTest::newRow("absent local address falls back") << "192.0.2.77" << 1 << 300 << 1 << 2;
        QTest::newRow("unparsable local address falls back") << "not-an-ip" << 1 << 300 << 1 << 2;
    }
    void listenEdgeCases()
    {
        QFETCH(QString, localIp);
        QFETCH(int, repeats);
        QFETCH(int, listenMs);
        QFETCH(int, sends);
        QFETCH(int, replies);
        UdpEcho peer;
        test::LogCapture log;
        UdpListenOptions options;
        options.host = QStringLiteral("127.0.0.1");
        options.broadcast = false;
        options.sendRepeats = repeats;
        const auto got = kelzo::test::waitTask(
            sendAndListenUDP(peer.port(), "q", localIp, std::chrono::milliseconds(listenMs), options));
        // With a listen time of zero the send can end before the peer has read its socket, hence
        // the polling.
        QTRY_COMPARE(peer.received.size(), sends);
        QCOMPARE(got.size(), replies);
        if (!localIp.isEmpty())
            QVERIFY(log.contains(QStringLiteral("UDP bind %1 failed (").arg(localIp)));
    }
};

QTEST_GUILESS_MAIN(TestUdpSender)
#include "tst_udp_sender.moc"
