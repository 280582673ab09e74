// The Samsung client and controller against a scripted Samsung TV on TLS:
// approval and token, the key frames, power tracked from the last power key,
// a refused app clearing the pairing, re-pair, the hub's controller, and no
// token in any log line or error text.
#include "core/data/device_data.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/samsung/device.h"
#include "core/remotes/samsung/samsung_key_map.h"
#include "core/remotes/samsung/samsung_remote_controller.h"
#include "core/remotes/samsung/samsung_tizen_client.h"
#include "core/remotes/hub/hub_records.h"
#include "peers/samsung/fake_samsung_tv.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::samsung;
using namespace kelzo::test;
using State = RemoteConnectionState;

namespace {

// Runs the task to its end and gives the text of the exception it ended with, or an empty string
// when it ended well. A test can so compare a failure, or the lack of one, as plain text.
QString failureOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &e) {
        return remoteErrorTextForm(e);
    }
    return QString();
}

// Builds the JSON text that a stored record carries in its data field. Values keep their JSON
// type, and a key given twice keeps the later value.
QString dataOf(std::initializer_list<std::pair<const char *, Json>> entries)
{
    Json data = Json::object();
    for (const auto &[key, value] : entries)
        data[key] = value;
    return toJsonText(data);
}

} // namespace

// Each test gets its own fake TV, sandbox and log capture from init(). Most tests store a record
// with stored(), drive a controller on the shared copy, and then compare up to three views: what
// the fake TV received, what the shared record holds, and what reloaded() finds in the store. The
// last two differ when a value was learned but not saved.
class TestSamsungRemote : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeSamsungTv> tv;
    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<LogCapture> logs;

    // Usable only between init() and cleanup(), which create and release the sandbox behind it.
    DeviceData &devices() { return sandbox->context().devices(); }

    // A stored Samsung record at the fake's address; gives the shared record the controller works on.
    std::shared_ptr<DeviceItem> stored(const QString &data = QString())
    {
        // "-11" is the family id that deviceObjectAndHubBuildTheSameClient() looks up as well. The
        // record is read back after storing, so the copy handed out carries the id by which
        // reloaded() finds it later.
        const qint64 id = storeRecord(sandbox->context(), hubRecord(QStringLiteral("-11"), QStringLiteral("Lounge TV"),
                                                                    tv->address(), data));
        return std::make_shared<DeviceItem>(storedRecord(sandbox->context(), id));
    }
    // Only the id is taken from the given record; everything else comes from the store, so unsaved
    // changes in the shared copy don't show here.
    DeviceItem reloaded(const DeviceItem &record) { return storedRecord(sandbox->context(), record.id.get()); }

