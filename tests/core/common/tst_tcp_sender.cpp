#include "core/common/tcp_sender.h"
#include "platform/kelzo_exception.h"
#include "support/wait_task.h"
#include "peers/tcp_peer.h"
#include "support/log_capture.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo;
using kelzo::test::TcpPeer;

class TestTcpSender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exchange_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("echo answers the payload") << int(TcpPeer::Echo) << int(TcpReply::Reply) << QByteArray("ping");
        QTest::newRow("a greeting counts as the reply")
            << int(TcpPeer::GreetThenEcho) << int(TcpReply::Reply) << QByteArray("hello");
        QTest::newRow("silent peer") << int(TcpPeer::Silent) << int(TcpReply::NoAnswer) << QByteArray();
        QTest::newRow("peer hangs up") << int(TcpPeer::CloseAtOnce) << int(TcpReply::Closed) << QByteArray();
    }
    void exchange()
    {
        QFETCH(int, behaviour);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        TcpPeer peer{TcpPeer::Behaviour(behaviour)};
        const TcpReply result = kelzo::test::waitTask(sendTCP(QStringLiteral("127.0.0.1"), peer.port(), "ping"));
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.data, reply);
        if (status != TcpReply::Reply)
            QCOMPARE(result.toList(), QList<int>(4, status));
        // The helper closes its side on every path.
        QTRY_COMPARE(peer.closedConnections(), 1);
    }

    void refusedAddresses_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("status");
        QTest::newRow("demo") << "999.999.999.999" << int(TcpReply::Demo);
        QTest::newRow("host name") << "localhost" << int(TcpReply::InvalidAddress);
        QTest::newRow("part above 255") << "300.1.1.1" << int(TcpReply::InvalidAddress);
    }
    void refusedAddresses()
    {
        QFETCH(QString, ip);
        QFETCH(int, status);
        const TcpReply result = kelzo::test::waitTask(sendTCP(ip, 9, "x"));
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.toList(), QList<int>(4, status));
    }

    void refusedConnection()
    {
        const TcpReply result = kelzo::test::waitTask(sendTCP(QStringLiteral("127.0.0.1"), TcpPeer::closedPort(), "x"));
        QCOMPARE(result.status, TcpReply::Failed);
    }

    void oneshotDeliversAndCloses()
    {
        TcpPeer peer(TcpPeer::Silent);
        QByteArray payload(12345, 'k');
        payload[0] = '\xff';
        test::LogCapture log;
        QVERIFY(kelzo::test::waitTask(
            sendTCPOneshot(QStringLiteral("127.0.0.1"), peer.port(), payload, QStringLiteral("TcpTransportProfile"))));
        QTRY_COMPARE(peer.closedConnections(), 1);
        QCOMPARE(peer.received(), payload);
        QVERIFY(log.contains(QStringLiteral("tcp sendTCPOneshot TcpTransportProfile 127.0.0.1:%1: Waiting 124ms for transmission...")
                                 .arg(peer.port())));
        QVERIFY(log.contains(QStringLiteral(": ✓ Sent 12345 bytes successfully")));
    }

    // Nothing is raised; the answer says that the bytes did not go out.
    void oneshotFailuresAreLoggedAndAnswered()
    {
        test::LogCapture log;
        QVERIFY(!kelzo::test::waitTask(sendTCPOneshot(QStringLiteral("999.999.999.999"), 1, "x")));
        QVERIFY(log.contains(QStringLiteral("Skipping test IP")));
        QVERIFY(!kelzo::test::waitTask(sendTCPOneshot(QStringLiteral("host.example"), 1, "x")));
        QVERIFY(log.contains(QStringLiteral("Invalid IP address")));
        QVERIFY(!kelzo::test::waitTask(sendTCPOneshot(QStringLiteral("127.0.0.1"), TcpPeer::closedPort(), "x")));
        QVERIFY(log.contains(QStringLiteral(" error: ")));
    }

    // The reported sender delivers like the one-shot one and throws where that one only logs.
    void reportedSenderDeliversOrThrows()
    {
        TcpPeer peer(TcpPeer::Silent);
        kelzo::test::waitTask(sendTCPReported(QStringLiteral("127.0.0.1"), peer.port(), "frame", std::chrono::milliseconds(2000),
                                              QStringLiteral("test")));
        QTRY_COMPARE(peer.closedConnections(), 1);
        QCOMPARE(peer.received(), QByteArray("frame"));
        for (const auto &[ip, port, bytes] : {std::tuple{QStringLiteral("999.999.999.999"), quint16(1), QByteArray("x")},
                                              std::tuple{QStringLiteral("host.example"), quint16(1), QByteArray("x")},
                                              std::tuple{QStringLiteral("127.0.0.1"), peer.port(), QByteArray()},
                                              std::tuple{QStringLiteral("127.0.0.1"), TcpPeer::closedPort(), QByteArray("x")}})
            QVERIFY_THROWS_EXCEPTION(KelzoException, kelzo::test::waitTask(sendTCPReported(ip, port, bytes, std::chrono::milliseconds(2000),
                                                                                          QStringLiteral("test"))));
        QCOMPARE(peer.connections(), 1);
    }

    void transmitWait_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("ms");
        QTest::newRow("empty") << 0 << 50;
        QTest::newRow("4000") << 4000 << 50;
        QTest::newRow("5001") << 5001 << 51;
        QTest::newRow("12345") << 12345 << 124;
        QTest::newRow("19901") << 19901 << 200;
        QTest::newRow("30000") << 30000 << 200;
    }
    void transmitWait()
    {
        QFETCH(int, bytes);
        QFETCH(int, ms);
        QCOMPARE(oneshotTransmitWaitMs(bytes), ms);
    }
};

QTEST_GUILESS_MAIN(TestTcpSender)
#include "tst_tcp_sender.moc"
