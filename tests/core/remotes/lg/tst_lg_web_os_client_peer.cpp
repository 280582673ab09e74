// The LG client against a scripted LG TV: the prompted registration and its
// key, request ids that go on across reconnections, a refused key, the
// frames each key puts on the wire, the pointer socket only on the TV's own
// host, power-state reads, error frames, time-outs and the pinned certificate.
#include "core/remotes/lg/lg_key_map.h"
#include "core/remotes/lg/lg_ssap_messages.h"
#include "core/remotes/lg/lg_web_os_client.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/remote_error_text.h"
#include "peers/lg/fake_lg_tv.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::lg;
using Phase = LgClientPhase;
using kelzo::test::failureOf;
using kelzo::test::waitTask;

namespace {

// The phases published, each run of repeats once.
QList<Phase> phasesOf(const QSignalSpy &spy)
{
    // Only neighbouring repeats are merged: connecting, connecting, ready becomes connecting,
    // ready, while failed, connecting, failed stays three entries.
    QList<Phase> phases;
    for (const QList<QVariant> &arguments : spy) {
        const Phase phase = arguments.first().value<Phase>();
        // The empty check must come first, as last() may not be called on an empty list.
        if (phases.isEmpty() || phases.last() != phase)
            phases << phase;
    }
    return phases;
}

// Every id the TV received, registrations and requests, in order.
QStringList idsSeen(test::FakeLgTv &tv)
{
    // A connection adds two ids in the default setup: its registration, then the request for the
    // pointer socket's address.
    QStringList ids;
    for (const QJsonObject &event : tv.events())
        if (event.value("event") == QLatin1String("register") || event.value("event") == QLatin1String("request"))
            ids << event.value("id").toString();
    return ids;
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

// Drives the client directly, without a store or controller, so keys, fingerprints and pointer
// reports are watched through the client's callbacks. Each test and data row starts its own fake
// TV.
class TestLgWebOsClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeLgTv> tv;

    // Gives an empty string when the fake is running, otherwise the reason it is not. `tv` is set
    // in both cases.
    [[nodiscard]] QString startTv(const test::FakeLgTv::Config &config)
    {
        tv = std::make_unique<test::FakeLgTv>();
        const QString problem = tv->start(config);
        return problem;
    }
    // Needs a started TV, since the port is read from it; a port already in `options` is
    // overwritten. The client is not connected yet, so callbacks and time-outs can still be set.
    // An empty key means not paired.
    std::unique_ptr<LgWebOsClient> makeClient(const QString &key, LgClientOptions options = {})
    {
        options.port = tv->port();
        auto client = std::make_unique<LgWebOsClient>(key, QStringLiteral("127.0.0.1"), std::move(options));
        return client;
    }
    // A connected client with its pointer socket open.
    std::unique_ptr<LgWebOsClient> readyClient(const QString &key, LgClientOptions options = {})
    {
        // Tests that count pointer reports or phases from the start use makeClient() instead, as
        // those events are over by the time this helper returns.
        auto client = makeClient(key, std::move(options));
        waitTask(client->connect());
        // connect() finishes before the pointer socket is open, so it is waited for separately.
        // The lambda is there because QTRY_VERIFY returns without a value; if the wait fails, the
        // client is returned without the socket.
        [&] { QTRY_VERIFY(client->hasPointerSocket()); }();
        return client;
    }

private Q_SLOTS:
    // Lets QSignalSpy store the phase argument and lets value<Phase>() read it back out of the
    // QVariant.
    void initTestCase() { qRegisterMetaType<LgClientPhase>(); }
    // Each test starts its own TV, so no events or settings are left for the next one. A null
    // pointer is fine here.
    void cleanup() { tv.reset(); }

    void pairsByPromptAndIdsGoOnAcrossReconnects()
    {
        START_TV({});
        auto client = makeClient(QString());
        // Attached before connect(), or the first phases would be missed.
        QSignalSpy phases(client.get(), &LgWebOsClient::phaseChanged);
        QStringList issued;
        client->onClientKey = [&issued](const QString &key) { issued << key; };
        waitTask(client->connect());
        QCOMPARE(client->phase(), Phase::ready);
        // connect() publishes disconnected first, then goes on. QTRY leaves the event loop time to
        // deliver the signals, while phase() above can be read at once.
        QTRY_COMPARE(phasesOf(phases),
                     (QList<Phase>{Phase::disconnected, Phase::connecting, Phase::awaitingTvApproval, Phase::ready}));
        QCOMPARE(issued, QStringList{"issued-key-1"});
        QCOMPARE(client->clientKey(), QStringLiteral("issued-key-1"));

        const QList<QJsonObject> first = tv->registrations();
        QCOMPARE(first.size(), 1);
        // Compares the bytes on the wire with the message builder's output for the first id and an
        // empty key, so a change in field order would show as well.
        QCOMPARE(first[0].value("raw").toString().toUtf8(),
                 LgSsapMessages::registrationMessage(QStringLiteral("req_1"), QString()));
        QCOMPARE(tv->events("prompt").size(), 1);
        // Waiting for the pointer socket makes sure its address request has used up req_2 before
        // the connection is closed.
        QTRY_VERIFY(client->hasPointerSocket());

        waitTask(client->disconnect());
        QTRY_COMPARE(phasesOf(phases).last(), Phase::disconnected);
        waitTask(client->connect());
        QTRY_VERIFY(client->hasPointerSocket());
        const QList<QJsonObject> second = tv->registrations();
        QCOMPARE(second.size(), 2);
        // The issued key comes back, so the TV does not prompt again; the ids go on.
        QCOMPARE(second[1].value("payload").toObject().value("client-key").toString(), QStringLiteral("issued-key-1"));
        QCOMPARE(tv->events("prompt").size(), 1);
        // The callback fires only when a key is issued by a prompt. Coming back with the known key
        // does not report it again.
        QCOMPARE(issued, QStringList{"issued-key-1"});
        const QStringList ids = idsSeen(*tv);
        QCOMPARE(ids.size(), 4);
        // The four ids are registration req_1, pointer request req_2, registration req_3 and
        // pointer request req_4. A counter reset by the reconnect would give req_1 twice.
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(ids[i], QStringLiteral("req_%1").arg(i + 1));
        QCOMPARE(second[1].value("id").toString(), QStringLiteral("req_3"));
    }

    // Two ways to the same refusal: a key the TV does not know, and a prompt turned down by the
    // user. With both keys empty the TV has to prompt, so only the second row gets that far.
    void refusedRegistrations_data()
    {
        QTest::addColumn<QString>("tvKey");
        QTest::addColumn<QString>("clientKey");
        QTest::addColumn<QString>("approval");
        QTest::newRow("wrong client key") << "the-right-key" << "a-wrong-key" << "auto";
        QTest::newRow("prompt declined on the TV") << QString() << QString() << "deny";
    }
    void refusedRegistrations()
    {
        QFETCH(QString, tvKey);
        QFETCH(QString, clientKey);
        QFETCH(QString, approval);
        test::FakeLgTv::Config config;
        config.clientKey = tvKey;
        config.approval = approval;
        START_TV(config);
        auto client = makeClient(clientKey);
        bool called = false;
        client->onClientKey = [&called](const QString &) { called = true; };
        // Caught by hand and not through failureOf(), because looksLikePairingAuthFailure() needs
        // the exception itself and not just its text.
        try {
            waitTask(client->connect());
            QFAIL("the registration was accepted");
        } catch (const RemoteError &e) {
            QCOMPARE(remoteErrorTextForm(e), QStringLiteral("Bad state: 403 User denied access"));
            // The error has to be recognisable as a refused pairing, so that it can be told apart
            // from a TV that is merely out of reach.
            QVERIFY(looksLikePairingAuthFailure(e));
        }
        QCOMPARE(client->phase(), Phase::failed);
        QVERIFY(!called);
        // The client does not drop the key it was given, even after a refusal. Deciding what
        // happens to a stored key is left to its owner.
        QCOMPARE(client->clientKey(), clientKey);
        // The client closes the socket after a refusal, seen here from the TV's side; QTRY gives
        // the close time to arrive.
        QTRY_COMPARE(tv->events("closed").size(), 1);
    }

    void approvalWaitsForTheUser()
    {
        test::FakeLgTv::Config config;
        config.approval = QStringLiteral("manual");
        START_TV(config);
        auto client = makeClient(QString());
        // With manual approval and nobody to approve, only this limit can end the first attempt.
        // The error text repeats the 400 ms.
        client->timeouts().approval_ms = 400;
        QCOMPARE(failureOf(client->connect()),
                 QStringLiteral("TimeoutException after 400 ms: waiting for the LG TV to accept the pairing"));
        QCOMPARE(client->phase(), Phase::failed);

        // The same client is used again after its failure, now with 20 seconds, so the limit does
        // not interfere with the approval below.
        client->timeouts().approval_ms = 20000;
        // The task is held while the prompt is open and waited for only after approve(), since it
        // cannot finish earlier.
        QCoro::Task<> connecting = client->connect();
        // Two prompts, because the count includes the one from the attempt that timed out.
        QVERIFY(tv->waitForEvents("prompt", 2));
        QTRY_COMPARE(client->phase(), Phase::awaitingTvApproval);
        tv->approve();
        waitTask(std::move(connecting));
        QCOMPARE(client->phase(), Phase::ready);
    }

    // Keys travel in two ways: media, volume, mute and power keys as requests on the main socket,
    // the nine navigation keys as text frames on the pointer socket.
    void keysGoOutWithTheirPayloads()
    {
        START_TV({});
        auto client = readyClient(QString());
        // Drops the registration and the pointer address request, so the lists below hold only
        // what the keys caused.
        tv->clearEvents();
        for (RemoteKey key : allRemoteKeys())
            waitTask(client->sendKey(key));
        // A second mute after the loop shows the toggle in both directions.
        waitTask(client->sendKey(RemoteKey::mute));
        // A pointer frame gets no answer, so a finished sendKey() does not mean that the TV has
        // read it. The requests are answered and can be compared without a retry.
        QTRY_COMPARE(tv->pointerFrames().size(), 9);
        // The order is that of allRemoteKeys(). Mute takes two requests, a read and then a write,
        // so eight request keys and the extra mute make eleven entries.
        QCOMPARE(tv->requestUris(),
                 (QStringList{"ssap://media.controls/play", "ssap://media.controls/rewind",
                              "ssap://media.controls/fastForward", "ssap://audio/volumeUp", "ssap://audio/volumeDown",
                              "ssap://audio/getMute", "ssap://audio/setMute", "ssap://system/turnOn",
                              "ssap://system/turnOff", "ssap://audio/getMute", "ssap://audio/setMute"}));
        QStringList expectedFrames;
        // Each frame is two lines closed by an empty one. The expected order again follows
        // allRemoteKeys(), so reordering that list means changing this test.
        for (const char *name : {"UP", "DOWN", "LEFT", "RIGHT", "ENTER", "BACK", "HOME", "INFO", "EXIT"})
            expectedFrames << QStringLiteral("type:button\nname:%1\n\n").arg(QLatin1String(name));
        QCOMPARE(tv->pointerFrames(), expectedFrames);

        // Mute toggles from what the TV reports; other requests carry an empty payload.
        QList<QJsonObject> mutes;
        for (const QJsonObject &request : tv->events("request"))
            if (request.value("uri") == QLatin1String("ssap://audio/setMute"))
                mutes << request;
        // The TV first reports not muted, so true is sent. The second read then finds it muted,
        // and false is sent.
        QCOMPARE(mutes.size(), 2);
        QCOMPARE(mutes[0].value("raw").toString().toUtf8(),
                 LgSsapMessages::requestMessage(mutes[0].value("id").toString(), "ssap://audio/setMute",
                                                Json{{"mute", true}}));
        QCOMPARE(mutes[1].value("payload").toObject(), (QJsonObject{{"mute", false}}));
        QCOMPARE(tv->events("request").first().value("payload").toObject(), QJsonObject());

        // Extras go out at once with their payloads.
        tv->clearEvents();
        // App ids given in full go out unchanged.
        waitTask(client->launchApp(QStringLiteral("youtube.leanback.v4")));
        waitTask(client->showInputPicker());
        client->timeouts().guideWait_ms = 10;
        waitTask(client->openGuide());
        // Three calls, with openGuide() as the third request: it launches the channels app and
        // also presses GUIDE on the pointer socket.
        QCOMPARE(tv->requestUris(), (QStringList{"ssap://system.launcher/launch",
                                                 "ssap://com.webos.surfacemanager/showInputPicker",
                                                 "ssap://system.launcher/launch"}));
        QCOMPARE(tv->events("request")[0].value("payload").toObject(), (QJsonObject{{"id", "youtube.leanback.v4"}}));
        QCOMPARE(tv->events("request")[2].value("payload").toObject(),
                 (QJsonObject{{"id", "com.webos.app.lgchannels"}}));
        QTRY_COMPARE(tv->pointerFrames(), QStringList{"type:button\nname:GUIDE\n\n"});
    }

    void pointerSocketOnlyOnTheTvsOwnHost_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("another host") << "foreign"
                                      << "Bad state: LG pointer socket refused: wss://127.0.0.2:%1/resources/8d3ea2c1f0/netinput.pointer.sock is "
                                         "not a WebSocket on the TV's own address";
        QTest::newRow("not a WebSocket") << "plain"
                                         << "Bad state: LG pointer socket refused: http://127.0.0.1:%1/resources/8d3ea2c1f0/netinput.pointer.sock "
                                            "is not a WebSocket on the TV's own address";
        QTest::newRow("no address") << "missing"
                                    << "Bad state: LG pointer socket path missing";
    }
    void pointerSocketOnlyOnTheTvsOwnHost()
    {
        QFETCH(QString, pointer);
        QFETCH(QString, failure);
        test::FakeLgTv::Config config;
        config.pointer = pointer;
        START_TV(config);
        auto client = makeClient(QString());
        QList<bool> reports;
        client->onPointerAvailability = [&reports](bool available) { reports << available; };
        // connect() succeeds although the pointer address is refused: the main connection does not
        // depend on it.
        waitTask(client->connect());
        QTRY_COMPARE(reports, QList<bool>{false});
        // A navigation key tries again, and fails the same way; request keys still work.
        QCOMPARE(failureOf(client->sendKey(RemoteKey::up)), failure.contains("%1") ? failure.arg(tv->port()) : failure);
        // The key's failed attempt reports false a second time; reports are not limited to
        // changes.
        QCOMPARE(reports, (QList<bool>{false, false}));
        waitTask(client->sendKey(RemoteKey::volUp));
        QCOMPARE(client->phase(), Phase::ready);
        // Nothing ever opened the named address.
        QCOMPARE(tv->events("pointer-open").size(), 0);
        // One connection in total, the main socket. The address is judged before anything is
        // dialled.
        QCOMPARE(tv->events("connection").size(), 1);
    }

