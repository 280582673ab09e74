#include "core/common/line_session.h"
#include "core/devices/kv752/device.h"
#include "core/devices/kv752/kvy_protocol.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "peers/tcp_peer.h"
#include "peers/telnetd_peer.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv752;
using kelzo::test::FakeKv752Controller;
using kelzo::test::kPeerWait_ms;
using kelzo::test::waitTask;

namespace {

QString responseOf(const Device &device, const char *command)
{
    return json::memberLooseText(device.settings.value(command, Json::object()), "response");
}

size_t unitCount(const Device &device)
{
    const Json units = device.settings.value("config get devicejsonstring", Json::object()).value("response", Json::array());
    return units.size();
}

// The shipped deadlines, shortened so that a test of them takes seconds.
LineSession::Timing quickDeadlines()
{
    return {.connect_ms = 5000,
            .reconnect_ms = 5000,
            .greetingQuiet_ms = 1000,
            .redial_ms = -1,
            .greeting_ms = 5000,
            .greetingSettle_ms = 2000,
            .reply_ms = 3000,
            .replyProgress_chars = 1024,
            .replyMax_chars = 256 * 1024,
            .replyLongest_ms = 8000,
            .queue_ms = 10000};
}

avip::Unit encoderOne()
{
    avip::Unit unit;
    unit.trueName = QStringLiteral("ENC-001");
    unit.number = QStringLiteral("001");
    return unit;
}

} // namespace

class TestKv752SessionPeer : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    std::unique_ptr<Device> loggedIn(const QString &address, std::optional<LineSession::Timing> timing = std::nullopt)
    {
        auto device = std::make_unique<Device>(m_sandbox.context());
        if (timing)
            device->session().setTiming(*timing);
        device->item = test::kv752Record(address);
        if (waitTask(device->login(device->item)) != ConnResult::success)
            return nullptr;
        return device;
    }

    // What holds on loopback and behind a telnet daemon: one command on the
    // wire, replies cut at the prompt, each filed under its own command.
    // (A daemon's terminal may split the fake's one write of two replies.)
    void exchange(Device &device, FakeKv752Controller &fake, bool twoInOneWrite)
    {
        QCOMPARE(responseOf(device, "login"), QStringLiteral("login"));
        device.writeCommand(kGetStatus);
        device.writeCommand(kGetWallStatus);
        QCOMPARE(device.session().inFlight().value_or(QString()), kGetStatus);
        QCOMPARE(device.session().queued(), 1);
        QVERIFY(waitTask(device.session().waitIdle(kPeerWait_ms)));
        QCOMPARE(unitCount(device), 7u);
        QCOMPARE(json::memberLooseText(device.settings["vw get"]["Wall-01"], "tx"), QStringLiteral("ENC-002"));

        // A reply in three pieces, then two replies in one write: the first
        // is cut at its own prompt and the next command gets its own reply.
        device.writeCommand(QStringLiteral("KVY TEST SPLIT"));
        if (twoInOneWrite)
            device.writeCommand(QStringLiteral("KVY TEST TWO"));
        device.writeCommand(QStringLiteral("KVY GET DEC 003 STATUS"));
        QVERIFY(waitTask(device.session().waitIdle(kPeerWait_ms)));
        QCOMPARE(responseOf(device, "KVY TEST SPLIT").trimmed().right(41), QStringLiteral("first piece, second piece, last piece"));
        QVERIFY(!responseOf(device, "KVY TEST SPLIT").contains(QLatin1String("KV-IP")));
        if (twoInOneWrite)
            QCOMPARE(responseOf(device, "KVY TEST TWO").trimmed().right(5), QStringLiteral("first"));
        QCOMPARE(device.settings["matrix get"].value("Wall-L", Json()), Json("ENC-002"));
        QStringList sent{kGetStatus, kGetWallStatus, "KVY TEST SPLIT", "KVY TEST TWO", "KVY GET DEC 003 STATUS"};
        if (!twoInOneWrite)
            sent.removeAll("KVY TEST TWO");
        QCOMPARE(fake.commands(), sent);
    }

