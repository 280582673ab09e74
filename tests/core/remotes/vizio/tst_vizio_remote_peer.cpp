// The Vizio client and controller against a scripted Vizio TV on HTTPS at
// 7345 and 9000: PIN pairing on either port, the "AUTH" header, codeset keys,
// launches, power with Wake-on-LAN, the reply rules (a status outside 2xx
// fails), a refused token, re-pair, disposal during the PIN wait, the hub's
// controller, and no token in any log line.
#include "core/data/device_data.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/hub/hub_records.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/vizio/device.h"
#include "core/remotes/vizio/vizio_remote_controller.h"
#include "core/remotes/vizio/vizio_smartcast_client.h"
#include "peers/vizio/fake_vizio_tv.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::vizio;
using namespace kelzo::test;
using State = RemoteConnectionState;

namespace {

// Drives the controller through pairing, keys, power and disposal, then judges it by what the fake
// TV recorded, what the database holds and what was logged. The fixture is rebuilt for each test
// and each data row: a log capture, a TV and a sandbox with its own database. A test stores a
// record, builds a controller over it, arranges PIN answers where needed and runs the asynchronous
// calls to their end with `waitTask`. The TV must be running before a record is stored, because
// the record takes its address. Cleanup then searches the whole log for this token.
const QString kToken = QStringLiteral("Zm9yLXRoZS10djE");

// Turns the outcome of a task into one string, empty when it succeeded, so a data row can hold
// either a failure text or nothing. The task is moved in because it can be awaited by one owner
// only.
QString failureOf(QCoro::Task<> task)
{
    try {
        waitTask(std::move(task));
    } catch (const std::exception &e) {
        return remoteErrorTextForm(e);
    }
    return QString();
}

// An empty token leaves the `pairToken` key out altogether, so the record reads as unpaired:
// `tokenData(QString())` gives an empty object. Further fields come in through `more`.
QString tokenData(const QString &token, const Json &more = Json::object())
{
    Json data = more.is_object() ? more : Json::object();
    if (!token.isEmpty())
        data["pairToken"] = token;
    return toJsonText(data);
}

} // namespace

class TestVizioRemote : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeVizioTv> tv;
    // Owns the context and the database behind `devices()`, which may therefore be called only
    // between `init` and `cleanup`.
    std::unique_ptr<Sandbox> sandbox;
    std::unique_ptr<LogCapture> logs;
    // One "MAC address" entry per wake, written by the waker that `controllerFor` installs.
    QStringList woken;

    DeviceData &devices() { return sandbox->context().devices(); }
    // Writes the record and reads it back by its id, so the controller starts from what the
    // database really holds.
    std::shared_ptr<DeviceItem> stored(const QString &data = QString())
    {
        const qint64 id = storeRecord(sandbox->context(),
                                      hubRecord(QStringLiteral("-21"), QStringLiteral("Den TV"), tv->address(), data));
        return std::make_shared<DeviceItem>(storedRecord(sandbox->context(), id));
    }
    // Reads a fresh copy from the database. Comparing this instead of the controller's own record
    // proves that a change was saved and not just held in memory.
    DeviceItem reloaded(const DeviceItem &record) { return storedRecord(sandbox->context(), record.id.get()); }
    std::unique_ptr<VizioRemoteController> controllerFor(const std::shared_ptr<DeviceItem> &record)
    {
        auto controller = std::make_unique<VizioRemoteController>(record, &devices());
        // Wakes are noted here instead of going out as packets. The lambda keeps `this`, so the
        // controller must not outlive the fixture; each test holds it as a local.
        controller->setWaker([this](const QString &mac, const QString &address) { woken << mac + QStringLiteral(" ") + address; });
        return controller;
    }
    // Answers every PIN wait with the given texts, one per wait; counts the waits.
    static void answerPins(VizioRemoteController &controller, QStringList pins, int *waits = nullptr)
    {
        // The list is captured by value in a mutable lambda, so it shrinks from one wait to the
        // next. Once it is empty a wait gets no answer. `waits` is only a pointer, and the
        // caller's counter has to live as long as the connection.
        QObject::connect(&controller, &VizioRemoteController::pinWaitStarted, &controller,
                         [&controller, pins, waits]() mutable {
                             // Counted before the list is looked at, so a wait that gets no answer
                             // is counted as well.
                             if (waits)
                                 ++*waits;
                             if (pins.isEmpty())
                                 return;
                             const QString pin = pins.takeFirst();
                             if (pin == QLatin1String("cancel"))
                                 controller.client()->cancelPin();
                             else
                                 controller.submitPin(pin);
                         });
    }