    void disconnectLeavesNoPointerSocket()
    {
        START_TV({});
        auto client = makeClient(QString());
        QList<bool> reports;
        client->onPointerAvailability = [&reports](bool available) { reports << available; };
        waitTask(client->connect());
        QTRY_COMPARE(reports, QList<bool>{true});
        QCOMPARE(tv->events("pointer-open").first().value("host").toString(), QStringLiteral("127.0.0.1"));
        // A disconnect, also one while the pointer socket is being opened, leaves none behind.
        waitTask(client->disconnect());
        QVERIFY(!client->hasPointerSocket());
        // connect() returns while the pointer socket may still be on its way, so disconnecting
        // directly afterwards hits the middle of the opening.
        waitTask(client->connect());
        waitTask(client->disconnect());
        // Compares the two counts with each other and not with a fixed number, because the TV may
        // or may not have seen the second pointer socket before the disconnect.
        QTRY_COMPARE(tv->events("pointer-closed").size(), tv->events("pointer-open").size());
        // Lets late results of the interrupted opening arrive, so a socket stored after the
        // disconnect would be noticed.
        test::deliverPending();
        QVERIFY(!client->hasPointerSocket());
    }

    void unansweredRequestEndsWithTheClient()
    {
        // The TV never answers the pointer socket's request; closing the client
        // ends it at once, not at its time-out, so it leaves nothing behind.
        test::FakeLgTv::Config config;
        // The TV records this request but sends no reply, so the client's opening of the pointer
        // socket stays pending.
        config.silent << QStringLiteral("ssap://com.webos.service.networkinput/getPointerInputSocket");
        START_TV(config);
        test::LogCapture log;
        auto client = makeClient(QString());
        // Ten minutes, far longer than the test runs. If the pending request ends, it cannot be
        // because of its time-out.
        client->timeouts().request_ms = 600000;
        waitTask(client->connect());
        // The client may only be destroyed once the request is out, or there would be nothing
        // pending to end.
        QTRY_COMPARE(tv->events("request").size(), 1);
        client.reset();
        // The log is the only trace left once the client is gone. The text names the disconnect as
        // the cause and not a time-out.
        QTRY_VERIFY(log.contains(QStringLiteral("LgWebOsClient: pointer socket unavailable: Bad state: disconnected")));
    }

