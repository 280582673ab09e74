// The LG controller against a scripted LG TV: pairing and the key and pin it
// keeps in the stored record, a refused key cleared, power by the TV's own
// state and Wake-on-LAN, the pointer status, re-pairing, the extras, and the
// device object's client.
#include "core/data/device_data.h"
#include "peers/tcp_peer.h"
#include "core/remotes/lg/device.h"
#include "core/remotes/lg/lg_remote_controller.h"
#include "core/remotes/lg/lg_web_os_client.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"
#include "peers/lg/fake_lg_tv.h"
#include "support/sandbox.h"
#include "support/task_failures.h"
#include "peers/peer_shapes.h"
#include "support/wait_task.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::lg;
using State = RemoteConnectionState;
using kelzo::test::failureOf;
using kelzo::test::waitTask;

namespace {

// A loopback port with nothing behind it.
quint16 closedPort()
{
    return kelzo::test::TcpPeer::closedPort();
}

// Records wake requests instead of sending them. The waker it hands out keeps a pointer to this
// object, so the object has to stay alive and in place for as long as a send may call it.
struct Wakes
{
    QStringList calls;
    LgRemoteController::Waker waker()
    {
        // The strings are taken by value, so the coroutine frame holds its own copies. The result
        // is true for each call, as if the wake had gone out.
        return [this](QString mac, QString address) -> QCoro::Task<bool> {
            calls << mac + QLatin1Char('@') + address;
            co_return true;
        };
    }
};

} // namespace

// A fake that cannot start skips the test with its reason: a skip from a
// helper would only leave the helper, and the test would go on without it.
#define START_TV(...)                                                                                              \
    do {                                                                                                           \
        const QString problem = startTv(__VA_ARGS__);                                                              \
        if (!problem.isEmpty())                                                                                    \
            QSKIP(qPrintable(problem));                                                                            \
    } while (false)

