// The remote controller contract: key names, key support by kind, and the
// shared life cycle (one connection attempt at a time, nothing after disposal).
#include "core/remotes/remote_controller_lifecycle.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_key_support.h"
#include "core/common/signal_latch.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;

namespace {

// A controller whose connection routine waits for the test to let it finish.
class GatedController : public RemoteControllerLifecycle
{
public:
    // Counts entries into connectOnce(), which lets a test tell a caller that joined a running
    // attempt from one that started its own.
    int attempts = 0;
    // Read after the gate has opened, so it can still be set while an attempt waits. It is not
    // reset, so later attempts fail as well.
    bool failNext = false;
    // Borrowed from the test, which keeps the latch alive during the attempt. Null means that
    // connecting does not wait.
    SignalLatch *gate = nullptr;

    // Errors end here: a caller learns of a failure from the state and the status text, not from
    // an exception.
    QCoro::Task<> ensureReady() override
    {
        try {
            // The lambda is no coroutine itself. It hands back the task of connectOnce(), so its
            // capture is not needed once the call has returned.
            const auto connect = [this]() -> QCoro::Task<> { return connectOnce(); };
            co_await runExclusiveConnect(connect);
        } catch (const RemoteError &e) {
            setConnectionState(RemoteConnectionState::failed);
            setStatusText(e.message());
        }
    }
    QCoro::Task<> send(RemoteKey) override { co_return; }
    QCoro::Task<> rePair() override
    {
        // Without this wait, ensureReady() would join the running attempt and no fresh one would
        // be made.
        co_await waitForConnectIdle();
        co_await ensureReady();
    }
    QCoro::Task<> dispose() override
    {
        // The release routine fails on purpose, to show that markDisposed() keeps the error from
        // whoever awaits dispose().
        co_await markDisposed([]() -> QCoro::Task<> {
            throw RemoteError(RemoteErrorKind::state, QStringLiteral("release failed"));
            // Not reached, but its presence makes the lambda a coroutine, so the exception is
            // carried in the task instead of leaving the call directly.
            co_return;
        });
    }
    using RemoteControllerLifecycle::connectInFlight;

private:
    QCoro::Task<> connectOnce()
    {
        ++attempts;
        setConnectionState(RemoteConnectionState::connecting);
        // The controller may be destroyed while this coroutine is suspended, so the pointer is
        // checked before members are touched again.
        QPointer<GatedController> self(this);
        SignalLatch *latch = gate;
        // A latch that is already released is skipped, since waiting for a signal that was emitted
        // earlier would not end.
        if (latch && !latch->isReleased())
            co_await qCoro(latch, &SignalLatch::released);
        if (!self)
            co_return;
        // Travels through runExclusiveConnect() to the catch in ensureReady().
        if (failNext)
            throw RemoteError(RemoteErrorKind::socket, QStringLiteral("connection refused"));
        setConnectionState(RemoteConnectionState::ready);
    }
};

} // namespace