    void lostPointerSocketIsReportedAndReopenedOnDemand()
    {
        START_TV({});
        auto client = makeClient(QString());
        QList<bool> reports;
        client->onPointerAvailability = [&reports](bool available) { reports << available; };
        waitTask(client->connect());
        QTRY_COMPARE(reports, QList<bool>{true});
        // Closes only the pointer channel; the main connection stays up, as the phase at the end
        // confirms.
        tv->closePointerSockets();
        QTRY_COMPARE(reports, (QList<bool>{true, false}));
        QVERIFY(!client->hasPointerSocket());
        test::deliverPending();
        QVERIFY(!client->hasPointerSocket()); // not opened again on its own
        QCOMPARE(tv->events("pointer-open").size(), 1);
        waitTask(client->sendKey(RemoteKey::back));
        // By the time sendKey() is done the socket is open again and reported, so no retry is
        // needed. The frame itself still has to reach the TV.
        QCOMPARE(reports, (QList<bool>{true, false, true}));
        QTRY_COMPARE(tv->pointerFrames(), QStringList{"type:button\nname:BACK\n\n"});
        QCOMPARE(tv->events("pointer-open").size(), 2);
        QCOMPARE(client->phase(), Phase::ready);
    }

    // The expected power is held as an int, so QFETCH and QCOMPARE need no registration of the
    // enum. In the last row the TV is Active but answers with an error, and the result still has
    // to be unknown.
    void powerStateReads_data()
    {
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("power");
        QTest::newRow("Active") << QVariant("Active") << false << int(LgPower::on);
        QTest::newRow("Suspend") << QVariant("Suspend") << false << int(LgPower::off);
        QTest::newRow("no state") << QVariant() << false << int(LgPower::unknown);
        QTest::newRow("error frame") << QVariant("Active") << true << int(LgPower::unknown);
    }
    void powerStateReads()
    {
        QFETCH(QVariant, state);
        QFETCH(bool, fails);
        QFETCH(int, power);
        test::FakeLgTv::Config config;
        config.powerState = state.isValid() ? std::optional<QString>(state.toString()) : std::nullopt;
        if (fails)
            config.errorUris << QStringLiteral("ssap://com.webos.service.tvpower/power/getPowerState");
        START_TV(config);
        auto client = readyClient(QString());
        // readPowerOn() turns an error into unknown, while readPowerState() passes it on. "{}" in
        // that text is the error frame's empty payload.
        QCOMPARE(int(waitTask(client->readPowerOn())), power);
        if (fails)
            QCOMPARE(failureOf(client->readPowerState()), QStringLiteral("Bad state: {}"));
        else
            QCOMPARE(waitTask(client->readPowerState()), state.isValid() ? std::optional<QString>(state.toString())
                                                                          : std::nullopt);
        // An error reply fails the request only: the connection stays.
        QCOMPARE(client->phase(), Phase::ready);
    }

