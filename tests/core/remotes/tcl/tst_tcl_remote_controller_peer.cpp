// The TCL / Google TV controller against the fakes of its three transports
// (a LAN set, a scripted adbd, a scripted Android TV remote): the order the
// transports are tried in and what the user reads meanwhile, the stored
// transport, the power rules, keys the LAN channel lacks, the pairing code,
// re-pairing, the device object's login and the hub's controller table.
#include "core/data/device_data.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/androidtv/atv_remote_cert.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/remote_error.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/device.h"
#include "core/remotes/tcl/tcl_lan_client.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "peers/androidtv/script_peer.h"
#include "peers/tcl/fake_tcl_tv.h"
#include "peers/tcp_peer.h"
#include "platform/adb_client.h"
#include "support/sandbox.h"
#include "support/task_failures.h"
#include "support/wait_task.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::tcl;
using kelzo::test::failureOf;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

std::shared_ptr<DeviceItem> tvRecord(const QString &kind = QStringLiteral("-14"), qint64 id = -2)
{
    Json map = Json::object();
    map["id"] = id;
    map["tag"] = QStringLiteral("Living room");
    map["ipaddr"] = QStringLiteral("127.0.0.1");
    map["kvid"] = kind;
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Living room");
    map["modelid"] = 0;
    map["data"] = QStringLiteral("{}");
    return std::make_shared<DeviceItem>(DeviceItem::staticToItem(map));
}

// Takes the first argument of each recorded signal, in the order emitted, so that a whole run of
// status texts can be compared at once.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.value(0).toString();
    return out;
}

const QString kAdbText = QStringLiteral("If prompted, allow USB debugging on the TV");
// The address in this text is the ipaddr that tvRecord sets; change the two together.
const QString kLanText = QStringLiteral("Connecting TCL LAN at 127.0.0.1\u2026");
const QString kPairText = QStringLiteral("Pair Google TV Remote \u2014 enter the code on the TV");
const QString kCodeText = QStringLiteral("Enter the pairing code shown on the TV");

} // namespace

