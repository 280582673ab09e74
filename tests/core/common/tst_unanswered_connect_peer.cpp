// The one-shot senders against a device that never answers a connect (a
// listener whose accept queue is full, as a device switched off behind a
// router) and one that refuses it: each reports the send failed and says
// why; a refusal ends the send at once, not when the connect time-out runs
// out; and nothing of a failed send is left to resume it after it ended.
#include "core/common/socket_wait.h"
#include "core/common/tcp_sender.h"
#include "core/common/telnet_sender.h"
#include "peers/tcp_peer.h"
#include "platform/kelzo_exception.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/wait_task.h"

#include <QTcpSocket>
#include <QtTest>
#include <chrono>
#include <memory>

using namespace kelzo;
using namespace std::chrono_literals;
using test::kLoopbackIp;
using test::waitTask;

namespace {

enum class UnansweredSender { oneshotTcp, oneshotTelnet, plainTcp, reportedTcp };

// Whether the send went through, and for the reported sender what it threw.
QString sendUnanswered(UnansweredSender sender, quint16 port, std::chrono::milliseconds connectTimeout)
{
    // Far below a connect time-out of a minute: a send that ends within it
    // ended on the socket's error.
    constexpr auto bound = 20s;
    switch (sender) {
    case UnansweredSender::oneshotTcp: {
        OneshotOptions options;
        options.connectTimeout = connectTimeout;
        return waitTask(sendTCPOneshot(kLoopbackIp, port, "x", QStringLiteral("test"), options), bound)
                   ? QStringLiteral("sent")
                   : QStringLiteral("failed");
    }
    case UnansweredSender::oneshotTelnet: {
        TelnetSendOptions options;
        options.connectTimeout = connectTimeout;
        return waitTask(sendTelnetOneshot(kLoopbackIp, port, "x\r\n", options), bound) ? QStringLiteral("sent")
                                                                                      : QStringLiteral("failed");
    }
    case UnansweredSender::plainTcp:
        return waitTask(sendTCP(kLoopbackIp, port, "x"), bound).status == TcpReply::Failed ? QStringLiteral("failed")
                                                                                          : QStringLiteral("answered");
    case UnansweredSender::reportedTcp:
        try {
            waitTask(sendTCPReported(kLoopbackIp, port, "x", connectTimeout, QStringLiteral("test")), bound);
        } catch (const KelzoException &e) {
            return QStringLiteral("failed: ") + e.message();
        }
        return QStringLiteral("sent");
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(UnansweredSender)

class TestUnansweredConnectPeer : public QObject
{
    Q_OBJECT

    static void addSenders(const char *peer, const QString &reason)
    {
        QTest::addRow("one-shot TCP, %s", peer) << UnansweredSender::oneshotTcp << reason;
        QTest::addRow("one-shot telnet, %s", peer) << UnansweredSender::oneshotTelnet << reason;
        QTest::addRow("reported TCP, %s", peer) << UnansweredSender::reportedTcp << reason;
    }

private Q_SLOTS:
    void neverAnswered_data()
    {
        QTest::addColumn<UnansweredSender>("sender");
        QTest::addColumn<QString>("reason");
        addSenders("short time-out", QStringLiteral("Connection timed out"));
        // Its connect time-out is its own second.
        QTest::addRow("plain TCP") << UnansweredSender::plainTcp << QStringLiteral("Connection timed out");
    }
    // The process outlives the time-out and the close after it, and the
    // send is reported failed with the words of a time-out.
    void neverAnswered()
    {
        QFETCH(UnansweredSender, sender);
        QFETCH(QString, reason);
        const test::FullAcceptQueue silent;
        QVERIFY(silent.isFull());
        test::LogCapture log;
        const QString result = sendUnanswered(sender, silent.port(), 300ms);
        if (sender == UnansweredSender::reportedTcp)
            QCOMPARE(result, QStringLiteral("failed: test: no connection within 300 ms"));
        else
            QCOMPARE(result, QStringLiteral("failed"));
        if (sender != UnansweredSender::reportedTcp)
            QVERIFY2(log.contains(QStringLiteral(" error: ") + reason), qPrintable(log.lines().join(QLatin1Char('\n'))));

        // The loop goes on turning: a send to a device that listens, after it.
        test::TcpPeer listening(test::TcpPeer::Silent);
        QVERIFY(waitTask(sendTCPOneshot(kLoopbackIp, listening.port(), "y")));
        QTRY_COMPARE(listening.received(), QByteArray("y"));
    }

    void refused_data()
    {
        QTest::addColumn<UnansweredSender>("sender");
        QTest::addColumn<QString>("reason");
        addSenders("a minute's time-out", QStringLiteral("Connection refused"));
        QTest::addRow("plain TCP") << UnansweredSender::plainTcp << QStringLiteral("Connection refused");
    }
    // A refusal is reported as soon as the socket says so: each send ends
    // long before its connect time-out, with the socket's words.
    void refused()
    {
        QFETCH(UnansweredSender, sender);
        QFETCH(QString, reason);
        const test::RefusingPort closed;
        QVERIFY(closed.isHeld());
        test::LogCapture log;
        const QString result = sendUnanswered(sender, closed.port(), 60s);
        if (sender == UnansweredSender::reportedTcp) {
            QCOMPARE(result, QStringLiteral("failed: test: ") + reason);
        } else {
            QCOMPARE(result, QStringLiteral("failed"));
            QVERIFY2(log.contains(QStringLiteral(" error: ") + reason), qPrintable(log.lines().join(QLatin1Char('\n'))));
        }
    }

    // A wait in flight ends at once, as failed, when its socket is aborted
    // or destroyed, however long its time-out: that is how a caller stops it.
    void aWaitEndsWithItsSocket_data()
    {
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("socket aborted") << false;
        QTest::newRow("socket destroyed") << true;
    }
    void aWaitEndsWithItsSocket()
    {
        QFETCH(bool, destroyed);
        const test::FullAcceptQueue silent;
        QVERIFY(silent.isFull());
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, silent.port());
        QCoro::Task<SocketWaitEnd> waiting = waitConnected(*socket, 60s);
        QVERIFY(!waiting.isReady());
        if (destroyed)
            socket.reset();
        else
            socket->abort();
        QCOMPARE(int(waitTask(std::move(waiting), 20s)), int(SocketWaitEnd::failed));
    }
};

QTEST_GUILESS_MAIN(TestUnansweredConnectPeer)
#include "tst_unanswered_connect_peer.moc"