    void failuresOfRequestsAndOfTheChannel()
    {
        test::FakeLgTv::Config config;
        config.silent << QStringLiteral("ssap://com.webos.surfacemanager/showInputPicker");
        START_TV(config);
        auto client = readyClient(QString());
        // Set after the client is ready, so the short limit applies only to the requests below and
        // not to connecting.
        client->timeouts().request_ms = 300;
        QCOMPARE(failureOf(client->showInputPicker()),
                 QStringLiteral("TimeoutException after 300 ms: waiting for the LG TV to answer "
                                "ssap://com.webos.surfacemanager/showInputPicker"));
        QCOMPARE(client->phase(), Phase::ready);
        // After the time-out the channel is still usable: the next request is sent and answered.
        waitTask(client->sendKey(RemoteKey::volDown));

        // The TV closing the channel fails the client; it is not ready for keys any more.
        QList<bool> reports;
        client->onPointerAvailability = [&reports](bool available) { reports << available; };
        tv->closeConnections();
        QTRY_COMPARE(client->phase(), Phase::failed);
        // Commands refuse with an error and do not reconnect by themselves at this level. Reading
        // the power state is milder and gives unknown.
        QCOMPARE(failureOf(client->sendKey(RemoteKey::volUp)), QStringLiteral("Bad state: LG remote is not ready"));
        QCOMPARE(failureOf(client->launchApp(QStringLiteral("amazon"))),
                 QStringLiteral("Bad state: LG remote is not ready"));
        QCOMPARE(waitTask(client->readPowerOn()), LgPower::unknown);
    }