private Q_SLOTS:
    void init()
    {
        // The capture starts before the TV and the sandbox, so that lines logged while they are
        // set up are searched too.
        logs = std::make_unique<LogCapture>();
        tv = std::make_unique<FakeSamsungTv>();
        // QSKIP returns from init(), so without a running fake TV no sandbox is made and the test
        // body does not run.
        if (!tv->start())
            QSKIP(qPrintable(tv->error()));
        sandbox = std::make_unique<Sandbox>();
        waitTask(devices().initDatabase());
    }
    void cleanup()
    {
        // Both are released before the log is searched, so lines written while they shut down
        // count as well.
        tv.reset();
        sandbox.reset();
        // Whatever happened, the token never reached a log line.
        QVERIFY(!logs->contains(QStringLiteral("71463592")));
        // Catches a logged request query whatever the token is, for instance "old-token" in the
        // re-pair test, which the search for the digits above would miss.
        QVERIFY(!logs->contains(QStringLiteral("token=")));
        logs.reset();
    }

    void firstConnectionWaitsForApprovalAndKeepsTheToken()
    {
        // The delay holds the admission back, so that the wait for the user's approval shows up as
        // a state of its own.
        tv->approvalDelay_ms = 150;
        const auto record = stored();
        SamsungRemoteController controller(record, &devices());
        // The spy has to be attached before ensureReady(), or the first state changes would be
        // missed and the count below would be too low.
        QSignalSpy states(&controller, &RemoteController::connectionStateChanged);
        waitTask(controller.ensureReady());
        QCOMPARE(controller.connectionState(), State::ready);
        // A first pairing makes exactly three changes. Index 1 is the wait for approval, and the
        // state compared above shows that the last one led to ready.
        QCOMPARE(states.size(), 3);
        QCOMPARE(states.at(1).first().value<State>(), State::awaitingTvApproval);

        // Only the Base64 application name, percent-encoded, on the remote channel.
        QCOMPARE(tv->paths(), QStringList{SamsungTizenClient::kChannelPath});
        // The whole query is compared, so this also shows that a first connection sends no token
        // item. FullyEncoded keeps the escapes visible: the two padding signs appear as %3D%3D.
        QCOMPARE(tv->queries().first().toString(QUrl::FullyEncoded), QStringLiteral("name=S2Vsem8gQ29udHJvbA%3D%3D"));
        QCOMPARE(RemotePairStore::readPairToken(*record), QStringLiteral("71463592"));
        QCOMPARE(RemotePairStore::readTlsCertFp(*record), tv->fingerprint());
        // The shared record is checked at once, but the store is polled, because the save may
        // finish after ensureReady() has returned.
        QTRY_COMPARE(RemotePairStore::readPairToken(reloaded(*record)), QStringLiteral("71463592"));
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(reloaded(*record)), tv->fingerprint());

        // The next connection presents the token and is admitted without asking.
        waitTask(controller.dispose());
        // The second controller works on a fresh copy from the store, so the token it presents can
        // only come from what was saved, not from the first controller's memory.
        SamsungRemoteController again(std::make_shared<DeviceItem>(reloaded(*record)), &devices());
        QSignalSpy againStates(&again, &RemoteController::connectionStateChanged);
        waitTask(again.ensureReady());
        QCOMPARE(again.connectionState(), State::ready);
        for (const QList<QVariant> &change : againStates)
            QVERIFY(change.first().value<State>() != State::awaitingTvApproval);
        QCOMPARE(tv->queries().last().queryItemValue(QStringLiteral("token")), QStringLiteral("71463592"));
        waitTask(again.dispose());
    }

    void keysGoOutAsRemoteControlFrames()
    {
        const auto record = stored(dataOf({{"pairToken", "71463592"}}));
        SamsungRemoteController controller(record, &devices());
        // There is no ensureReady() before the loop: the first send() opens the channel itself and
        // the following keys use it.
        for (RemoteKey key : {RemoteKey::up, RemoteKey::select, RemoteKey::volUp, RemoteKey::instantReplay})
            waitTask(controller.send(key));
        // The TV may read the frames after send() has returned, hence the polling. The list also
        // fixes the order of the keys.
        QTRY_COMPARE(tv->keyCodes(), (QStringList{"KEY_UP", "KEY_ENTER", "KEY_VOLUP", "KEY_ST_REPLAY"}));
        // The frame is compared byte for byte, so the order of the members counts, and so does
        // "false" being a text and not a JSON boolean.
        QCOMPARE(tv->frames().first(), QByteArray(R"({"method":"ms.remote.control","params":{"Cmd":"Click",)"
                                                  R"("DataOfCmd":"KEY_UP","Option":"false","TypeOfRemote":"SendRemoteKey"}})"));
        // Every logical key has a code.
        for (RemoteKey key : allRemoteKeys())
            QVERIFY(!SamsungKeyMap::keyCode(key).isEmpty());

        // The TV closing the channel: the next key reconnects.
        tv->dropConnections();
        // Waits until the controller has noticed the closed channel. Without this, the next key
        // could still be written to the old connection and the reconnect would not be tested.
        QTRY_COMPARE(controller.connectionState(), State::failed);
        waitTask(controller.send(RemoteKey::home));
        QTRY_COMPARE(tv->keyCodes().last(), QStringLiteral("KEY_HOME"));
        waitTask(controller.dispose());
    }

    void powerFollowsTheLastPowerKey_data()
    {
        // "sent" says whether KEY_POWER reaches the TV, "status" is the text left in the
        // controller, and "after" is the power state expected in the store.
        QTest::addColumn<QString>("storedPower");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("after");
        const int on = int(RemoteKey::powerOn);
        const int off = int(RemoteKey::powerOff);
        // Nothing stored: the toggle goes out either way, so a TV that answers can be switched off.
        QTest::newRow("unknown, off") << QString() << off << true << QString() << "off";
        QTest::newRow("unknown, on") << QString() << on << true << QString() << "on";
        // Both power keys go out as the same KEY_POWER, which toggles. With "on" stored, sending
        // it for powerOn would switch the TV off, so the key is skipped and the status says why.
        QTest::newRow("on, on") << "on" << on << false << "Samsung already on" << "on";
        QTest::newRow("off, off") << "off" << off << false << "Samsung already off" << "off";
        QTest::newRow("on, off") << "on" << off << true << QString() << "off";
    }
    void powerFollowsTheLastPowerKey()
    {
        QFETCH(QString, storedPower);
        QFETCH(int, key);
        QFETCH(bool, sent);
        QFETCH(QString, status);
        QFETCH(QString, after);
        Json data = Json::object();
        data["pairToken"] = "71463592";
        // With nothing stored the entry is left out altogether, so the record has no power state
        // at all.
        if (!storedPower.isEmpty())
            data["samsungPower"] = storedPower;
        const auto record = stored(toJsonText(data));
        SamsungRemoteController controller(record, &devices());
        waitTask(controller.send(RemoteKey(key)));
        QCOMPARE(controller.lastSendSkipped(), !sent);
        QCOMPARE(controller.statusText(), status);
        QTRY_COMPARE(tv->keyCodes(), sent ? QStringList{"KEY_POWER"} : QStringList());
        // Read from the store: a sent key must have saved its new state by now, and a skipped one
        // must have left the old state in place.
        QCOMPARE(RemotePairStore::readSamsungPowerOn(reloaded(*record)).value_or(false), after == QLatin1String("on"));
        waitTask(controller.dispose());
    }

    void failedPowerKeyKeepsThePowerState()
    {
        tv->answer = FakeSamsungTv::Answer::silent;
        const auto record = stored(dataOf({{"pairToken", "71463592"}, {"samsungPower", "on"}}));
        // The client is made here and handed to the controller, so that the test can close the
        // very connection the key is waiting on.
        auto client = SamsungRemoteController::makeClient(record, &devices());
        SamsungRemoteController controller(record, &devices(), client);
        // Never admitted: the key waits for the channel, which the test then drops.
        QCoro::Task<> sending = controller.send(RemoteKey::powerOff);
        // The key must have got as far as an open connection before the disconnect, or there would
        // be nothing to drop.
        QTRY_COMPARE(tv->openConnections(), 1);
        waitTask(client->disconnect());
        // Dropped while opening or while waiting to be admitted.
        const QString failure = failureOf(std::move(sending));
        QVERIFY2(failure.startsWith(QStringLiteral("Bad state: ")), qPrintable(failure));
        // The state must stay "on" because the key never left. Had "off" been kept, the next
        // powerOff would be skipped as "already off" while the TV is still running.
        QCOMPARE(RemotePairStore::readSamsungPowerOn(*record), std::optional<bool>(true));
        QVERIFY(tv->keyCodes().isEmpty());
        waitTask(controller.dispose());
    }

    void refusedAppClearsThePairing()
    {
        tv->answer = FakeSamsungTv::Answer::unauthorized;
        const auto record = stored(dataOf({{"pairToken", "71463592"}, {"samsungPower", "on"}}));
        SamsungRemoteController controller(record, &devices());
        // A refusal does not make ensureReady() throw: it ends normally and leaves the failed
        // state and the status text. A send() afterwards does throw.
        waitTask(controller.ensureReady());
        QCOMPARE(controller.connectionState(), State::failed);
        QCOMPARE(controller.statusText(),
                 QStringLiteral("The TV denied or revoked access. Click Re-pair, then Allow / Accept on the Samsung TV."));
        const DeviceItem saved = reloaded(*record);
        QCOMPARE(RemotePairStore::readPairToken(saved), std::nullopt);
        // The power state goes together with the token, so the next power key takes the "unknown"
        // path and is sent.
        QCOMPARE(RemotePairStore::readSamsungPowerOn(saved), std::nullopt);
        // The client keeps a token of its own, which must be emptied too, or a reconnect would
        // present the refused one again.
        QCOMPARE(controller.client()->token(), QString());
        // A key now raises the refusal.
        QCOMPARE(failureOf(controller.send(RemoteKey::up)), QStringLiteral("Bad state: unauthorized"));
        waitTask(controller.dispose());
    }

    void errorsOfTheTvFailTheConnection_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("failure");
        // The TV's data goes into the text in a loose form: the object loses its quotes but keeps
        // its order, and the plain text "busy" appears without quotes.
        QTest::newRow("object") << QByteArray(R"({"message":"remote key rejected","code":7})")
                                << "Bad state: {message: remote key rejected, code: 7}";
        QTest::newRow("text") << QByteArray(R"("busy")") << "Bad state: busy";
    }
    void errorsOfTheTvFailTheConnection()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, failure);
        tv->answer = FakeSamsungTv::Answer::error;
        tv->errorData = data;
        // The client is used without a controller, starting with a token but no pinned
        // certificate, and with a callback that does nothing.
        SamsungTizenClient client(tv->address(), QStringLiteral("71463592"), std::nullopt, [](const QString &) {});
        // Unlike the controller's ensureReady(), connect() of the client throws the TV's error.
        QCOMPARE(failureOf(client.connect()), failure);
        QCOMPARE(client.phase(), SamsungClientPhase::failed);
        waitTask(client.dispose());
    }

    void rePairForgetsTheTokenAndAsksAgain()
    {
        const auto record = stored(dataOf({{"pairToken", "old-token"}, {"samsungPower", "off"}}));
        SamsungRemoteController controller(record, &devices());
        waitTask(controller.ensureReady());
        QCOMPARE(tv->queries().last().queryItemValue(QStringLiteral("token")), QStringLiteral("old-token"));
        // The fake's token changes before the re-pair, so "new-token" in the record proves that it
        // came from the second pairing.
        tv->token = QStringLiteral("new-token");
        waitTask(controller.rePair());
        QCOMPARE(controller.connectionState(), State::ready);
        // The item must be absent, not merely empty, so that the TV treats the app as new.
        QVERIFY(!tv->queries().last().hasQueryItem(QStringLiteral("token")));
        QCOMPARE(RemotePairStore::readPairToken(*record), QStringLiteral("new-token"));
        QCOMPARE(RemotePairStore::readSamsungPowerOn(*record), std::nullopt);
        // The certificate is met again as for the first time and pinned anew.
        QCOMPARE(RemotePairStore::readTlsCertFp(*record), tv->fingerprint());
        waitTask(controller.dispose());
    }

    void unreachableTvFailsWithoutTheTokenInTheText()
    {
        const auto record = stored(dataOf({{"pairToken", "71463592"}}));
        // The TV stops only after stored() has taken its address, so the record points to a port
        // where nothing listens any more.
        tv->stop();
        SamsungRemoteController controller(record, &devices());
        waitTask(controller.ensureReady());
        QCOMPARE(controller.connectionState(), State::failed);
        QVERIFY2(controller.statusText().startsWith(QStringLiteral("Cannot reach Samsung TV")),
                 qPrintable(controller.statusText()));
        // The same failure reaches the caller in two ways: ensureReady() leaves it in the status
        // text, while send() throws it. Neither text may carry the token.
        const QString failure = failureOf(controller.send(RemoteKey::up));
        QVERIFY2(failure.contains(QStringLiteral("connection refused")), qPrintable(failure));
        QVERIFY(!failure.contains(QStringLiteral("71463592")));
        waitTask(controller.dispose());
    }

    void deviceObjectAndHubBuildTheSameClient()
    {
        const auto record = stored();
        // The login sends nothing.
        const FamilyDescriptor *family = familyOf(QStringLiteral("-11"));
        QVERIFY(family && family->factory);
        // Gives null if the factory built the object of some other family.
        const auto device = std::dynamic_pointer_cast<Device>(family->factory(sandbox->context()));
        QVERIFY(device);
        QCOMPARE(waitTask(device->login(*record)), ConnResult::success);
        QVERIFY(device->client());
        // A successful login only builds the client. It stays disconnected, and the TV has seen no
        // request.
        QCOMPARE(device->client()->phase(), SamsungClientPhase::disconnected);
        QVERIFY(tv->queries().isEmpty());

        // The hub pool's controller saves what it learns through the store.
        std::unique_ptr<RemoteController> pooled = hub::createRemoteController(*record, &devices());
        QVERIFY(qobject_cast<SamsungRemoteController *>(pooled.get()));
        // One send() on a record without token or power state does it all: it connects, pairs and
        // sends the toggle. The token and the state "on" must then both be in the store.
        waitTask(pooled->send(RemoteKey::powerOn));
        QTRY_COMPARE(RemotePairStore::readPairToken(reloaded(*record)), QStringLiteral("71463592"));
        QCOMPARE(RemotePairStore::readSamsungPowerOn(reloaded(*record)), std::optional<bool>(true));
        waitTask(pooled->dispose());
    }
};

QTEST_GUILESS_MAIN(TestSamsungRemote)
#include "tst_samsung_remote_peer.moc"