private Q_SLOTS:
    void loopback()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        exchange(*device, fake, true);
    }

    void behindTelnetDaemon()
    {
        if (test::TelnetdPeer::telnetdPath().isEmpty())
            QSKIP("no telnet daemon installed (package inetutils-telnetd)");
        FakeKv752Controller fake;
        test::TelnetdPeer daemon(fake.stdioProgram());
        QVERIFY(daemon.isListening());
        auto device = loggedIn(QStringLiteral("127.0.0.1:%1").arg(daemon.port()));
        QVERIFY(device);
        exchange(*device, fake, false);
    }

    // A command on the wire when the connection drops, and one given while
    // there is none, both go once the controller greets again; the greeting
    // is never taken for a reply.
    void resendsAfterReconnecting()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        device->session().setTiming({.connect_ms = 5000, .reconnect_ms = 60000, .greetingQuiet_ms = 1000});
        device->writeCommand(QStringLiteral("KVY TEST DROP"));
        QTRY_VERIFY_WITH_TIMEOUT(!device->session().isConnected(), kPeerWait_ms);
        device->writeCommand(kGetStatus);
        QVERIFY(waitTask(device->session().waitIdle(kPeerWait_ms)));
        QCOMPARE(responseOf(*device, "KVY TEST DROP").trimmed(), QStringLiteral("OK"));
        QCOMPARE(unitCount(*device), 7u);
        QCOMPARE(fake.commands(), (QStringList{"KVY TEST DROP", "KVY TEST DROP", kGetStatus}));
    }

    // A reply that stops, trickles or never ends fails its command; the
    // session is opened again and the press queued behind it goes out (once
    // it is on the wire, not before, is it sent). A long reply that ends, in
    // time or coming steadily past the deadline, is the controller's answer.
    void replyWithinItsDeadline_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("answered");
        QTest::newRow("a byte a second") << QStringLiteral("KVY TEST TRICKLE") << false;
        QTest::newRow("one byte, then nothing") << QStringLiteral("KVY TEST STALL") << false;
        QTest::newRow("an answer without end, at speed") << QStringLiteral("KVY TEST FLOOD") << false;
        QTest::newRow("an answer without end, a line at a time") << QStringLiteral("KVY TEST LOG") << false;
        QTest::newRow("a long answer that ends") << QStringLiteral("KVY TEST SLOW") << true;
        QTest::newRow("an answer that comes steadily past the deadline") << QStringLiteral("KVY TEST STEADY") << true;
    }

    void replyWithinItsDeadline()
    {
        QFETCH(QString, command);
        QFETCH(bool, answered);
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address(), quickDeadlines());
        QVERIFY(device);
        QSignalSpy advice(device.get(), &Device::commandFailed);
        QSignalSpy drops(&device->session(), &LineSession::dropped);
        QCOMPARE(device->writeCommand(command), avip::Press::sent);
        QCOMPARE(device->identify(encoderOne(), true, true), avip::Press::queued);
        QTRY_VERIFY_WITH_TIMEOUT(fake.commands().contains(QStringLiteral("KVY SET ENC 001 LED ON")), kPeerWait_ms);
        QVERIFY(waitTask(device->session().waitIdle(kPeerWait_ms)));
        QCOMPARE(responseOf(*device, "KVY SET ENC 001 LED ON").trimmed(), QStringLiteral("OK"));
        QCOMPARE(fake.commands(), (QStringList{command, QStringLiteral("KVY SET ENC 001 LED ON")}));
        if (answered) {
            QVERIFY(responseOf(*device, command.toUtf8().constData()).contains(QLatin1String("line 9 of a long answer")));
            QCOMPARE(advice.count(), 0);
            QCOMPARE(drops.count(), 0);
        } else {
            QVERIFY(!device->settings.contains(command.toStdString()));
            QCOMPARE(advice.count(), 1);
            QVERIFY2(advice.at(0).at(0).toString().contains(command), qPrintable(advice.at(0).at(0).toString()));
            QCOMPARE(drops.count(), 1);
        }
    }

    // A queue that moves is not cut: a press behind commands that take the
    // controller a while each goes out, however long the whole queue takes.
    void busyQueueGoesOn()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        LineSession::Timing timing = quickDeadlines();
        timing.queue_ms = 2000;
        auto device = loggedIn(fake.address(), timing);
        QVERIFY(device);
        QSignalSpy advice(device.get(), &Device::commandFailed);
        QStringList sent;
        for (int i = 0; i < 4; ++i) {
            device->writeCommand(QStringLiteral("KVY TEST SLOW"));
            sent << QStringLiteral("KVY TEST SLOW");
        }
        QCOMPARE(device->identify(encoderOne(), true, true), avip::Press::queued);
        sent << QStringLiteral("KVY SET ENC 001 LED ON");
        QTRY_COMPARE_WITH_TIMEOUT(fake.commands(), sent, kPeerWait_ms);
        QVERIFY(waitTask(device->session().waitIdle(kPeerWait_ms)));
        QCOMPARE(responseOf(*device, "KVY SET ENC 001 LED ON").trimmed(), QStringLiteral("OK"));
        QCOMPARE(advice.count(), 0);
    }

    // A greeting that goes on for ever without a prompt still lets commands
    // go once it has had its time, as a greeting that ends with one does at once.
    void greetingThatNeverEnds_data()
    {
        QTest::addColumn<QString>("greeting");
        QTest::newRow("a byte every 0.9 s, never a prompt") << QStringLiteral("trickle");
        QTest::newRow("welcome and prompt") << QStringLiteral("prompt");
    }

    void greetingThatNeverEnds()
    {
        QFETCH(QString, greeting);
        FakeKv752Controller fake;
        QVERIFY(fake.listen({QStringLiteral("--greeting"), greeting}));
        auto device = loggedIn(fake.address(), quickDeadlines());
        QVERIFY(device);
        QVERIFY(waitTask(device->sendAndWait(kGetStatus)));
        QCOMPARE(unitCount(*device), 7u);
        QCOMPARE(fake.commands(), QStringList{kGetStatus});
    }

    // While the controller is away nothing piles up: a press waits for the
    // session a while and is then failed and told, and a poll that gives up
    // its wait takes its command back.
    void controllerAway()
    {
        auto fake = std::make_unique<FakeKv752Controller>();
        QVERIFY(fake->listen());
        LineSession::Timing timing = quickDeadlines();
        timing.queue_ms = 2000;
        auto device = loggedIn(fake->address(), timing);
        QVERIFY(device);
        fake.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!device->session().isConnected(), kPeerWait_ms);
        QSignalSpy advice(device.get(), &Device::commandFailed);
        QCOMPARE(device->identify(encoderOne(), true, true), avip::Press::queued);
        QTRY_COMPARE_WITH_TIMEOUT(advice.count(), 1, kPeerWait_ms);
        QVERIFY2(advice.at(0).at(0).toString().contains(QLatin1String("was not sent")), qPrintable(advice.at(0).at(0).toString()));
        QVERIFY(device->session().isIdle());

        device->session().setTiming(quickDeadlines());
        QVERIFY(!waitTask(device->sendAndWait(kGetStatus)));
        QVERIFY(device->session().isIdle());
        QCOMPARE(advice.count(), 1);
    }

    // A command the connection dropped under, that cannot go again before
    // the queue limit, is told as one that may have been carried out, never
    // as one that was not sent; one that never went is told as not sent.
    void cutByADropAndNotBack()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        LineSession::Timing timing = quickDeadlines();
        timing.reconnect_ms = 60000;
        timing.queue_ms = 2000;
        auto device = loggedIn(fake.address(), timing);
        QVERIFY(device);
        QSignalSpy advice(device.get(), &Device::commandFailed);
        QCOMPARE(device->writeCommand(QStringLiteral("KVY TEST DROP")), avip::Press::sent);
        QTRY_VERIFY_WITH_TIMEOUT(!device->session().isConnected(), kPeerWait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(advice.count(), 1, kPeerWait_ms);
        const QString told = advice.at(0).at(0).toString();
        QVERIFY2(told.contains(QLatin1String("KVY TEST DROP")) && told.contains(QLatin1String("may")), qPrintable(told));
        QVERIFY2(!told.contains(QLatin1String("not sent")), qPrintable(told));
        QVERIFY(device->session().isIdle());
    }

    // No greeting: the login fails and reconnecting stops; the next login
    // connects again.
    void loginAfterAFailedOne()
    {
        test::TcpPeer silent(test::TcpPeer::Silent);
        auto device = std::make_unique<Device>(m_sandbox.context());
        device->item = test::kv752Record(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::failed);
        QVERIFY(device->loginFailure.contains(QLatin1String("did not greet")));
        QVERIFY(!device->session().reconnectEnabled());
        QVERIFY(!device->session().isConnected());

        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        device->item = test::kv752Record(fake.address());
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QCOMPARE(silent.connections(), 1);
    }

    // The poll reads status and walls; the forced refresh adds the search,
    // whose MACs complete the units.
    void pollAndForcedRefresh()
    {
        FakeKv752Controller fake;
        QVERIFY(fake.listen());
        auto device = loggedIn(fake.address());
        QVERIFY(device);
        waitTask(device->getAllSettings());
        QCOMPARE(fake.commands(), (QStringList{kGetStatus, kGetWallStatus}));
        device->ports = device->parsePorts(device->settings);
        QCOMPARE(device->ports["outputs"].size(), 4u);
        QCOMPARE(device->ports["scenes"].size(), 9u);
        QCOMPARE(json::memberLooseText(device->ports["outputs"][2], "videoWallName"), QStringLiteral("Wall-01"));

        device->settings["settings"]["showPreviews"] = true;
        waitTask(device->forceRefreshFromController());
        QCOMPARE(fake.commands().mid(2), (QStringList{kGetStatus, kSearch, kGetWallStatus}));
        QCOMPARE(device->settings["settings"]["showPreviews"], Json(true));
        QCOMPARE(json::memberLooseText(device->ports["inputs"][0], "mac"), QStringLiteral("00:11:22:33:44:01"));

        auto held = device->holdPolling();
        waitTask(device->getAllSettings());
        QCOMPARE(fake.commands().size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestKv752SessionPeer)
#include "tst_kv752_session_peer.moc"