    // A frame that cannot be read as an object, or an error tied to no request, fails the whole
    // connection. An error for an id nobody waits for, an unknown type and a repeated registration
    // are ignored.
    void framesTheTvSendsOfItsOwn_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("fails");
        QTest::newRow("error without id") << "{\"type\":\"error\",\"payload\":{\"errorText\":\"busy\"}}" << true;
        QTest::newRow("not JSON") << "hello" << true;
        QTest::newRow("not an object") << "[1,2]" << true;
        QTest::newRow("error for no request") << "{\"type\":\"error\",\"id\":\"req_99\",\"payload\":{}}" << false;
        QTest::newRow("unknown type") << "{\"type\":\"hello\",\"id\":\"x\"}" << false;
        QTest::newRow("registered again") << "{\"type\":\"registered\"}" << false;
    }
    void framesTheTvSendsOfItsOwn()
    {
        QFETCH(QString, frame);
        QFETCH(bool, fails);
        START_TV({});
        auto client = readyClient(QString());
        // Sent only when the client is ready and no request is open, so the frame cannot be taken
        // for an answer.
        tv->sendText(frame);
        if (fails) {
            QTRY_COMPARE(client->phase(), Phase::failed);
        } else {
            // The answer to a key comes after the frame on the same socket:
            // the frame has been read by then.
            waitTask(client->sendKey(RemoteKey::volUp));
            QCOMPARE(client->phase(), Phase::ready);
        }
    }

    void muteAlternatesWhenTheTvDoesNotSay()
    {
        test::FakeLgTv::Config config;
        config.errorUris << QStringLiteral("ssap://audio/getMute");
        // The TV really is muted, yet the first value sent below is true. That shows the client
        // goes by its own count once the read fails, not by the TV's state.
        config.mute = true;
        START_TV(config);
        auto client = readyClient(QString());
        // Collects the values from all requests so far, so the second comparison repeats the first
        // three and adds one.
        auto mutes = [this] {
            QList<bool> sent;
            for (const QJsonObject &request : tv->events("request"))
                if (request.value("uri") == QLatin1String("ssap://audio/setMute"))
                    sent << request.value("payload").toObject().value("mute").toBool();
            return sent;
        };
        for (int i = 0; i < 3; ++i)
            waitTask(client->sendKey(RemoteKey::mute));
        QCOMPARE(mutes(), (QList<bool>{true, false, true}));
        // A new connection forgets the last value sent.
        waitTask(client->connect());
        waitTask(client->sendKey(RemoteKey::mute));
        // Plain alternation would send false as the fourth value. True shows that the new
        // connection started over.
        QCOMPARE(mutes(), (QList<bool>{true, false, true, true}));
    }

    void certificateIsPinnedOnFirstSightAndEnforced()
    {
        START_TV({});
        const QString fingerprint = tv->fingerprint();
        QVERIFY(!fingerprint.isEmpty());
        QStringList seen;
        LgClientOptions options;
        // Only the callback is set, no pin, so the first certificate seen is accepted and becomes
        // the pin.
        options.onCertFingerprintSeen = [&seen](const QString &fp) { seen << fp; };
        auto client = readyClient(QString(), options);
        // Seen once, on the main socket; the pointer socket then had to show the same certificate.
        QCOMPARE(seen, QStringList{fingerprint});
        QCOMPARE(client->pinnedCertFingerprint(), std::optional<QString>(fingerprint));
        waitTask(client->dispose());

        // A TV whose certificate changed is refused before anything is sent.
        const test::TlsIdentity other = tv->certificates().selfSigned(QStringLiteral("other-tv"));
        LgClientOptions pinned;
        // The pin belongs to a second, freshly made identity, so it is well formed but does not
        // match what the running TV shows.
        pinned.pinnedCertFingerprint = tv->certificates().opensslSha1Fingerprint(other);
        // The key is one the TV issued, so the refusal can come only from the certificate.
        auto stranger = makeClient(QStringLiteral("issued-key-1"), pinned);
        const QString failure = failureOf(stranger->connect());
        QVERIFY2(failure.startsWith(QLatin1String("HandshakeException: ")), qPrintable(failure));
        QCOMPARE(stranger->phase(), Phase::failed);
        // The single registration is the first client's. The second one broke off in the
        // handshake, before its key was sent.
        QCOMPARE(tv->registrations().size(), 1);
    }
};

// Supplies a main() without a GUI; the included moc file carries the meta-object code for the
// class above.
QTEST_GUILESS_MAIN(TestLgWebOsClient)
#include "tst_lg_web_os_client_peer.moc"
