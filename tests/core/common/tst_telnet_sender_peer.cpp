/*
 * Drives sendTelnetOneshot against a real telnet daemon and against simple TCP peers, and judges
 * the send from both ends. The log tells how far the sender got (handshake, ready pattern, close),
 * and the peer tells which bytes arrived. The received text is polled because the peer may take it
 * in after the send has ended.
 */
#include "core/common/telnet_sender.h"
#include "support/wait_task.h"
#include "peers/tcp_peer.h"
#include "peers/telnetd_peer.h"
#include "support/log_capture.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo;
using kelzo::test::TelnetdPeer;

class TestTelnetSender : public QObject
{
    Q_OBJECT

    test::TelnetLoginScript m_login;
    QString loginProgram(const QString &prompt) { return m_login.program(prompt); }
    QString received() const { return m_login.received(); }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip here skips the whole class, so the cases that need only a TcpPeer do not run
        // without the daemon either.
        if (TelnetdPeer::telnetdPath().isEmpty())
            QSKIP("no telnet daemon installed (package inetutils-telnetd)");
    }

    void negotiatesWithRealDaemon_data()
    {
        QTest::addColumn<bool>("stripAnsi");
        QTest::addColumn<bool>("readySeen");
        QTest::newRow("prompt found once escapes are removed") << true << true;
        QTest::newRow("an escape inside the word hides it") << false << false;
    }
    void negotiatesWithRealDaemon()
    {
        QFETCH(bool, stripAnsi);
        QFETCH(bool, readySeen);
        // The program prints READY> with an escape between RE and ADY. Stripped, it matches the
        // lower-case pattern, so the match ignores case; unstripped, the escape splits the word.
        TelnetdPeer daemon(loginProgram(QStringLiteral("\\033[1mRE\\033[0mADY> ")));
        test::LogCapture log;
        TelnetSendOptions options;
        options.readyPattern = QStringLiteral("ready>");
        options.stripAnsi = stripAnsi;
        // The row without a match waits out its whole window, so that one is short; 5000 ms is
        // only an upper limit.
        options.readyTimeout = std::chrono::milliseconds(readySeen ? 5000 : 600);
        QVERIFY(kelzo::test::waitTask(sendTelnetOneshot(QStringLiteral("127.0.0.1"), daemon.port(), "show status\r\n", options)));
        QVERIFY(log.contains(QStringLiteral("Handshake complete")));
        QCOMPARE(log.contains(QStringLiteral("Ready pattern seen")), readySeen);
        QVERIFY(log.contains(QStringLiteral("Socket closed")));
        // The daemon only runs the program once our refusals settled its
        // options; the line reached the program through its terminal.
        if (readySeen)
            QTRY_COMPARE(received(), QStringLiteral("show status"));
    }

    void silentServerAndDemo()
    {
        test::TcpPeer silent(test::TcpPeer::Silent);
        test::LogCapture log;
        QVERIFY(kelzo::test::waitTask(sendTelnetOneshot(QStringLiteral("127.0.0.1"), silent.port(), "x\r\n")));
        // A peer that says nothing gives no handshake, yet the line is sent and the send counts as
        // done.
        QVERIFY(!log.contains(QStringLiteral("Handshake complete")));
        QTRY_COMPARE(silent.received(), QByteArray("x\r\n"));
        QVERIFY(!kelzo::test::waitTask(sendTelnetOneshot(QStringLiteral("999.999.999.999"), 23, "x")));
        QVERIFY(log.contains(QStringLiteral("Skipping test IP")));
        // Nothing listens: not raised, answered as not sent.
        QVERIFY(!kelzo::test::waitTask(sendTelnetOneshot(QStringLiteral("127.0.0.1"), test::TcpPeer::closedPort(), "x")));
    }

    void plainPromptEndsWindowEarly()
    {
        test::TcpPeer greeter(test::TcpPeer::GreetThenEcho, "login: ");
        test::LogCapture log;
        QVERIFY(kelzo::test::waitTask(sendTelnetOneshot(QStringLiteral("127.0.0.1"), greeter.port(), "admin\r\n")));
        QVERIFY(log.contains(QStringLiteral("Handshake complete")));
        QTRY_COMPARE(greeter.received(), QByteArray("admin\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTelnetSender)
#include "tst_telnet_sender_peer.moc"