// Tests follow one path: storedRecord() writes a row, controllerFor() builds a controller over it,
// and reloaded() reads back what the controller saved. Each test function and each data row has
// its own sandbox, so no key or pin carries over.
class TestLgRemoteController : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> sandbox;
    // Null until a test uses START_TV. Tests of an unreachable TV never start one and must not
    // touch this pointer.
    std::unique_ptr<test::FakeLgTv> tv;

    // The store belongs to the sandbox, so the reference is good only between init() and
    // cleanup(). Controllers get its address too and are locals of the tests, which end before
    // cleanup() runs.
    DeviceData &store() { return sandbox->context().devices(); }

    // Hands back the fake's own reason for not starting, or an empty string once it runs. An
    // earlier fake is destroyed when the new one is assigned.
    [[nodiscard]] QString startTv(const test::FakeLgTv::Config &config)
    {
        tv = std::make_unique<test::FakeLgTv>();
        const QString problem = tv->start(config);
        return problem;
    }
    // An LG record in the store, with `data` as its pairing entries.
    DeviceItem storedRecord(const QString &data = QString())
    {
        // Builds the item from a map of columns, as a row would be read. Only `data` differs
        // between tests; it is JSON text, and the default null string stands for a TV that was
        // never paired.
        Json map = Json::object();
        map["id"] = -1;
        map["tag"] = QStringLiteral("Living room");
        // The address the client dials, and also the one a wake has to name:
        // powerOnAnUnreachableTv() expects it after the @.
        map["ipaddr"] = QStringLiteral("127.0.0.1");
        map["kvid"] = QStringLiteral("-12");
        map["kvidalt"] = QString();
        map["displayName"] = QStringLiteral("Living room");
        map["modelid"] = 0;
        map["data"] = data;
        DeviceItem record = DeviceItem::staticToItem(map);
        // QVERIFY leaves its function with a plain return, which does not compile in a function
        // that returns a value. The lambda gives it a void function; on failure the test is marked
        // failed, but the record is still returned.
        [&] { QVERIFY(waitTask(store().insertDevice(record))); }();
        return record;
    }
    // Looks the row up by id in the store's current list and returns a copy. Since the copy does
    // not follow later saves, the tests call this again inside QTRY_COMPARE, which evaluates it on
    // each try.
    DeviceItem reloaded(const DeviceItem &record)
    {
        for (const DeviceItem &item : store().allDevices)
            if (item.id.get() == record.id.get())
                return item;
        // An id that is not in the list gives a default item, so a comparison of a key or pin
        // fails instead of the test crashing.
        return {};
    }
    // Builds the controller the way the record asks for, except for the port, which has to lead to
    // the fake or to a dead end. Port and waits are set before the controller exists, and so
    // before it can connect.
    std::unique_ptr<LgRemoteController> controllerFor(const DeviceItem &record, quint16 port)
    {
        auto client = LgRemoteController::makeClient(record);
        client->setPort(port);
        // Cuts the wait that belongs to openGuide() to 10 ms, so the extras test does not sit
        // through the normal one.
        client->timeouts().guideWait_ms = 10;
        return std::make_unique<LgRemoteController>(record, client, &store());
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. The database has
    // to be set up here because storedRecord() inserts into it.
    void init()
    {
        sandbox = std::make_unique<test::Sandbox>();
        waitTask(store().initDatabase());
    }
    // Runs after failed and skipped tests as well. Resetting a null pointer does nothing, so tests
    // without a TV need no special case.
    void cleanup()
    {
        tv.reset();
        sandbox.reset();
    }

    void pairsAndStoresTheKeyAndPin()
    {
        // With the default settings the TV holds no key, shows a prompt, accepts it without help
        // and issues "issued-key-1".
        START_TV({});
        const DeviceItem record = storedRecord();
        auto controller = controllerFor(record, tv->port());
        // Both spies are attached before ensureReady(), because the connecting state and its text
        // are published while that call runs.
        QSignalSpy states(controller.get(), &RemoteController::connectionStateChanged);
        QSignalSpy texts(controller.get(), &RemoteController::statusTextChanged);
        waitTask(controller->ensureReady());
        QTRY_COMPARE(controller->connectionState(), State::ready);
        QList<State> seen;
        for (const QList<QVariant> &arguments : states)
            seen << arguments.first().value<State>();
        // The list is compared unfiltered, so a state published twice would fail the test just as
        // a missing one would.
        QCOMPARE(seen, (QList<State>{State::connecting, State::awaitingTvApproval, State::ready}));
        QCOMPARE(texts.at(0).first().toString(), LgRemoteController::connectingText());
        QCOMPARE(texts.at(1).first().toString(), LgRemoteController::approvalText());
        // Reaching ready empties the text, so the approval message does not stay on screen after
        // the user has accepted.
        QCOMPARE(controller->statusText(), QString());

        // Both the issued key and the first-seen certificate reach the stored record.
        QTRY_COMPARE(RemotePairStore::readClientKey(reloaded(record)), std::optional<QString>("issued-key-1"));
        // The pin must equal the fingerprint of the certificate the fake really uses. QTRY allows
        // for a save that finishes after the ready state is published.
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(reloaded(record)), std::optional<QString>(tv->fingerprint()));

        // A second controller over the stored record connects without a prompt.
        waitTask(controller->dispose());
        // Built from the reloaded row, not from `record`: that copy was made before pairing and
        // holds no key, so it would bring up a second prompt.
        auto again = controllerFor(reloaded(record), tv->port());
        waitTask(again->ensureReady());
        QTRY_COMPARE(again->connectionState(), State::ready);
        // Counts prompts over both connections: one from the first pairing, none from the second.
        // The last registration shows why, as it carried the stored key.
        QCOMPARE(tv->events("prompt").size(), 1);
        QCOMPARE(tv->registrations().last().value("payload").toObject().value("client-key").toString(),
                 QStringLiteral("issued-key-1"));
    }

    // The rule under test: only an answer from the TV that refuses the key clears it. A connection
    // that never gets that far says nothing about the key, so it is kept.
    void failedConnections_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("keyKept");
        QTest::addColumn<QString>("status");
        QTest::newRow("key refused: pairing cleared")
            << "answers" << false << "The TV denied or revoked access. Click Re-pair, then Allow / Accept on the LG TV.";
        QTest::newRow("refused: key kept")
            << "refuses" << true
            << QString::fromUtf8("Cannot reach LG TV at this IP: it refused the connection. Check Wi‑Fi / subnet and that "
                                 "the TV is on.");
        // A set that is off is not told to watch for a prompt it cannot show.
        QTest::newRow("nothing answers: key kept, no word of approval")
            << "silent" << true
            << QString::fromUtf8("Cannot reach LG TV at this IP: nothing answers there. Check Wi‑Fi / subnet and that "
                                 "the TV is on.");
    }
    void failedConnections()
    {
        QFETCH(QString, set);
        QFETCH(bool, keyKept);
        QFETCH(QString, status);
        test::FakeLgTv::Config config;
        // The TV accepts only this key while the record offers "a-stale-key", so the "answers" row
        // reaches registration and is turned down there.
        config.clientKey = QStringLiteral("the-right-key");
        START_TV(config);
        // A peer for the "silent" row. It is set up in each row, like the TV, and the choice of
        // port below decides which of them the controller meets.
        test::PeerShape off(test::PeerShape::silent);
        QVERIFY2(off.problem().isEmpty(), qPrintable(off.problem()));
        const DeviceItem record = storedRecord(QStringLiteral("{\"clientKey\":\"a-stale-key\",\"macAddress\":\"aa:bb:cc:dd:ee:ff\"}"));
        // Each row differs only in where the port leads: the fake TV, a port where nothing
        // listens, or the silent peer.
        auto controller = controllerFor(record, set == QLatin1String("answers")   ? tv->port()
                                                : set == QLatin1String("refuses") ? closedPort()
                                                                                  : off.port());
        // Nothing comes back from the silent peer, so only the handshake time-out ends the
        // attempt. At 1500 ms the row stays short.
        if (set == QLatin1String("silent"))
            controller->client()->timeouts().handshake_ms = 1500;
        // ensureReady() does not throw when the connection fails. The outcome is read from the
        // state and the status text, which is why no failureOf() is needed here.
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::failed);
        QCOMPARE(controller->statusText(), status);
        // Checked twice, in the controller's own record and in the store: clearing only one of
        // them would bring the stale key back or lose it at the next start.
        QCOMPARE(RemotePairStore::readClientKey(controller->record()).has_value(), keyKept);
        QCOMPARE(RemotePairStore::readClientKey(reloaded(record)).has_value(), keyKept);
        // The learned facts stay either way.
        QCOMPARE(RemotePairStore::readMacAddress(reloaded(record)), std::optional<QString>("aa:bb:cc:dd:ee:ff"));
        // The queued failed phase does not replace the explanation.
        test::deliverPending();
        QCOMPARE(controller->statusText(), status);
    }

    // A key is skipped only when the TV reports that it is already in the wanted state. An unknown
    // or unreadable state sends the request, so a power key is not lost to a doubt. An invalid
    // QVariant means the reply carries no state.
    void powerFollowsTheTvsOwnState_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("tvState");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QString>("sent");
        QTest::newRow("on while on") << "powerOn" << QVariant("Active") << true << QString();
        QTest::newRow("on while off") << "powerOn" << QVariant("Suspend") << false << "ssap://system/turnOn";
        QTest::newRow("on, state unknown") << "powerOn" << QVariant() << false << "ssap://system/turnOn";
        QTest::newRow("off while on") << "powerOff" << QVariant("Active") << false << "ssap://system/turnOff";
        QTest::newRow("off while off") << "powerOff" << QVariant("Screen Off") << true << QString();
        QTest::newRow("off, state unknown") << "powerOff" << QVariant() << false << "ssap://system/turnOff";
        QTest::newRow("off, state unreadable") << "powerOff" << QVariant("error") << false << "ssap://system/turnOff";
    }
    void powerFollowsTheTvsOwnState()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, tvState);
        QFETCH(bool, skipped);
        QFETCH(QString, sent);
        test::FakeLgTv::Config config;
        config.clientKey = QStringLiteral("k");
        // "error" is a marker in the data, not a power state: it makes the TV answer the
        // power-state request with an error frame.
        if (tvState == QVariant("error"))
            config.errorUris << QStringLiteral("ssap://com.webos.service.tvpower/power/getPowerState");
        config.powerState = tvState.isValid() ? std::optional<QString>(tvState.toString()) : std::nullopt;
        START_TV(config);
        auto controller = controllerFor(storedRecord(QStringLiteral("{\"clientKey\":\"k\"}")), tv->port());
        Wakes wakes;
        controller->setWaker(wakes.waker());
        // No ensureReady() comes first: send() has to connect by itself. The parsed key is
        // dereferenced unchecked, so the names in the rows must be ones parseRemoteKey() knows.
        waitTask(controller->send(*parseRemoteKey(key)));
        QCOMPARE(controller->lastSendSkipped(), skipped);
        // The prefix stops at "turnO" to catch both turnOn and turnOff. A request for the wrong
        // direction therefore shows up in the comparison too.
        QStringList power;
        for (const QString &uri : tv->requestUris())
            if (uri.startsWith(QLatin1String("ssap://system/turnO")))
                power << uri;
        QCOMPARE(power, sent.isEmpty() ? QStringList() : QStringList{sent});
        if (skipped)
            QCOMPARE(controller->statusText(), key == QLatin1String("powerOn") ? QStringLiteral("LG already on")
                                                                                : QStringLiteral("LG already off"));
        // The state is asked for in each row, including those where the answer is missing or an
        // error. The decision to send comes after the question, not instead of it.
        QCOMPARE(tv->requestUris().contains("ssap://com.webos.service.tvpower/power/getPowerState"), true);
        // No MAC address is stored: nothing to wake.
        QVERIFY(wakes.calls.isEmpty());
    }

    // An empty `failure` means that the send is to succeed. With Wake-on-LAN switched off the
    // original connection error comes through; without a usable MAC address a hint about the
    // address takes its place.
    void powerOnAnUnreachableTv_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("wakes");
        const QString refused = QStringLiteral("SocketException: connection refused");
        QTest::newRow("woken by its MAC address")
            << "{\"macAddress\":\"aa:bb:cc:dd:ee:ff\"}" << QString() << QStringList{"aa:bb:cc:dd:ee:ff@127.0.0.1"};
        QTest::newRow("no MAC address to wake")
            << "{}" << QStringLiteral("Exception: ") + LgRemoteController::wakeNeedsMacText() << QStringList();
        // The text is present but is no MAC address, so it counts as none: the same message, and
        // the waker is not called.
        QTest::newRow("a MAC address that is none")
            << "{\"macAddress\":\"not-a-mac\"}" << QStringLiteral("Exception: ") + LgRemoteController::wakeNeedsMacText()
            << QStringList();
        QTest::newRow("Wake-on-LAN off")
            << "{\"macAddress\":\"aa:bb:cc:dd:ee:ff\",\"wolEnabled\":false}" << refused << QStringList();
    }
    void powerOnAnUnreachableTv()
    {
        QFETCH(QString, data);
        QFETCH(QString, failure);
        QFETCH(QStringList, wakes);
        // No TV is started here. The port has no listener, so each connection attempt is refused
        // at once.
        auto controller = controllerFor(storedRecord(data), closedPort());
        Wakes woken;
        controller->setWaker(woken.waker());
        const QString error = failureOf(controller->send(RemoteKey::powerOn));
        // Only the start of the text is compared, since a socket error may go on with details that
        // vary. The whole error is printed if the check fails.
        QVERIFY2(failure.isEmpty() ? error.isEmpty() : error.startsWith(failure), qPrintable(error));
        QCOMPARE(woken.calls, wakes);
        // Waking a TV is not the same as leaving the key out because the TV was on already, so the
        // flag stays false.
        QVERIFY(!controller->lastSendSkipped());
        // Other keys fail with the connection's own error.
        QVERIFY(failureOf(controller->send(RemoteKey::powerOff)).startsWith(QLatin1String("SocketException: ")));
    }

    // The pointer socket is a second channel for navigation keys. Losing it limits the remote but
    // leaves the connection ready, so it shows in the status text and not in the state.
    void pointerStatusWaitsForReadyAndClearsOnlyItsOwnText()
    {
        test::FakeLgTv::Config config;
        config.clientKey = QStringLiteral("k");
        // The TV names a pointer address on another host, which the client refuses to open.
        config.pointer = QStringLiteral("foreign");
        START_TV(config);
        auto controller = controllerFor(storedRecord(QStringLiteral("{\"clientKey\":\"k\"}")), tv->port());
        waitTask(controller->ensureReady());
        QTRY_COMPARE(controller->statusText(), LgRemoteController::pointerLimitedText());
        QCOMPARE(controller->connectionState(), State::ready);
        // Request keys still go; the TV now names its own address, and the next navigation key opens it.
        waitTask(controller->send(RemoteKey::volUp));
        // Changes the running fake without a reconnect. The next navigation key asks for the
        // address again and gets a usable one.
        tv->set(QStringLiteral("pointer"), QStringLiteral("same"));
        waitTask(controller->send(RemoteKey::down));
        // The key's success clears the text, because the text on show was the pointer message
        // itself.
        QCOMPARE(controller->statusText(), QString());
        QTRY_COMPARE(tv->pointerFrames(), QStringList{"type:button\nname:DOWN\n\n"});
        // A status of another kind is not touched by a pointer report.
        tv->set(QStringLiteral("powerState"), QStringLiteral("Active"));
        // The TV reports Active, so the key is skipped and leaves its own message. That message
        // has to survive although the pointer socket is open.
        waitTask(controller->send(RemoteKey::powerOn));
        QCOMPARE(controller->statusText(), QStringLiteral("LG already on"));
    }

    void rePairClearsKeyAndPinAndPromptsAgain()
    {
        // The TV was reset: its certificate changed and it forgot the key.
        test::FakeLgTv::Config config;
        // The prompt stays open until approve() is called, which gives the test time to look at
        // the state in between.
        config.approval = QStringLiteral("manual");
        config.newKey = QStringLiteral("new-key");
        START_TV(config);
        const QString oldPin = QString(40, QLatin1Char('0'));
        const DeviceItem record =
            storedRecord(QStringLiteral("{\"clientKey\":\"old-key\",\"tlsCertFp\":\"%1\"}").arg(oldPin));
        auto controller = controllerFor(record, tv->port());
        // The stored pin does not match the TV's certificate, so this attempt ends in the TLS
        // check.
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::failed);
        // No registration arrived, so the old key was never shown to a TV that could not prove who
        // it is.
        QCOMPARE(tv->registrations().size(), 0);

        // Kept as a running task and not waited for yet: it cannot finish before approve(), so
        // waiting here would stall the test.
        QCoro::Task<> pairing = controller->rePair();
        QVERIFY(tv->waitForEvents("prompt", 1));
        QTRY_COMPARE(controller->connectionState(), State::awaitingTvApproval);
        // The old key is gone from the store while the prompt is still open, before a new one
        // exists. An abandoned re-pairing therefore leaves no stale key.
        QCOMPARE(RemotePairStore::readClientKey(reloaded(record)), std::nullopt);
        QVERIFY(!tv->registrations().last().value("payload").toObject().contains("client-key"));
        tv->approve();
        // A QCoro task can be moved but not copied, so it is handed over to the wait.
        waitTask(std::move(pairing));
        QTRY_COMPARE(controller->connectionState(), State::ready);
        QTRY_COMPARE(RemotePairStore::readClientKey(reloaded(record)), std::optional<QString>("new-key"));
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(reloaded(record)), std::optional<QString>(tv->fingerprint()));

        // Once disposed, nothing more happens.
        waitTask(controller->dispose());
        // The count is taken after dispose(), so any registration from the two calls below would
        // raise it. Both calls have to end without an error and without clearing the key.
        const int registrations = tv->registrations().size();
        waitTask(controller->rePair());
        waitTask(controller->send(RemoteKey::volUp));
        QCOMPARE(tv->registrations().size(), registrations);
        QCOMPARE(RemotePairStore::readClientKey(reloaded(record)), std::optional<QString>("new-key"));
    }

    void extrasConnectFirstAndSendTheirRequests()
    {
        test::FakeLgTv::Config config;
        config.clientKey = QStringLiteral("k");
        START_TV(config);
        auto controller = controllerFor(storedRecord(QStringLiteral("{\"clientKey\":\"k\"}")), tv->port());
        // Sent on a fresh controller, so the launch itself has to bring the connection up. The
        // state checked below proves it.
        waitTask(controller->launchApp(QStringLiteral("prime")));
        QCOMPARE(controller->connectionState(), State::ready);
        waitTask(controller->launchApp(QStringLiteral("netflix")));
        waitTask(controller->showInputPicker());
        waitTask(controller->openGuide());
        QStringList launched;
        for (const QJsonObject &request : tv->events("request"))
            if (request.value("uri") == QLatin1String("ssap://system.launcher/launch"))
                launched << request.value("payload").toObject().value("id").toString();
        // "prime" is turned into the id "amazon" while "netflix" goes out as it is. The third
        // launch comes from openGuide(), which also presses GUIDE on the pointer socket.
        QCOMPARE(launched, (QStringList{"amazon", "netflix", "com.webos.app.lgchannels"}));
        QVERIFY(tv->requestUris().contains("ssap://com.webos.surfacemanager/showInputPicker"));
        QTRY_COMPARE(tv->pointerFrames(), QStringList{"type:button\nname:GUIDE\n\n"});
    }

    void deviceObjectLogsInWithoutTrafficAndItsClientPins()
    {
        START_TV({});
        const DeviceItem record = storedRecord();
        Device device(sandbox->context());
        QCOMPARE(waitTask(device.login(record)), ConnResult::success);
        QVERIFY(device.client());
        QTest::qWait(100);
        QCOMPARE(tv->events("connection").size(), 0);

        // The device built the client, so the port is redirected by hand here, before the
        // controller makes the first connection.
        device.client()->setPort(tv->port());
        // The controller shares the device's client instead of making one with makeClient(). The
        // checks below show that key and pin are saved on this route too.
        LgRemoteController controller(device.item, device.client(), &store());
        waitTask(controller.ensureReady());
        QTRY_COMPARE(controller.connectionState(), State::ready);
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(reloaded(record)), std::optional<QString>(tv->fingerprint()));
        QTRY_COMPARE(RemotePairStore::readClientKey(reloaded(record)), std::optional<QString>("issued-key-1"));
        // The controller disposes the device's client with itself.
        waitTask(controller.dispose());
        QVERIFY(device.client()->isDisposed());
    }
};

// Supplies a main() with a QCoreApplication, enough for the event loop and sockets without a
// display. The class with Q_OBJECT sits in a .cpp file, so its moc output is included after it.
QTEST_GUILESS_MAIN(TestLgRemoteController)
#include "tst_lg_remote_controller_peer.moc"