class TestTclRemoteController : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One identity serves the whole class. The fake Android TV is handed its certificate as a
    // file, and the tests write the same identity into the record, so both ends agree on it.
    androidtv::AtvIdentity m_identity;
    AdbService m_adbService;

    // The fakes of one test; a transport that is "down" gets a closed port.
    struct Rig
    {
        test::FakeTclTv lan;
        test::ScriptPeer adbd;
        test::ScriptPeer atv;
        TclRemoteServices services;
        // Why a scripted fake could not start, or empty. The tests check it themselves because
        // QSKIP returns only from the function it stands in, and inside startRig it would let the
        // test run on.
        QString skip;
    };

    // Starts the fakes named in up, a comma-separated list searched by substring, which works
    // because none of lan, adb and atv contains another. It fills in the services, so a test that
    // wants its own wake, time-out or database sets it after this call.
    void startRig(Rig &rig, const QString &up, QJsonObject adbOutputs = {})
    {
        rig.lan.setReply("159>>ok");
        rig.services.adb = &m_adbService;
        // The LAN fake exists in any case; it is "down" simply because the controller is given a
        // closed port instead. Such a port refuses at once, so a failed transport costs no
        // time-out.
        rig.services.lanPort = up.contains("lan") ? rig.lan.port() : test::TcpPeer::closedPort();
        rig.services.adbPort = test::TcpPeer::closedPort();
        rig.services.atvPairingPort = rig.services.atvControlPort = test::TcpPeer::closedPort();
        // Waking does nothing here, so no test sends a wake-up onto the network. powerKeys
        // replaces this with a counter.
        rig.services.wake = [](DeviceItem) -> QCoro::Task<> { co_return; };
        if (up.contains("adb")) {
            rig.skip = rig.adbd.start(QStringLiteral("tcl/fake_adbd.py"),
                                      {{"mode", "approve"}, {"outputs", adbOutputs}, {"prefixOutputs", QJsonObject()}});
            rig.services.adbPort = quint16(rig.adbd.listening().value("port").toInt());
        }
        // When the fake adbd could not start, the next one is not tried, so the first reason stays
        // in skip.
        if (rig.skip.isEmpty() && up.contains("atv")) {
            rig.skip = rig.atv.start(QStringLiteral("androidtv/fake_android_tv.py"),
                                     {{"clientCert", m_dir.filePath(QStringLiteral("client.pem"))},
                                      {"mode", "normal"},
                                      {"features", 0xFFFF},
                                      {"power", 1}});
            rig.services.atvPairingPort = quint16(rig.atv.listening().value("pairing").toInt());
            rig.services.atvControlPort = quint16(rig.atv.listening().value("control").toInt());
        }
    }

    // Answers the code request with the code the fake Android TV shows.
    static void typeCodesFrom(test::ScriptPeer &atv, TclRemoteController &controller, QObject *context)
    {
        // Looks every 20 ms for a moment when the controller waits for a code and the fake has
        // shown one. The timer belongs to context; passing the controller itself, as
        // transportOrder does, ends the polling together with it.
        auto *timer = new QTimer(context);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, context, [&atv, &controller] {
            const QList<QJsonObject> codes = atv.events(QStringLiteral("code"));
            // The code is sent in lower case with a space on both sides, so pairing succeeds only
            // if the controller tidies what the user typed. The last code is taken because a new
            // attempt may show a new one.
            if (controller.awaitingPin() && !codes.isEmpty())
                controller.submitAtvPin(QStringLiteral(" ") + codes.last().value("code").toString().toLower() + " ");
        });
        timer->start();
    }

    // Lists the key commands the fake adbd was asked to run, without the "shell:" in front:
    // "shell:input keyevent 85" becomes "input keyevent 85". Other commands, such as the power
    // report, are left out.
    static QStringList adbInputs(test::ScriptPeer &adbd)
    {
        QStringList out;
        for (const QJsonObject &e : adbd.events(QStringLiteral("open")))
            if (e.value("destination").toString().startsWith(QStringLiteral("shell:input")))
                out << e.value("destination").toString().mid(6);
        return out;
    }

    // Keeps the key frames and drops the handshake frames, so that the tests can count keys
    // whatever number of connections was made.
    static QList<QByteArray> lanKeys(test::FakeTclTv &lan)
    {
        QList<QByteArray> out;
        for (const QByteArray &p : lan.payloads())
            if (p.startsWith("149>>"))
                out << p;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_identity = waitTask(androidtv::AtvRemoteCert::generateIdentity());
        // The file closes when this function returns, which flushes it before a test starts the
        // fake that reads it.
        QFile file(m_dir.filePath(QStringLiteral("client.pem")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_identity.certPem.toLatin1());
    }

    void transportOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("connected"); // empty: every transport failed
        QTest::addColumn<QStringList>("statuses");
        // With only the LAN up, the two transports before it must fail first, so the status texts
        // show the whole order.
        QTest::newRow("nothing stored: atv, adb, then lan")
            << "-14" << "" << "lan" << "lan"
            << QStringList{kPairText, kAdbText, kLanText, "Connected via TCL LAN"};
        QTest::newRow("Google TV: the same order and texts")
            << "-16" << "" << "lan" << "lan"
            << QStringList{kPairText, kAdbText, kLanText, "Connected via TCL LAN"};
        // A stored transport moves to the front and the others keep their order: adb gives adb,
        // atv, lan, and lan gives lan, atv, adb.
        QTest::newRow("adb stored: adb, atv, lan") << "-14" << "adb" << "lan" << "lan"
                                                    << QStringList{kAdbText, kPairText, kLanText, "Connected via TCL LAN"};
        QTest::newRow("lan stored: lan, atv, adb") << "-14" << "lan" << "adb" << "adb"
                                                    << QStringList{kLanText, kPairText, kAdbText, "Connected via ADB"};
        QTest::newRow("unknown stored value counts as none") << "-16" << "usb" << "adb" << "adb"
                                                             << QStringList{kPairText, kAdbText, "Connected via ADB"};
        // The LAN is up as well, so this row shows that the search stops at the first transport
        // that connects.
        QTest::newRow("atv pairs with the code on the TV")
            << "-16" << "" << "atv,lan" << "atv"
            << QStringList{kPairText, kCodeText, "Connected via Google TV Remote"};
        // The last text replaces the connecting ones with a reason the user can act on. It holds a
        // non-breaking hyphen, so a plain one would not match.
        QTest::newRow("all fail") << "-14" << "adb" << "" << ""
                                  << QStringList{kAdbText, kPairText, kLanText,
                                                 "Cannot reach TCL TV at this IP: it refused the connection. Check "
                                                 "Wi\u2011Fi / subnet and that the TV is on."};
    }
    void transportOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        QFETCH(QString, up);
        QFETCH(QString, connected);
        QFETCH(QStringList, statuses);
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        std::shared_ptr<DeviceItem> record = tvRecord(kind, -1);
        // What is stored goes into the record before the insert, so that the database row has it
        // too. The identity is written in advance so that the controller presents the certificate
        // the fake was given.
        if (!stored.isEmpty())
            RemotePairStore::writeTransport(*record, stored);
        RemotePairStore::writeAtvIdentity(*record, m_identity.certPem, m_identity.keyPem);
        QVERIFY(waitTask(devices.insertDevice(*record)));
        Rig rig;
        startRig(rig, up);
        if (!rig.skip.isEmpty())
            QSKIP(qPrintable(rig.skip));
        rig.services.devices = &devices;
        {
            // The block ends the first controller before a second one connects to the same fakes.
            TclRemoteController controller(record, rig.services);
            if (up.contains("atv"))
                typeCodesFrom(rig.atv, controller, &controller);
            // The spy has to be in place before ensureReady, or the first status texts would be
            // missed.
            QSignalSpy status(&controller, &RemoteController::statusTextChanged);
            // This ends normally even when no transport connects; the failure shows in the state
            // and the status text, not as an exception.
            waitTask(controller.ensureReady());
            QCOMPARE(texts(status), statuses);
            QCOMPARE(controller.connectionState(), connected.isEmpty() ? State::failed : State::ready);
            QCOMPARE(controller.transport() ? tclTransportName(*controller.transport()) : QString(), connected);
            // Sends retry the connection, then fail with the last error.
            if (connected.isEmpty())
                QVERIFY(failureOf(controller.send(RemoteKey::up)).contains(QStringLiteral("refused")));
            waitTask(controller.dispose());
        }
        // The stored transport is saved and tried first next time.
        waitTask(devices.getAllDevice());
        // Read again from the database, not from the record in memory, so this proves that the
        // controller saved its result. When everything failed, the earlier choice stays: adb is
        // still stored after the last row.
        const DeviceItem saved = devices.allDevices.value(0);
        QCOMPARE(RemotePairStore::readTransport(saved).value_or(QString()), connected.isEmpty() ? stored : connected);
        // The phone id is saved in every row, even where the LAN was not reached.
        QVERIFY(RemotePairStore::readTclPhoneId(saved));
        if (connected == QLatin1String("atv")) {
            // After pairing, the record holds the paired mark and the fingerprint of the
            // certificate the set showed.
            QVERIFY(RemotePairStore::readAtvPaired(saved));
            QCOMPARE(RemotePairStore::readTlsCertFp(saved).value_or(QString()),
                     rig.atv.listening().value("fingerprint").toString());
        }
        if (connected.isEmpty())
            return;
        // A new controller starts from the saved record, as after a restart of the program. For
        // atv nobody types a code this time, so it must connect with the saved pairing.
        auto again = std::make_shared<DeviceItem>(saved);
        TclRemoteController next(again, rig.services);
        QSignalSpy status(&next, &RemoteController::statusTextChanged);
        waitTask(next.ensureReady());
        QCOMPARE(next.transport() ? tclTransportName(*next.transport()) : QString(), connected);
        QCOMPARE(texts(status).last(), statuses.last());
        // At most one connecting text and one connected text: a third would mean that another
        // transport was tried first or a code was asked for.
        QVERIFY(texts(status).size() <= 2);
        waitTask(next.dispose());
    }

    void codeNotEnteredFailsTheAndroidTvTransport()
    {
        Rig rig;
        startRig(rig, QStringLiteral("atv,lan"));
        if (!rig.skip.isEmpty())
            QSKIP(qPrintable(rig.skip));
        // Nobody types a code in this test, so the short limit decides when the Android TV
        // transport gives up.
        rig.services.pinTimeout = std::chrono::milliseconds(300);
        std::shared_ptr<DeviceItem> record = tvRecord();
        RemotePairStore::writeAtvIdentity(*record, m_identity.certPem, m_identity.keyPem);
        TclRemoteController controller(record, rig.services);
        // Nothing is pending: an early code is dropped.
        controller.submitAtvPin(QStringLiteral("ABCDEF"));
        QSignalSpy awaiting(&controller, &TclRemoteController::awaitingPinChanged);
        waitTask(controller.ensureReady());
        // Exactly two changes, on and then off. A flag left on would keep the code prompt open
        // after the controller has moved to the LAN.
        QCOMPARE(awaiting.size(), 2);
        QCOMPARE(awaiting.at(0).value(0).toBool(), true);
        QCOMPARE(awaiting.at(1).value(0).toBool(), false);
        QCOMPARE(controller.transport(), std::optional<TclTransport>(TclTransport::lan));
        QVERIFY(!RemotePairStore::readAtvPaired(*record));
        // The fake saw no pairing secret, so the code given too early was not kept and used once
        // the set asked.
        QVERIFY(rig.atv.events("secret").isEmpty());
        waitTask(controller.dispose());
    }

    void powerKeys_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::addColumn<bool>("adbUp");
        QTest::addColumn<QString>("report"); // the set's power report over ADB
        QTest::addColumn<int>("remembered"); // -1 unknown, 0 off, 1 on
        QTest::addColumn<bool>("on");        // powerOn, else powerOff
        QTest::addColumn<QString>("lanSent");
        QTest::addColumn<QString>("adbSent");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("rememberedAfter");
        const QString refused = QStringLiteral(
            "The TV's power state is unknown and ADB is not available, so the TCL LAN power key (a toggle) was not "
            "sent. Allow USB debugging on the TV to switch power reliably.");
        // The LAN power key flips the state, so with the state unknown, "off" could switch the set
        // on. Without ADB nothing is sent, the user reads why, and the state stays unknown.
        QTest::newRow("lan, unknown, off, no adb: no toggle") << "lan" << false << "" << -1 << false << "" << ""
                                                              << false << refused << -1;
        QTest::newRow("lan, unknown, on, no adb: no toggle") << "lan" << false << "" << -1 << true << "" << "" << false
                                                             << refused << -1;
        // Remembered off and asked for on, the toggle has one possible meaning, so 20 goes out and
        // the remembered state becomes on.
        QTest::newRow("lan, remembered off, on: the toggle")
            << "lan" << false << "" << 0 << true << "149>>20" << "" << false << "Connected via TCL LAN" << 1;
        QTest::newRow("lan, remembered on, on: skipped") << "lan" << false << "" << 1 << true << "" << "" << true
                                                         << "TCL already on" << 1;
        // With ADB in reach the unknown state does not matter: on and off have keys of their own
        // there, 224 and 223. The LAN remains the connected transport, as the status shows.
        QTest::newRow("lan, unknown, on: discrete key over adb")
            << "lan" << true << "" << -1 << true << "" << "input keyevent 224" << false << "Connected via TCL LAN" << 1;
        // Trusting the remembered "off" would skip the key and leave the set on. The report from
        // the set wins, so 223 is sent.
        QTest::newRow("adb, report awake beats remembered off")
            << "adb" << true << "mWakefulness=Awake" << 0 << false << "" << "input keyevent 223" << false
            << "Connected via ADB" << 0;
        QTest::newRow("adb, report asleep, off: skipped")
            << "adb" << true << "mWakefulness=Asleep" << -1 << false << "" << "" << true << "TCL already off" << 0;
        // An empty report says nothing about the state. It must not be read as off, or the key
        // would be skipped on a set that is on.
        QTest::newRow("adb, unknown, off: sent, never 'already off'")
            << "adb" << true << "" << -1 << false << "" << "input keyevent 223" << false << "Connected via ADB" << 0;
    }
    void powerKeys()
    {
        QFETCH(QString, transport);
        QFETCH(bool, adbUp);
        QFETCH(QString, report);
        QFETCH(int, remembered);
        QFETCH(bool, on);
        QFETCH(QString, lanSent);
        QFETCH(QString, adbSent);
        QFETCH(bool, skipped);
        QFETCH(QString, status);
        QFETCH(int, rememberedAfter);
        Rig rig;
        startRig(rig, adbUp ? QStringLiteral("lan,adb") : QStringLiteral("lan"), {{"dumpsys power", report}});
        if (!rig.skip.isEmpty())
            QSKIP(qPrintable(rig.skip));
        int wakes = 0;
        // Set after startRig, which installs a wake of its own. The counter is captured by
        // reference and has to outlive the controller; it does, being declared before it.
        rig.services.wake = [&wakes](DeviceItem) -> QCoro::Task<> {
            ++wakes;
            co_return;
        };
        std::shared_ptr<DeviceItem> record = tvRecord();
        RemotePairStore::writeTransport(*record, transport);
        // -1 writes nothing, which differs from writing false: unknown and off lead to different
        // rows above.
        if (remembered >= 0)
            RemotePairStore::writeTclPowerOn(*record, remembered == 1);
        TclRemoteController controller(record, rig.services);
        waitTask(controller.ensureReady());
        QCOMPARE(tclTransportName(*controller.transport()), transport);
        const QString error = failureOf(controller.send(on ? RemoteKey::powerOn : RemoteKey::powerOff));
        // Only the two refused rows may fail. A skipped key is not an error; it is reported
        // through lastSendSkipped and the status text.
        QCOMPARE(error.isEmpty(), status != QStringLiteral(
                                                "The TV's power state is unknown and ADB is not available, so the TCL "
                                                "LAN power key (a toggle) was not sent. Allow USB debugging on the TV "
                                                "to switch power reliably."));
        QCOMPARE(controller.lastSendSkipped(), skipped);
        QCOMPARE(controller.statusText(), status);
        // A refused or skipped power key does not cost the connection.
        QCOMPARE(controller.connectionState(), State::ready);
        // Switching on wakes the set once in each row, even where the key is then skipped or
        // refused; switching off never does.
        QCOMPARE(wakes, on ? 1 : 0);
        // The fakes receive on their own time, so the expected list is waited for. Where it is
        // empty the comparison holds at once, and a key that arrived later would go unnoticed.
        QTRY_COMPARE(lanKeys(rig.lan), lanSent.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{lanSent.toLatin1()});
        if (adbUp)
            QTRY_COMPARE(adbInputs(rig.adbd), adbSent.isEmpty() ? QStringList() : QStringList{adbSent});
        const std::optional<bool> after = RemotePairStore::readTclPowerOn(*record);
        // The optional is folded back into the numbers of the table: -1 for unknown, 0 for off, 1
        // for on.
        QCOMPARE(after ? int(*after) : -1, rememberedAfter);
        waitTask(controller.dispose());
    }

    void keysTheLanChannelLacksGoOverAdb()
    {
        Rig rig;
        startRig(rig, QStringLiteral("lan,adb"));
        if (!rig.skip.isEmpty())
            QSKIP(qPrintable(rig.skip));
        std::shared_ptr<DeviceItem> record = tvRecord();
        RemotePairStore::writeTransport(*record, QStringLiteral("lan"));
        TclRemoteController controller(record, rig.services);
        waitTask(controller.ensureReady());
        // playPause has no LAN code and goes out over ADB as 85; up has one and goes out as 11.
        // The choice is made for each key, not once for the connection.
        waitTask(controller.send(RemoteKey::playPause));
        waitTask(controller.send(RemoteKey::up));
        // Backspace has no LAN key; code 0 would type a "0".
        waitTask(controller.sendExtraCode(67, std::nullopt));
        // This key has a LAN code, 31, so that one is used and 244 does not appear among the ADB
        // inputs below.
        waitTask(controller.sendExtraCode(244, 31));
        waitTask(controller.openGuide());
        // Both lists are compared whole, so a key sent over both channels, or over the wrong one,
        // shows up.
        QTRY_COMPARE(adbInputs(rig.adbd),
                     (QStringList{"input keyevent 85", "input keyevent 67", "input keyevent 172"}));
        QTRY_COMPARE(lanKeys(rig.lan), (QList<QByteArray>{"149>>11", "149>>31"}));
        QCOMPARE(controller.statusText(), QStringLiteral("Connected via TCL LAN"));
        waitTask(controller.dispose());

        // Without ADB the key fails, the LAN stays the transport and the user reads why.
        Rig noAdb;
        // A second set of fakes with the ADB port closed; the first controller is already
        // disposed.
        startRig(noAdb, QStringLiteral("lan"));
        TclRemoteController lanOnly(tvRecord(), noAdb.services);
        RemotePairStore::writeTransport(*lanOnly.record(), QStringLiteral("lan"));
        waitTask(lanOnly.ensureReady());
        QVERIFY(!failureOf(lanOnly.send(RemoteKey::playPause)).isEmpty());
        QVERIFY(!failureOf(lanOnly.sendExtraCode(67, std::nullopt)).isEmpty());
        QCOMPARE(lanOnly.connectionState(), State::ready);
        // The status names the ADB failure although the state is still ready, since the LAN
        // connection itself is intact.
        QVERIFY2(lanOnly.statusText().contains(QStringLiteral("ADB connect failed")), qPrintable(lanOnly.statusText()));
        QVERIFY(lanKeys(noAdb.lan).isEmpty());
        waitTask(lanOnly.dispose());
    }

    void rePairKeepsTheAdbKeyAndTheIdentity()
    {
        Rig rig;
        startRig(rig, QStringLiteral("lan"));
        const AdbKeyPair key = waitTask(m_adbService.generateKeyPair());
        const QMap<QString, QString> keyMap{{"n", key.n.toHex()}, {"e", key.e.toHex()}, {"d", key.d.toHex()},
                                            {"p", key.p.toHex()}, {"q", key.q.toHex()}};
        // The record gets everything an earlier pairing leaves behind, so that the test can see
        // both what rePair keeps and what it drops.
        std::shared_ptr<DeviceItem> record = tvRecord();
        RemotePairStore::writeAdbKey(*record, keyMap);
        RemotePairStore::writeAdbKeyApproved(*record);
        RemotePairStore::writeAtvIdentity(*record, m_identity.certPem, m_identity.keyPem, true);
        RemotePairStore::writeTlsCertFp(*record, QString(40, QLatin1Char('a')));
        RemotePairStore::writeTclPowerOn(*record, true);
        RemotePairStore::writeTclPhoneId(*record, QStringLiteral("0011223344556677"));
        RemotePairStore::writeTransport(*record, QStringLiteral("lan"));
        TclRemoteController controller(record, rig.services);
        waitTask(controller.ensureReady());
        // Created after the first connection, so that the first text it holds belongs to the
        // re-pairing.
        QSignalSpy status(&controller, &RemoteController::statusTextChanged);
        waitTask(controller.rePair());
        QCOMPARE(texts(status).value(0), QStringLiteral("Re-pairing\u2026"));
        // Kept are the ADB key with its approval, the certificate and the remembered power state.
        // Dropped are the paired mark and the set's fingerprint, and the phone id is replaced. A
        // lost ADB key would make the user approve this remote on the TV again.
        QCOMPARE(RemotePairStore::readAdbKey(*record).value_or(QMap<QString, QString>()), keyMap);
        QVERIFY(RemotePairStore::readAdbKeyApproved(*record));
        QCOMPARE(RemotePairStore::readAtvCertPem(*record), std::optional<QString>(m_identity.certPem));
        QVERIFY(!RemotePairStore::readAtvPaired(*record));
        QVERIFY(!RemotePairStore::readTlsCertFp(*record));
        QCOMPARE(RemotePairStore::readTclPowerOn(*record), std::optional<bool>(true));
        const QString phoneId = RemotePairStore::readTclPhoneId(*record).value_or(QString());
        QVERIFY(!phoneId.isEmpty() && phoneId != QStringLiteral("0011223344556677"));
        // A new phone on the LAN: the handshake after the re-pair carries the new id.
        QCOMPARE(controller.transport(), std::optional<TclTransport>(TclTransport::lan));
        // A handshake has three frames, so the first connection fills entries 0 to 2 and entry 3
        // is the identity frame of the second, which carries the phone id.
        QVERIFY(rig.lan.payloads().at(3).contains(phoneId.toLatin1()));
        waitTask(controller.dispose());
        // Nothing is sent once disposed.
        QVERIFY(failureOf(controller.send(RemoteKey::up)).isEmpty());
        QCOMPARE(lanKeys(rig.lan).size(), 0);
    }

    void deviceLoginAndHubTable()
    {
        test::Sandbox sandbox;
        DeviceData &devices = sandbox.context().devices();
        waitTask(devices.initDatabase());
        std::shared_ptr<DeviceItem> record = tvRecord(QStringLiteral("-16"), -1);
        QVERIFY(waitTask(devices.insertDevice(*record)));
        // Both kinds must have a factory, be offered to the hub and get this controller from the
        // hub's table. A kind missing from one of the three fails here.
        for (const char *kind : {"-14", "-16"}) {
            const FamilyDescriptor *family = familyOf(QLatin1String(kind));
            QVERIFY(family && family->factory);
            QVERIFY(family->offers.testFlag(FamilyOffer::hubMember));
            record->kvId = QLatin1String(kind);
            std::unique_ptr<RemoteController> pooled = hub::createRemoteController(*record);
            QVERIFY(qobject_cast<TclRemoteController *>(pooled.get()));
            waitTask(pooled->dispose());
        }
        record->kvId = QStringLiteral("-16");
        DeviceObjectPtr object = familyOf(QStringLiteral("-16"))->factory(sandbox.context());
        auto device = std::dynamic_pointer_cast<Device>(object);
        QVERIFY(device);
        // No fake runs in this test: login succeeds without reaching a set, and the client it
        // makes is not yet connected.
        QCOMPARE(waitTask(device->login(*record)), ConnResult::success);
        // The record's kind is -16, yet the object says -14: one device class serves both kinds
        // and reports a single one.
        QCOMPARE(device->kind(), QStringLiteral("-14"));
        QVERIFY(device->lanClient() && !device->lanClient()->isConnected());
        // Login settles the phone id, and the item, the client and the database row must agree on
        // it. If they differed, the set would see another phone at the next connection.
        const QString phoneId = RemotePairStore::readTclPhoneId(device->item).value_or(QString());
        QCOMPARE(device->lanClient()->phoneId(), phoneId);
        waitTask(devices.getAllDevice());
        QCOMPARE(RemotePairStore::readTclPhoneId(devices.allDevices.value(0)), std::optional<QString>(phoneId));
        // A controller on the device object's client keeps that phone id.
        TclRemoteController controller(std::make_shared<DeviceItem>(devices.allDevices.value(0)), {},
                                       device->lanClient());
        QCOMPARE(controller.lan(), device->lanClient());
        QCOMPARE(RemotePairStore::readTclPhoneId(*controller.record()), std::optional<QString>(phoneId));
        waitTask(controller.dispose());
    }
};

QTEST_GUILESS_MAIN(TestTclRemoteController)
#include "tst_tcl_remote_controller_peer.moc"
