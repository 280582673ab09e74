// The Companion client against the scripted Apple TV on loopback: pair-setup
// with the PIN, pair-verify on the next connection, keys as two encrypted
// "_hidC" requests, and the errors a wrong PIN, a bad signature, a silent TV
// or a hostile frame end with.
#include "core/remotes/appletv/companion_client.h"
#include "core/remotes/remote_error.h"
#include "peers/appletv/fake_apple_tv.h"
#include "support/log_capture.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::appletv;

// Runs CompanionClient by itself against a fake Apple TV, with no store or controller: credentials
// go in through the constructor and come back through the paired callback. Each test starts the TV
// in a mode that sets how it answers, connects a client to its port, and compares error texts, the
// client's phase and the events the TV logged. The client's calls have an order, connect, sendKey,
// dispose, and the tests also check the errors for calls made outside it.
Q_DECLARE_METATYPE(kelzo::appletv::CompanionClientPhase)

namespace {

// Makes a PIN request that answers at once with a fixed value, where no value stands for a closed
// dialog. The optional counter shows whether the client asked at all, and must outlive the client.
CompanionClient::PinRequest typing(std::optional<QString> pin, int *asked = nullptr)
{
    // The coroutine does not suspend before it has read its captures, so they are used while the
    // function object being called still exists.
    return [pin, asked]() -> QCoro::Task<std::optional<QString>> {
        if (asked)
            ++*asked;
        co_return pin;
    };
}

// An empty result means success. The text form carries a prefix for some kinds of error, such as
// "Bad state: ", so comparing it checks more than the bare message.
QString failureOf(QCoro::Task<> task)
{
    try {
        test::waitTask(std::move(task));
    } catch (const std::exception &error) {
        return remoteErrorTextForm(error);
    }
    return QString();
}

// Keeps the order and the repeats, so a comparison covers the exact sequence of phases and not
// just which ones occurred.
QList<CompanionClientPhase> phasesOf(const QSignalSpy &spy)
{
    QList<CompanionClientPhase> out;
    for (const QList<QVariant> &args : spy)
        out.append(args.at(0).value<CompanionClientPhase>());
    return out;
}

} // namespace

// A fake that cannot start skips the test with its reason: a skip from a
// helper would only leave the helper, and the test would go on without it.
#define START_TV(...)                                                                                              \
    do {                                                                                                           \
        const QString problem = startTv(__VA_ARGS__);                                                              \
        if (!problem.isEmpty())                                                                                    \
            QSKIP(qPrintable(problem));                                                                            \
    } while (false)

class TestAppleTvSessionPeer : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeAppleTv> m_tv;

    [[nodiscard]] QString startTv(const QString &mode, const QString &pin = QStringLiteral("1234"))
    {
        m_tv = std::make_unique<test::FakeAppleTv>();
        const QString problem = m_tv->start({pin, mode});
        return problem;
    }

    // Reads the port of the running TV, so START_TV must come first. Without a paired callback,
    // new credentials stay with the client.
    std::unique_ptr<CompanionClient> client(std::optional<QString> credentials, CompanionClient::PinRequest pin,
                                            CompanionClient::PairedCallback paired = {})
    {
        return std::make_unique<CompanionClient>(std::move(credentials), QStringLiteral("127.0.0.1"), m_tv->port(),
                                                 std::move(pin), std::move(paired));
    }

    // The "_hidC" requests the TV decrypted, as (code, button state) with their transaction ids.
    QList<QJsonObject> hid() { return m_tv->events(QStringLiteral("hid")); }