private Q_SLOTS:
    void init()
    {
        // Created before the TV and the sandbox so that their start-up lines are captured too.
        logs = std::make_unique<LogCapture>();
        woken.clear();
        tv = std::make_unique<FakeVizioTv>();
        if (!tv->start())
            QSKIP(qPrintable(tv->error()));
        sandbox = std::make_unique<Sandbox>();
        // The tables have to exist before `stored` can write a record.
        waitTask(devices().initDatabase());
    }
    void cleanup()
    {
        // The TV and the sandbox go first and the log last, so anything logged while they shut
        // down is still searched for the token.
        tv.reset();
        sandbox.reset();
        QVERIFY(!logs->contains(kToken));
        logs.reset();
    }

    void pairsWithThePinThenSendsWithAuth()
    {
        const auto record = stored();
        auto controller = controllerFor(record);
        QSignalSpy pinRequests(controller.get(), &VizioRemoteController::pinRequestChanged);
        answerPins(*controller, {QStringLiteral("  4711 ")});
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::ready);
        // One change when the wait begins and one when it ends.
        QCOMPARE(pinRequests.size(), 2);
        // The first port succeeded, so nothing may have been sent to 9000, nor any further request
        // to test the new token.
        QCOMPARE(tv->log(), (QStringList{"PUT /pairing/start :7345", "PUT /pairing/pair :7345"}));
        const FakeVizioRequest &start = tv->requests().at(0);
        QCOMPARE(start.body, (Json{{"DEVICE_ID", "kelzo-control"}, {"DEVICE_NAME", "Kelzo Control"}}));
        QCOMPARE(start.auth, QByteArray());
        QCOMPARE(start.contentType, QByteArray("application/json"));
        // The PIN reaches the TV trimmed; the request token goes back as the number it is.
        QCOMPARE(tv->requests().at(1).body.dump(),
                 "{\"DEVICE_ID\":\"kelzo-control\",\"CHALLENGE_TYPE\":1,\"RESPONSE_VALUE\":\"4711\",\"PAIRING_REQ_TOKEN\":5551212}");
        QCOMPARE(RemotePairStore::readPairToken(reloaded(*record)), kToken);
        // Polled, unlike the token above, because the fingerprint may reach the database a little
        // after the controller reports ready.
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(reloaded(*record)), tv->fingerprint());

        // Drops the pairing requests, so the indexes and the count below refer to the keys alone.
        tv->clearRecords();
        for (RemoteKey key : {RemoteKey::up, RemoteKey::select, RemoteKey::volUp, RemoteKey::home})
            waitTask(controller->send(key));
        // Each entry is codeset and code: `up` is "3/8", the same pair that the request body below
        // carries as CODESET 3 and CODE 8.
        QCOMPARE(tv->keys(), (QStringList{"3/8", "3/2", "5/1", "4/15"}));
        QCOMPARE(tv->requests().first().auth, kToken.toUtf8());
        QCOMPARE(tv->requests().first().body.dump(), "{\"KEYLIST\":[{\"CODESET\":3,\"CODE\":8,\"ACTION\":\"KEYPRESS\"}]}");
        QCOMPARE(failureOf(controller->send(RemoteKey::playPause)),
                 QStringLiteral("Unsupported operation: No Vizio mapping for RemoteKey.playPause"));
        // Still the four keys from the loop: a key without a mapping fails before any request is
        // made.
        QCOMPARE(tv->requests().size(), 4);

        tv->clearRecords();
        waitTask(controller->launchApp(*vizioApp(QStringLiteral("youtube"))));
        waitTask(controller->openGuide());
        // Comparing the dumped text also fixes the field order and the types: APP_ID is text,
        // NAME_SPACE a number, and MESSAGE is present even when it is null.
        QCOMPARE(tv->requests().at(0).body.dump(), "{\"VALUE\":{\"NAME_SPACE\":5,\"APP_ID\":\"1\",\"MESSAGE\":null}}");
        QCOMPARE(tv->requests().at(1).body.dump(),
                 "{\"VALUE\":{\"NAME_SPACE\":2,\"APP_ID\":\"3014\",\"MESSAGE\":\"http://127.0.0.1:12345/scfs/sctv/main.html#/watchfreeplus\"}}");
        waitTask(controller->dispose());
        QCOMPARE(controller->pinRequest(), false);
    }

    void everyPinWaitIsAskedFor()
    {
        // The PIN on 7345 is cancelled; pairing moves on to 9000 and asks again.
        const auto record = stored();
        auto controller = controllerFor(record);
        int waits = 0;
        answerPins(*controller, {QStringLiteral("cancel"), QStringLiteral("4711")}, &waits);
        waitTask(controller->ensureReady());
        QCOMPARE(waits, 2);
        QCOMPARE(controller->connectionState(), State::ready);
        // Cancelling means no PIN is submitted on 7345, so there is a start but no pair request
        // for that port.
        QCOMPARE(tv->log(), (QStringList{"PUT /pairing/start :7345", "PUT /pairing/start :9000", "PUT /pairing/pair :9000"}));
        QCOMPARE(controller->client()->port(), quint16(9000));
        // The port that answered is tried first the next time.
        QCOMPARE(controller->client()->candidatePorts(), (QList<quint16>{9000, 7345}));
        waitTask(controller->dispose());
    }

    void pairingFallsBackToTheSecondPort()
    {
        tv->closePort(FakeVizioTv::kFirstPort);
        // A request token that is no number must go back unchanged as text, while the challenge
        // type, sent here as the text "1", must go back as the number 1.
        tv->pairingRequestToken = "not-a-number";
        tv->challengeType = "1";
        const auto record = stored();
        auto controller = controllerFor(record);
        answerPins(*controller, {QStringLiteral("4711")});
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::ready);
        QCOMPARE(tv->log(), (QStringList{"PUT /pairing/start :9000", "PUT /pairing/pair :9000"}));
        QCOMPARE(tv->requests().at(1).body.at("CHALLENGE_TYPE"), Json(1));
        QCOMPARE(tv->requests().at(1).body.at("PAIRING_REQ_TOKEN"), Json("not-a-number"));
        waitTask(controller->dispose());
    }

    void wrongPinOnEveryPortFails()
    {
        const auto record = stored();
        auto controller = controllerFor(record);
        // One wrong PIN for each port. With a single entry the second wait would stay open and
        // `ensureReady` would not finish.
        answerPins(*controller, {QStringLiteral("1111"), QStringLiteral("2222")});
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::failed);
        // The status shows the TV's own result word from the last attempt.
        QCOMPARE(controller->statusText(), QStringLiteral("INVALID_PARAMETER"));
        QCOMPARE(RemotePairStore::readPairToken(*record), std::nullopt);
        QCOMPARE(tv->log(), (QStringList{"PUT /pairing/start :7345", "PUT /pairing/pair :7345", "PUT /pairing/start :9000",
                                         "PUT /pairing/pair :9000"}));
        waitTask(controller->dispose());
    }

    void repliesAreCheckedByStatusAndResult_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("200, no STATUS") << 200 << QByteArray("{}") << QString();
        QTest::newRow("200, SUCCESS") << 200 << FakeVizioTv::statusBody("SUCCESS") << QString();
        QTest::newRow("200, other RESULT") << 200 << FakeVizioTv::statusBody("BLOCKED") << "Bad state: BLOCKED";
        QTest::newRow("500 with a JSON body") << 500 << QByteArray("{\"ERROR\":\"internal\"}")
                                              << "Bad state: Vizio request failed (HTTP 500 Error)";
        // The HTTP status decides first: a body that says SUCCESS does not rescue a 404.
        QTest::newRow("404 with SUCCESS") << 404 << FakeVizioTv::statusBody("SUCCESS")
                                          << "Bad state: Vizio request failed (HTTP 404 Error)";
        // Only the beginning is given, since the parser's own words follow; the test compares with
        // `startsWith`.
        QTest::newRow("not JSON") << 200 << QByteArray("<html/>") << "Bad state: Vizio bad JSON (200): ";
        QTest::newRow("not an object") << 200 << QByteArray("[1]")
                                       << "Bad state: Vizio bad JSON (200): Bad state: Vizio response was not a JSON object";
    }
    void repliesAreCheckedByStatusAndResult()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        const auto record = stored(tokenData(kToken));
        auto controller = controllerFor(record);
        waitTask(controller->ensureReady());
        // Set after `ensureReady` and for the key path only, so connecting gets the TV's normal
        // replies and just the key meets the scripted one.
        tv->scripted[QStringLiteral("/key_command/")] = {FakeVizioReply{status, body, false}};
        const QString got = failureOf(controller->send(RemoteKey::mute));
        QVERIFY2(failure.isEmpty() ? got.isEmpty() : got.startsWith(failure), qPrintable(got));
        // The key arrived once in every row, so a failed reply is not followed by a second attempt
        // on either port.
        QCOMPARE(tv->keys(), QStringList{"5/4"});
        waitTask(controller->dispose());
    }

    void refusedTokenClearsThePairingWithoutTheOtherPort()
    {
        const auto record = stored(tokenData(QStringLiteral("revoked")));
        auto controller = controllerFor(record);
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::failed);
        // A refusal is an answer from the TV, not a connection failure, so 9000 is not tried and
        // no pairing starts by itself.
        QCOMPARE(tv->log(), QStringList{"GET /state/device/power_mode :7345"});
        QCOMPARE(controller->statusText(),
                 QStringLiteral("The TV denied or revoked access. Click Re-pair, then Allow / Accept on the Vizio TV."));
        QCOMPARE(RemotePairStore::readPairToken(reloaded(*record)), std::nullopt);
        waitTask(controller->dispose());
    }

    // A paired TV whose certificate changed is refused when connecting, with
    // the reason shown there, not at the first key; its pairing is kept for
    // the user to re-pair.
    void changedCertificateIsRefusedOnConnect()
    {
        Json pinned = Json::object();
        // Has the length of a SHA-1 fingerprint in hexadecimal but is not that of the TV's
        // certificate, so the pin check has something to refuse.
        pinned["tlsCertFp"] = QString(40, u'0').toStdString();
        const auto record = stored(tokenData(kToken, pinned));
        auto controller = controllerFor(record);
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::failed);
        const QString shown = controller->statusText();
        QVERIFY2(shown.contains(QStringLiteral("different certificate than the one trusted before")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(":%1)").arg(FakeVizioTv::kFirstPort)), qPrintable(shown));
        // The refusal comes during the handshake, so no request, and no token with it, reached the
        // TV.
        QVERIFY(tv->requests().isEmpty());
        QVERIFY(failureOf(controller->send(RemoteKey::up)).contains(QStringLiteral("different certificate")));
        QVERIFY(tv->keys().isEmpty());
        QCOMPARE(RemotePairStore::readPairToken(reloaded(*record)), kToken);
        waitTask(controller->dispose());
    }

    void powerKeysReadTheTv_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("powerReply");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("status");
        const int on = int(RemoteKey::powerOn);
        const int off = int(RemoteKey::powerOff);
        // Takes the value as JSON text, which lets a row choose its type: `1` is a number, `"1"`
        // in quotes is a string and `{}` is an empty object.
        const auto power = [](const char *value) {
            return FakeVizioTv::statusBody("SUCCESS", Json{{"ITEMS", Json::array({Json{{"VALUE", Json::parse(value)}}})}});
        };
        QTest::newRow("on when on") << on << power("1") << QStringList() << "Vizio already on";
        QTest::newRow("on when off") << on << power("0") << QStringList{"11/1"} << QString();
        QTest::newRow("off when on, as text") << off << power("\"1\"") << QStringList{"11/0"} << QString();
        QTest::newRow("off when off") << off << power("0") << QStringList() << "Vizio already off";
        // A TV that answers but cannot tell its power state is switched off all the same.
        QTest::newRow("off when unreadable") << off << FakeVizioTv::statusBody("SUCCESS", Json{{"ITEMS", Json::array()}})
                                             << QStringList{"11/0"} << QString();
        // VALUE is present here but is an empty object, so it says neither on nor off. Like the
        // empty list above, that counts as unreadable and the key is sent.
        QTest::newRow("off when VALUE missing") << off << power("{}") << QStringList{"11/0"} << QString();
    }
    void powerKeysReadTheTv()
    {
        QFETCH(int, key);
        QFETCH(QByteArray, powerReply);
        QFETCH(QStringList, sent);
        QFETCH(QString, status);
        const auto record = stored(tokenData(kToken));
        auto controller = controllerFor(record);
        waitTask(controller->ensureReady());
        // Set after connecting because `ensureReady` reads the same path when a token is stored.
        // Set earlier, the scripted reply would meet that reading as well.
        tv->scripted[QStringLiteral("/state/device/power_mode")] = {FakeVizioReply{200, powerReply, false}};
        waitTask(controller->send(RemoteKey(key)));
        QCOMPARE(tv->keys(), sent);
        // Skipped means exactly that no key went out: "on when on" sends nothing and says so in
        // the status, while "on when off" sends 11/1 and leaves the status empty.
        QCOMPARE(controller->lastSendSkipped(), sent.isEmpty());
        QCOMPARE(controller->statusText(), status);
        waitTask(controller->dispose());
    }

    void powerOnOfAnUnreachableTv_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("wakes");
        QTest::addColumn<QString>("failure");
        Json mac = Json::object();
        mac["macAddress"] = "aa:bb:cc:dd:ee:ff";
        // A copy of `mac`, so this row differs from the first one only in the switched-off
        // Wake-on-LAN.
        Json macOff = mac;
        macOff["wolEnabled"] = false;
        QTest::newRow("token and MAC: woken twice") << tokenData(kToken, mac) << 2 << QString();
        QTest::newRow("token, no MAC: asks for the MAC") << tokenData(kToken) << 0
                                                          << "Exception: " + VizioRemoteController::wakeNeedsMacText();
        QTest::newRow("token, MAC, no Wake-on-LAN") << tokenData(kToken, macOff) << 0
                                                    << "Exception: " + VizioRemoteController::wakeNeedsMacText();
        // Without a token the TV is not woken and no MAC is asked for; the plain connection error
        // comes through.
        QTest::newRow("no token") << tokenData(QString()) << 0 << "SocketException: connection refused";
    }
    void powerOnOfAnUnreachableTv()
    {
        QFETCH(QString, data);
        QFETCH(int, wakes);
        QFETCH(QString, failure);
        const auto record = stored(data);
        // Stopped only after `stored` has taken the address for the record. The controller is not
        // connected first, so the power key itself runs into the closed ports.
        tv->stop();
        auto controller = controllerFor(record);
        const QString got = failureOf(controller->send(RemoteKey::powerOn));
        QVERIFY2(failure.isEmpty() ? got.isEmpty() : got.startsWith(failure), qPrintable(got));
        QCOMPARE(woken.size(), wakes);
        if (wakes)
            QCOMPARE(woken.first(), QStringLiteral("aa:bb:cc:dd:ee:ff ") + tv->address());
        if (data.contains(QLatin1String("pairToken")))
            QVERIFY(logs->contains(QStringLiteral("AUTH present but API unreachable")));
        // Other keys fail with the connection error.
        if (data.contains(QLatin1String("pairToken")))
            QVERIFY(failureOf(controller->send(RemoteKey::up)).contains(QStringLiteral("connection refused")));
        waitTask(controller->dispose());
    }

    void rePairAsksForANewPin()
    {
        const auto record = stored(tokenData(QStringLiteral("old")));
        // Makes the TV accept the stored token, so the test starts from a working pairing and not
        // from a refused one.
        tv->authToken = QStringLiteral("old");
        auto controller = controllerFor(record);
        waitTask(controller->ensureReady());
        QCOMPARE(controller->connectionState(), State::ready);
        tv->authToken = kToken;
        tv->clearRecords();
        answerPins(*controller, {QStringLiteral("4711")});
        waitTask(controller->rePair());
        QCOMPARE(controller->connectionState(), State::ready);
        // Re-pairing goes straight to the PIN: the old token is not tried again with a power
        // reading first.
        QCOMPARE(tv->log(), (QStringList{"PUT /pairing/start :7345", "PUT /pairing/pair :7345"}));
        QCOMPARE(RemotePairStore::readPairToken(reloaded(*record)), kToken);
        waitTask(controller->dispose());
    }

    void disposeDuringThePinWaitEndsIt()
    {
        const auto record = stored();
        auto controller = controllerFor(record);
        // Started but not awaited, because it cannot finish while the PIN is missing;
        // `QTRY_VERIFY` below runs the event loop until the wait has begun.
        QCoro::Task<> connecting = controller->ensureReady();
        QTRY_VERIFY(controller->pinRequest());
        QCOMPARE(controller->connectionState(), State::awaitingTvApproval);
        QCOMPARE(controller->statusText(), QStringLiteral("Enter the PIN shown on the Vizio TV"));
        // Created once the controller is already waiting, so it counts only what disposal causes.
        // No state change may be announced from there on.
        QSignalSpy states(controller.get(), &RemoteController::connectionStateChanged);
        waitTask(controller->dispose());
        // Ends only because disposal has released the PIN wait; awaited before `dispose`, it would
        // hang.
        waitTask(std::move(connecting));
        QVERIFY(!controller->pinRequest());
        QCOMPARE(states.size(), 0);
        // Ending the wait this way must not count as a failed port: no pair request and no start
        // on 9000 follow, unlike after a cancelled PIN.
        QCOMPARE(tv->log(), QStringList{"PUT /pairing/start :7345"});
    }

    void deviceObjectAndHubBuildTheSameClient()
    {
        const auto record = stored(tokenData(kToken));
        const FamilyDescriptor *family = familyOf(QStringLiteral("-21"));
        QVERIFY(family && family->factory);
        const auto device = std::dynamic_pointer_cast<Device>(family->factory(sandbox->context()));
        QVERIFY(device);
        QCOMPARE(waitTask(device->login(*record)), ConnResult::success);
        QVERIFY(device->client());
        // Logging in with a stored token only builds the client. It reports success without asking
        // the TV, so it does not show that the token is still accepted.
        QVERIFY(tv->requests().isEmpty());

        std::unique_ptr<RemoteController> pooled = hub::createRemoteController(*record, &devices());
        QVERIFY(qobject_cast<VizioRemoteController *>(pooled.get()));
        // Sent without `ensureReady`: a controller from the hub has to be usable from the first
        // key on.
        waitTask(pooled->send(RemoteKey::volDown));
        QCOMPARE(tv->keys(), QStringList{"5/0"});
        // The pin is read from the database, which shows that the hub's controller was given a
        // working store to save into.
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(reloaded(*record)), tv->fingerprint());
        waitTask(pooled->dispose());
    }
};

QTEST_GUILESS_MAIN(TestVizioRemote)
#include "tst_vizio_remote_peer.moc"