class TestRemoteContract : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyNames_data()
    {
        // The key is held as an int so that one column can carry both a key and -1 for none.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key"); // -1: no key
        QTest::newRow("first") << "up" << int(RemoteKey::up);
        QTest::newRow("camel case") << "volUp" << int(RemoteKey::volUp);
        QTest::newRow("last") << "instantReplay" << int(RemoteKey::instantReplay);
        QTest::newRow("other case is no key") << "VolUp" << -1;
        QTest::newRow("lower case is no key") << "playpause" << -1;
        QTest::newRow("blank around is no key") << " up" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void keyNames()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        const auto parsed = parseRemoteKey(name);
        QCOMPARE(parsed ? int(*parsed) : -1, key);
        // A name that parses must also come back in the same spelling.
        if (parsed)
            QCOMPARE(remoteKeyName(*parsed), name);
    }

    void everyKeyRoundTrips()
    {
        // A fixed count: adding a key means changing this number and the counts in
        // keysByKind_data().
        QCOMPARE(allRemoteKeys().size(), 17);
        for (RemoteKey key : allRemoteKeys())
            QVERIFY(parseRemoteKey(remoteKeyName(key)) == std::optional<RemoteKey>(key));
    }

    void keysByKind_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("absent");
        const QStringList none;
        QTest::newRow("Roku") << "-10" << 17 << none;
        QTest::newRow("Samsung") << "-11" << 17 << none;
        QTest::newRow("LG") << "-12" << 17 << none;
        QTest::newRow("TCL") << "-14" << 17 << none;
        QTest::newRow("Google TV") << "-16" << 17 << none;
        // The absent keys account for the gap: 17 - 5 = 12 here, and 17 - 4 = 13 for Vizio below.
        QTest::newRow("Apple TV") << "-17" << 12 << QStringList{"rev", "fwd", "mute", "info", "instantReplay"};
        QTest::newRow("Vizio") << "-21" << 13 << QStringList{"playPause", "rev", "fwd", "instantReplay"};
        QTest::newRow("the hub itself") << "-13" << 0 << none;
        QTest::newRow("decoder") << "-18" << 0 << none;
        QTest::newRow("stream decoder") << "-20" << 0 << none;
        QTest::newRow("a matrix") << "612" << 0 << none;
    }
    void keysByKind()
    {
        QFETCH(QString, kvId);
        QFETCH(int, count);
        QFETCH(QStringList, absent);
        const QSet<RemoteKey> keys = RemoteKeySupport::keysForKvId(kvId);
        QCOMPARE(keys.size(), count);
        // The parsed name is dereferenced unchecked, so the absent lists may hold valid key names
        // only.
        for (const QString &name : absent)
            QVERIFY2(!keys.contains(*parseRemoteKey(name)), qPrintable(name));
    }

    void membersSupportingKeepsOrder()
    {
        QList<DeviceItem> members;
        // The order is deliberately unsorted. "-17" lacks mute and "-18" has no keys, so "-21" and
        // "-10" remain, in the order given.
        for (const char *kind : {"-21", "-17", "-18", "-10"}) {
            DeviceItem record;
            record.kvId = QString::fromLatin1(kind);
            members << record;
        }
        QStringList kinds;
        for (const DeviceItem &record : RemoteKeySupport::membersSupporting(members, RemoteKey::mute))
            kinds << record.kvId.get();
        QCOMPARE(kinds, (QStringList{"-21", "-10"}));
    }

    void overlappingCallersShareOneAttempt()
    {
        GatedController controller;
        SignalLatch gate;
        controller.gate = &gate;
        QSignalSpy states(&controller, &RemoteController::connectionStateChanged);
        // A QCoro task starts running when it is called, so the first call is already waiting at
        // the gate when the second arrives and joins it.
        auto first = controller.ensureReady();
        auto second = controller.ensureReady();
        QVERIFY(controller.connectInFlight());
        gate.release();
        test::waitTask(std::move(first));
        test::waitTask(std::move(second));
        QCOMPARE(controller.attempts, 1);
        QVERIFY(!controller.connectInFlight());
        QCOMPARE(controller.connectionState(), RemoteConnectionState::ready);
        // connecting, ready: each change once.
        QCOMPARE(states.size(), 2);

        // A later call starts a new attempt.
        test::waitTask(controller.ensureReady());
        // The gate is still released, so the second attempt went through without waiting.
        QCOMPARE(controller.attempts, 2);
    }

    void everyWaiterSeesTheFailure()
    {
        GatedController controller;
        SignalLatch gate;
        controller.gate = &gate;
        controller.failNext = true;
        auto first = controller.ensureReady();
        auto second = controller.ensureReady();
        gate.release();
        test::waitTask(std::move(first));
        test::waitTask(std::move(second));
        // Both callers waited on one attempt, and both tasks finish normally because ensureReady()
        // catches the error for each.
        QCOMPARE(controller.attempts, 1);
        QCOMPARE(controller.connectionState(), RemoteConnectionState::failed);
        // The thrown text was just "connection refused"; the type name in front comes from the
        // socket kind.
        QCOMPARE(controller.statusText(), QStringLiteral("SocketException: connection refused"));
    }

    void rePairWaitsForTheRunningAttempt()
    {
        GatedController controller;
        SignalLatch gate;
        controller.gate = &gate;
        auto running = controller.ensureReady();
        auto again = controller.rePair();
        // rePair() is held in waitForConnectIdle(), so its own attempt has not begun. After the
        // release the count goes from 1 to 2.
        QCOMPARE(controller.attempts, 1);
        gate.release();
        test::waitTask(std::move(running));
        test::waitTask(std::move(again));
        QCOMPARE(controller.attempts, 2);
    }

    void nothingAfterDisposal()
    {
        GatedController controller;
        // The spies are in place before dispose(), so a signal sent by the disposal itself would
        // be counted too.
        QSignalSpy states(&controller, &RemoteController::connectionStateChanged);
        QSignalSpy texts(&controller, &RemoteController::statusTextChanged);
        // The release routine's failure is not the owner's problem.
        test::waitTask(controller.dispose());
        QVERIFY(controller.isDisposed());
        test::waitTask(controller.ensureReady());
        // After disposal the connection routine is not even entered, and the state stays at its
        // initial idle.
        QCOMPARE(controller.attempts, 0);
        QCOMPARE(controller.connectionState(), RemoteConnectionState::idle);
        QCOMPARE(states.size(), 0);
        QCOMPARE(texts.size(), 0);
    }

    void disposalDuringAnAttemptSilencesIt()
    {
        GatedController controller;
        SignalLatch gate;
        controller.gate = &gate;
        auto running = controller.ensureReady();
        // Created after the attempt began, so the change to connecting is not counted and the
        // expected number is 0.
        QSignalSpy states(&controller, &RemoteController::connectionStateChanged);
        test::waitTask(controller.dispose());
        // connectOnce() resumes here and sets the state to ready, since the controller object
        // still exists. The disposed controller must drop that change, which is why the state
        // below is still connecting.
        gate.release();
        test::waitTask(std::move(running));
        QCOMPARE(states.size(), 0);
        QCOMPARE(controller.connectionState(), RemoteConnectionState::connecting);
    }
};

QTEST_GUILESS_MAIN(TestRemoteContract)
#include "tst_remote_contract.moc"
