#include "core/common/tcp_turns.h"
#include "peers/tcp_peer.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::TcpPeer;
using namespace std::chrono_literals;

namespace {

// Ends a reply at its first line feed.
TcpTurns::Rule untilLineFeed()
{
    TcpTurns::Rule rule;
    rule.firstReply = 2000ms;
    rule.onRead = [](const QByteArray &, const QByteArray &all) -> std::optional<std::chrono::milliseconds> {
        if (all.contains('\n'))
            return 0ms;
        return std::nullopt;
    };
    return rule;
}

} // namespace

class TestTcpTurns : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void turnEnds_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("quietRule");
        QTest::addColumn<int>("end");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("the rule sees the whole reply") << int(TcpPeer::Echo) << false << int(TcpTurns::End::ended) << QByteArray("ping\n");
        QTest::newRow("a quiet spell ends it") << int(TcpPeer::Echo) << true << int(TcpTurns::End::ended) << QByteArray("ping\n");
        QTest::newRow("a greeting is read with the reply")
            << int(TcpPeer::GreetThenEcho) << false << int(TcpTurns::End::ended) << QByteArray("helloping\n");
        QTest::newRow("no answer") << int(TcpPeer::Silent) << false << int(TcpTurns::End::silent) << QByteArray();
        QTest::newRow("the peer hangs up") << int(TcpPeer::CloseAtOnce) << false << int(TcpTurns::End::closed) << QByteArray();
    }
    void turnEnds()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, quietRule);
        QFETCH(int, end);
        QFETCH(QByteArray, received);
        TcpPeer peer{TcpPeer::Behaviour(behaviour)};
        TcpTurns turns;
        QCOMPARE(test::waitTask(turns.connectTo(QStringLiteral("127.0.0.1"), peer.port(), 2000ms)), std::nullopt);
        TcpTurns::Rule rule = untilLineFeed();
        rule.firstReply = behaviour == TcpPeer::Silent ? 200ms : 2000ms;
        if (quietRule)
            rule.onRead = [](const QByteArray &, const QByteArray &) -> std::optional<std::chrono::milliseconds> { return 50ms; };
        const TcpTurns::Turn turn = test::waitTask(turns.exchange("ping\n", rule));
        QCOMPARE(int(turn.end), end);
        QCOMPARE(turn.received, received);
        test::waitTask(turns.close());
        QTRY_COMPARE(peer.closedConnections(), 1);
    }

    void turnsShareOneConnection()
    {
        TcpPeer peer(TcpPeer::Echo);
        TcpTurns turns;
        QCOMPARE(test::waitTask(turns.connectTo(QStringLiteral("127.0.0.1"), peer.port(), 2000ms)), std::nullopt);
        QCOMPARE(test::waitTask(turns.exchange("one\n", untilLineFeed())).received, QByteArray("one\n"));
        QCOMPARE(test::waitTask(turns.exchange("two\n", untilLineFeed())).received, QByteArray("two\n"));
        QCOMPARE(peer.connections(), 1);
        QCOMPARE(peer.received(), QByteArray("one\ntwo\n"));
        test::waitTask(turns.close());
        // A turn on a closed connection sends nothing.
        QCOMPARE(int(test::waitTask(turns.exchange("three\n", untilLineFeed())).end), int(TcpTurns::End::closed));
        QCOMPARE(peer.received(), QByteArray("one\ntwo\n"));
    }

    void refusedConnectionSaysWhy()
    {
        TcpTurns turns;
        const std::optional<QString> why = test::waitTask(turns.connectTo(QStringLiteral("127.0.0.1"), TcpPeer::closedPort(), 2000ms));
        QVERIFY(why && !why->isEmpty());
        QVERIFY(!turns.isConnected());
    }
};

QTEST_GUILESS_MAIN(TestTcpTurns)
#include "tst_tcp_turns.moc"
