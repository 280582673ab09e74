#include "core/common/telnet_filter.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::telnet;

namespace {
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}
} // namespace

class TestTelnetFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filter_data()
    {
        QTest::addColumn<bool>("refuseAll");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QByteArray>("payload");

        QTest::newRow("DO refused with WONT") << true << bytes({IAC, DO, 1}) << bytes({IAC, WONT, 1}) << QByteArray();
        QTest::newRow("WILL refused with DONT") << true << bytes({IAC, WILL, 3}) << bytes({IAC, DONT, 3}) << QByteArray();
        QTest::newRow("WONT and DONT need no answer") << true << bytes({IAC, WONT, 1, IAC, DONT, 1}) << QByteArray() << QByteArray();
        QTest::newRow("accepted DO answered WILL") << false << bytes({IAC, DO, 24}) << bytes({IAC, WILL, 24}) << QByteArray();
        QTest::newRow("accepted WILL answered DO, not WILL")
            << false << bytes({IAC, WILL, 24}) << bytes({IAC, DO, 24}) << QByteArray();
        QTest::newRow("option not in the map refused") << false << bytes({IAC, DO, 31}) << bytes({IAC, WONT, 31}) << QByteArray();
        QTest::newRow("IAC IAC is one data byte 255")
            << true << bytes({'a', IAC, IAC, 'b'}) << QByteArray() << bytes({'a', 255, 'b'});
        QTest::newRow("subnegotiation swallowed, inner IAC does not end it")
            << true << bytes({'x', IAC, SB, 24, 1, IAC, 7, 'q', IAC, SE, 'y'}) << QByteArray() << QByteArray("xy");
        QTest::newRow("other command after IAC dropped") << true << bytes({'a', IAC, 241, 'b'}) << QByteArray() << QByteArray("ab");
        QTest::newRow("negotiation between text")
            << true << bytes({'l', 'o', IAC, DO, 1, 'g', IAC, WILL, 3, 'i', 'n'}) << bytes({IAC, WONT, 1, IAC, DONT, 3})
            << QByteArray("login");
    }
    void filter()
    {
        QFETCH(bool, refuseAll);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, replies);
        QFETCH(QByteArray, payload);
        TelnetOptionPolicy policy;
        policy.refuseAll = refuseAll;
        policy.optionReplies = {{24, WILL}};
        TelnetFilter filter(policy);
        QVERIFY(!filter.receivedAny());
        // Byte by byte, so state carries across chunk boundaries.
        for (const char c : input)
            filter.processChunk(QByteArrayView(&c, 1));
        QVERIFY(filter.receivedAny());
        QCOMPARE(filter.takeReplies(), replies);
        QCOMPARE(filter.takeData(), payload);
        QCOMPARE(filter.takeReplies(), QByteArray());
        QCOMPARE(filter.takeData(), QByteArray());
    }

    void negotiationTime()
    {
        TelnetFilter filter;
        filter.processChunk("banner");
        QVERIFY(!filter.sawNegotiation());
        QCOMPARE(filter.msSinceLastNegotiation(), -1);
        filter.processChunk(bytes({IAC, DO, 1}));
        QVERIFY(filter.sawNegotiation());
        QVERIFY(filter.msSinceLastNegotiation() >= 0);
    }

    void stripAnsi()
    {
        QCOMPARE(stripAnsiEscapes(QStringLiteral("\x1b[1mREADY\x1b[0m> ")), QStringLiteral("READY> "));
        QCOMPARE(stripAnsiEscapes(QStringLiteral("a\x1b[2;31mb\x1b[Kc")), QStringLiteral("abc"));
        QCOMPARE(stripAnsiEscapes(QStringLiteral("plain [1m")), QStringLiteral("plain [1m"));
    }
};

QTEST_GUILESS_MAIN(TestTelnetFilter)
#include "tst_telnet_filter.moc"