private Q_SLOTS:
    // QSignalSpy needs the enum registered to record it. Registering it again before each test has
    // no further effect.
    void init() { qRegisterMetaType<CompanionClientPhase>(); }
    void cleanup() { m_tv.reset(); }

    void pairThenVerifyOnReconnect()
    {
        START_TV(QStringLiteral("normal"));
        QString stored;
        int asked = 0;
        // The spaces around the PIN must be trimmed before it is used, or the TV would refuse it.
        // The callback writes to a local that is declared before the client and so outlives it.
        auto first = client(std::nullopt, typing(QStringLiteral(" 1234 "), &asked),
                            [&stored](const QString &credentials) -> QCoro::Task<> {
                                stored = credentials;
                                co_return;
                            });
        QSignalSpy phases(first.get(), &CompanionClient::phaseChanged);
        test::waitTask(first->connect());
        QVERIFY(first->isConnected());
        QCOMPARE(asked, 1);
        // Connecting appears twice because the client returns to it once the PIN is typed, for the
        // rest of the handshake. The check polls, which leaves room for a phase signalled after
        // connect has returned.
        QTRY_COMPARE(phasesOf(phases), (QList<CompanionClientPhase>{CompanionClientPhase::connecting,
                                                                    CompanionClientPhase::awaitingPin,
                                                                    CompanionClientPhase::connecting,
                                                                    CompanionClientPhase::ready}));
        const std::optional<HapCredentials> credentials = HapCredentials::tryParse(stored);
        QVERIFY(credentials);
        QCOMPARE(credentials->accessoryId, QByteArray("FAKE-APPLE-TV-01"));
        // The callback and the client must hand out the same text, since either may be what a
        // caller saves.
        QCOMPARE(first->credentials(), std::optional<QString>(stored));
        const QList<QJsonObject> paired = m_tv->events(QStringLiteral("paired"));
        QCOMPARE(paired.size(), 1);
        QCOMPARE(paired[0].value(QStringLiteral("name")).toString(), QStringLiteral("Kelzo Control"));
        // The TV must have registered the same controller id that the credentials hold, or a later
        // pair-verify could not match them.
        QCOMPARE(paired[0].value(QStringLiteral("controllerId")).toString().toUtf8(), credentials->controllerId);
        // The first connect already includes a pair-verify after the pair-setup, so the second
        // client below brings this count to 2.
        QCOMPARE(m_tv->events(QStringLiteral("verified")).size(), 1);

        // Each key is a press and a release, with consecutive transaction ids.
        test::waitTask(first->sendKey(RemoteKey::select));
        QTRY_COMPARE(hid().size(), 2);
        // Select is code 6. State 1 is the press and state 2 the release.
        QCOMPARE(hid()[0].value(QStringLiteral("code")).toInt(), 6);
        QCOMPARE(hid()[0].value(QStringLiteral("state")).toInt(), 1);
        QCOMPARE(hid()[1].value(QStringLiteral("code")).toInt(), 6);
        QCOMPARE(hid()[1].value(QStringLiteral("state")).toInt(), 2);
        QCOMPARE(hid()[1].value(QStringLiteral("x")).toInteger(), hid()[0].value(QStringLiteral("x")).toInteger() + 1);

        // A key without a button fails without touching the connection.
        QCOMPARE(failureOf(first->sendKey(RemoteKey::mute)),
                 QStringLiteral("Unsupported operation: Apple TV has no mapping for RemoteKey.mute"));
        test::waitTask(first->dispose());
        QCOMPARE(first->phase(), CompanionClientPhase::disconnected);

        // The stored pairing is proved on a new connection without a PIN.
        auto second = client(stored, typing(std::nullopt, &asked));
        test::waitTask(second->connect());
        QVERIFY(second->isConnected());
        QCOMPARE(asked, 1);
        QCOMPARE(m_tv->events(QStringLiteral("paired")).size(), 1);
        QCOMPARE(m_tv->events(QStringLiteral("verified")).size(), 2);
        test::waitTask(second->sendKey(RemoteKey::up));
        // Two events from select and two from up make 4, so the refused mute sent nothing.
        QTRY_COMPARE(hid().size(), 4);
        QCOMPARE(hid()[2].value(QStringLiteral("code")).toInt(), 1);
        QCOMPARE(hid()[3].value(QStringLiteral("state")).toInt(), 2);
        test::waitTask(second->dispose());
    }

    void failures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<std::optional<QString>>("typed");
        // Tells apart the two rows without a PIN: a dialog that was closed, and a client that was
        // given no way to ask.
        QTest::addColumn<bool>("withPinRequest");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong PIN") << QStringLiteral("normal") << std::optional<QString>(QStringLiteral("9999")) << true
                                   << QStringLiteral("Companion auth error TLV present (0x02): authentication");
        QTest::newRow("bad signature") << QStringLiteral("bad-signature") << std::optional<QString>(QStringLiteral("1234"))
                                       << true << QStringLiteral("Pair-verify signature invalid");
        // Gives the same text as a wrong PIN: the client passes on the TV's error code, which is
        // the same in both cases.
        QTest::newRow("pairing unknown to the TV")
            << QStringLiteral("forgetful") << std::optional<QString>(QStringLiteral("1234")) << true
            << QStringLiteral("Companion auth error TLV present (0x02): authentication");
        QTest::newRow("silent TV") << QStringLiteral("silent") << std::optional<QString>(QStringLiteral("1234")) << true
                                   << QStringLiteral("TimeoutException after 300 ms: no Companion reply");
        // Trimming leaves an empty PIN, which counts as cancelling and is not sent as a wrong
        // code.
        QTest::newRow("PIN of spaces") << QStringLiteral("normal") << std::optional<QString>(QStringLiteral("   ")) << true
                                       << QStringLiteral("Pairing cancelled");
        QTest::newRow("PIN dialog closed") << QStringLiteral("normal") << std::optional<QString>() << true
                                           << QStringLiteral("Pairing cancelled");
        QTest::newRow("no PIN request") << QStringLiteral("normal") << std::optional<QString>() << false
                                        << QStringLiteral("Bad state: Pairing required but requestPin was not provided");
    }
    void failures()
    {
        QFETCH(QString, mode);
        QFETCH(std::optional<QString>, typed);
        QFETCH(bool, withPinRequest);
        QFETCH(QString, error);
        START_TV(mode);
        // An empty PinRequest is how a caller says that it cannot ask for a PIN.
        auto tv = client(std::nullopt, withPinRequest ? typing(typed) : CompanionClient::PinRequest());
        // Only the silent TV waits out its time-out; the fake's SRP in JavaScript
        // can take a while on a busy machine.
        if (mode == QLatin1String("silent"))
            tv->setExchangeTimeout(300);
        QCOMPARE(failureOf(tv->connect()), error);
        QCOMPARE(tv->phase(), CompanionClientPhase::failed);
        QVERIFY(!tv->isConnected());
        // The client does not reconnect by itself; a key sent after a failed connect is refused at
        // once.
        QCOMPARE(failureOf(tv->sendKey(RemoteKey::select)), QStringLiteral("Bad state: Apple TV remote is not connected"));
        test::waitTask(tv->dispose());
        // A failed run stays failed through its disconnect.
        QCOMPARE(tv->phase(), CompanionClientPhase::failed);
    }

    void hostileFrameIsDropped()
    {
        // The TV sends a frame nesting 100 lists before its first session reply.
        START_TV(QStringLiteral("nested"));
        // Must exist before connect, because the bad frame arrives while the session is being set
        // up.
        test::LogCapture log;
        auto tv = client(std::nullopt, typing(QStringLiteral("1234")));
        test::waitTask(tv->connect());
        QVERIFY(tv->isConnected());
        // 100 nested lists exceed the limit of 64, so decoding stops with a log line. Only that
        // frame is lost, and connect still succeeds.
        QVERIFY(log.contains(QStringLiteral("Companion decode failed: OPACK nesting deeper than 64 levels")));
        // A key that still gets through shows that the encrypted session survived the dropped
        // frame.
        test::waitTask(tv->sendKey(RemoteKey::home));
        QTRY_COMPARE(hid().size(), 2);
        test::waitTask(tv->dispose());
    }

    void replies_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("hidRequests");
        // A failed press sends no release.
        QTest::newRow("error text") << QStringLiteral("error-reply") << QStringLiteral("Companion error: not allowed") << 1;
        // The reply must be matched to its request although its id is a text and not a number.
        // Unmatched, the press would time out and no release would follow.
        QTest::newRow("transaction id as text") << QStringLiteral("text-xid") << QString() << 2;
    }
    void replies()
    {
        QFETCH(QString, mode);
        QFETCH(QString, error);
        QFETCH(int, hidRequests);
        START_TV(mode);
        auto tv = client(std::nullopt, typing(QStringLiteral("1234")));
        test::waitTask(tv->connect());
        QCOMPARE(failureOf(tv->sendKey(RemoteKey::playPause)), error);
        QTRY_COMPARE(hid().size(), hidRequests);
        // Play/pause is code 14, and the press is logged even when the TV answers it with an
        // error.
        QCOMPARE(hid()[0].value(QStringLiteral("code")).toInt(), 14);
        test::waitTask(tv->dispose());
    }

    void tvGoesAway()
    {
        START_TV(QStringLiteral("normal"));
        auto tv = client(std::nullopt, typing(QStringLiteral("1234")));
        test::waitTask(tv->connect());
        // Made after connect, so it records only what follows the ready phase.
        QSignalSpy phases(tv.get(), &CompanionClient::phaseChanged);
        // Destroying the fake ends the connection from the TV's side, without any call on the
        // client.
        m_tv.reset();
        QTRY_COMPARE(tv->phase(), CompanionClientPhase::disconnected);
        // While the spy is still empty the index is -1, for which QList::value returns a default
        // value where at() would assert, so the check can poll until the signal arrives.
        QTRY_COMPARE(phasesOf(phases).value(phases.size() - 1), CompanionClientPhase::disconnected);
        QCOMPARE(failureOf(tv->sendKey(RemoteKey::select)), QStringLiteral("Bad state: Apple TV remote is not connected"));
        test::waitTask(tv->dispose());
        // Disposal is final: connect is refused with an error of its own, different from the one
        // for a lost connection.
        QCOMPARE(failureOf(tv->connect()), QStringLiteral("Bad state: CompanionClient disposed"));
    }
};

QTEST_GUILESS_MAIN(TestAppleTvSessionPeer)
#include "tst_appletv_session_peer.moc"
