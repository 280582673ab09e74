// The audio matrix's status read and login against the fake matrix on
// loopback: a complete reply ends the read at once however the network cuts
// it, a reply short of one row ends at the read limit with what arrived,
// reads never overlap, a closed page stops a read, and the login tries four
// times before it gives up; a peer's port name stays beside the page's.
#include "core/app/app_context.h"
#include "core/data/device_test_records.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "peers/peer_shapes.h"
#include "peers/tcp_peer.h"
#include "support/peer_write.h"
#include "support/loopback.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QTcpServer>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::kv746;
using test::FakeAudioMatrix;
using test::waitTask;

namespace {

std::unique_ptr<Device> matrixDevice(test::Sandbox &sandbox, const FakeAudioMatrix &fake, const QString &kvId = QStringLiteral("746"))
{
    auto device = std::make_unique<Device>(sandbox.context());
    device->item.kvId = kvId;
    device->item.tag = QStringLiteral("Audio");
    device->item.ipaddr = QStringLiteral("127.0.0.1");
    device->matrixPort = fake.port();
    device->restoreFromRecord();
    device->initSettings();
    return device;
}

} // namespace

class TestKv746StatusPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completeReplyEndsTheReadAtOnce_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<bool>("cut");
        QTest::newRow("KV-746 whole") << "746" << false;
        QTest::newRow("KV-746 cut in lines, a character and a line end") << "746" << true;
        QTest::newRow("KV-737 cut") << "737" << true;
    }

    void completeReplyEndsTheReadAtOnce()
    {
        QFETCH(QString, kvId);
        QFETCH(bool, cut);
        const int count = kvId == QLatin1String("737") ? 8 : 16;
        FakeAudioMatrix fake(count, count);
        QVERIFY(fake.listen());
        fake.mix[2] = {{0, -6}, {3, 0}};
        fake.volumes[5] = -20;
        fake.volumes[101] = 3;
        if (cut) {
            // The channels the matrix uses for itself change nothing.
            fake.leadingLines = {"<HMmx no=\"196\">", "<In no=\"1\">5</In>", "</HMmx>", "<HMmx no=\"101\">",
                                 "<In no=\"96\">4</In>", "</HMmx>", "<HLevCtrl no=\"96\">7</HLevCtrl>"};
            // A banner whose dash (three bytes) and line end are cut, and an
            // In element cut in the middle of its level.
            const QByteArray reply = "Audio matrix \xe2\x80\x93 status\r\n" + fake.reply();
            const qsizetype dash = reply.indexOf("\x80");
            const qsizetype level = reply.indexOf("-6</In>") + 1;
            const qsizetype lineEnd = reply.indexOf("\r\n", level) + 1;
            fake.script = FakeAudioMatrix::cut(reply, {dash, level, lineEnd}, 30);
        }
        test::Sandbox sandbox;
        auto device = matrixDevice(sandbox, fake, kvId);
        test::LogCapture log;
        waitTask(device->getAllSettings());

        QVERIFY2(!log.contains(QStringLiteral("Timeout reached")), qPrintable(log.lines().join('\n')));
        QVERIFY(!log.contains(QStringLiteral("Less than")));
        QVERIFY(!log.contains(QStringLiteral("Skipping")));
        QVERIFY(!device->isRefreshing);
        QCOMPARE(device->ports["outputs"]["3"]["in"], Json::array({0, 3}));
        QCOMPARE(device->ports["outputs"]["3"]["routingVol"][0], Json(-6));
        QCOMPARE(int(device->ports["outputs"]["3"]["routingVol"].size()), count);
        QCOMPARE(device->ports["inputs"]["6"]["vol"][5], Json(-20));
        QCOMPARE(device->ports["outputs"]["2"]["vol"][1], Json(3));
        QCOMPARE(device->reach(), DeviceReach::reachable);
        // The client closed the connection: the fake's status connection is gone.
        QTRY_COMPARE(fake.findChildren<QTcpSocket *>().size(), 0);
    }

    void fifteenRowsEndAtTheReadLimit()
    {
        FakeAudioMatrix fake;
        QVERIFY(fake.listen());
        fake.missingRows = {15};
        fake.mix[14] = {{7, 2}};
        test::Sandbox sandbox;
        auto device = matrixDevice(sandbox, fake);
        device->ports["outputs"]["16"]["in"] = Json::array({4});
        test::LogCapture log;
        waitTask(device->getAllSettings());

        const QStringList lines = log.lines();
        const qsizetype timeout = lines.indexOf(QStringLiteral("Timeout reached after 8 seconds, closing socket"));
        const qsizetype fewer = lines.indexOf(QStringLiteral("Less than 16 </HMmx> occurrences received, closing socket"));
        QVERIFY2(timeout >= 0 && fewer > timeout, qPrintable(lines.join('\n')));
        QCOMPARE(device->ports["outputs"]["15"]["in"], Json::array({7}));
        // The output missing from the reply keeps its mix.
        QCOMPARE(device->ports["outputs"]["16"]["in"], Json::array({4}));
        QVERIFY(!device->isRefreshing);
    }

    void readsDoNotOverlapAndAClosedPageStopsOne()
    {
        FakeAudioMatrix fake;
        QVERIFY(fake.listen());
        fake.missingRows = {0};
        // The second half comes late, so the read is still on when the page closes.
        const QByteArray reply = fake.reply();
        fake.script = FakeAudioMatrix::cut(reply, {reply.size() / 2}, 1500);
        test::Sandbox sandbox;
        auto device = matrixDevice(sandbox, fake);
        test::LogCapture log;
        bool firstDone = false;
        auto first = [&]() -> QCoro::Task<> {
            co_await device->getAllSettings();
            firstDone = true;
        };
        auto running = first();
        QTRY_COMPARE(fake.statusReads(), 1);
        waitTask(device->getAllSettings());
        QVERIFY(log.contains(QStringLiteral("getAllSettings: Already refreshing, skipping")));
        QVERIFY(!firstDone);

        // Closing the page: the next line closes the connection, without the "Less than" line.
        device->dispose();
        waitTask(std::move(running));
        QVERIFY(!log.contains(QStringLiteral("Less than")));
        QVERIFY(!log.contains(QStringLiteral("Skipping")));
        QVERIFY(!device->isRefreshing);
        waitTask(device->getAllSettings());
        QVERIFY(log.contains(QStringLiteral("getAllSettings: Device is disposed, skipping")));
        QCOMPARE(fake.statusReads(), 1);
    }

    void unreachableMatrixLeavesThePortsAndSaysWhy()
    {
        const test::RefusingPort closed;
        QVERIFY(closed.isHeld());
        const quint16 port = closed.port();
        FakeAudioMatrix fake;
        test::Sandbox sandbox;
        auto device = matrixDevice(sandbox, fake);
        device->matrixPort = port;
        device->ports["outputs"]["1"]["in"] = Json::array({2});
        test::LogCapture log;
        waitTask(device->getAllSettings());
        QVERIFY(log.contains(QStringLiteral("Error connecting to 127.0.0.1: ")));
        QCOMPARE(device->ports["outputs"]["1"]["in"], Json::array({2}));
        QCOMPARE(device->reach(), DeviceReach::unreachable);
        QVERIFY(device->reachProblem().contains(QStringLiteral("did not answer on port %1").arg(port)));

        // Four tries, then the login fails.
        const ConnResult result = waitTask(device->login(device->item));
        QCOMPARE(result, ConnResult::failed);
        QCOMPARE(log.lines().filter(QStringLiteral("login: ")).size(), 4);
    }

    // A matrix that never answers a connect (its accept queue full, as when
    // it is switched off behind a router) or refuses it: four tries, then the
    // login fails and says why. A refusal ends each try at once: the four
    // are over long before one try's time-out would have run out four times.
    void loginThatCannotConnect_data()
    {
        QTest::addColumn<bool>("refuses");
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("bound_ms");
        QTest::newRow("never answers") << false << "connection timed out" << 60000;
        QTest::newRow("refuses") << true << "Connection refused" << 5000;
    }
    void loginThatCannotConnect()
    {
        QFETCH(bool, refuses);
        QFETCH(QString, why);
        QFETCH(int, bound_ms);
        const test::FullAcceptQueue silent;
        QVERIFY(silent.isFull());
        const test::RefusingPort closed;
        QVERIFY(closed.isHeld());
        FakeAudioMatrix fake;
        test::Sandbox sandbox;
        auto device = matrixDevice(sandbox, fake);
        device->matrixPort = refuses ? closed.port() : silent.port();
        test::LogCapture log;
        QCOMPARE(waitTask(device->login(device->item), std::chrono::milliseconds(bound_ms)), ConnResult::failed);
        QCOMPARE(log.lines().filter(QStringLiteral("login: ") + why).size(), 4);
        QVERIFY2(device->loginFailure.contains(QStringLiteral("did not take a connection on port %1 (%2)")
                                                   .arg(device->matrixPort)
                                                   .arg(why)),
                 qPrintable(device->loginFailure));

        // The process goes on: a login to a matrix that listens, after it.
        QVERIFY(fake.listen());
        device->matrixPort = fake.port();
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
    }

    // A matrix that drops every connection as soon as it takes it takes no
    // command either: that is no login, and the user is told why. One that
    // takes the connection and keeps it, as the matrix does, is a login.
    void loginNeedsAConnectionTheMatrixKeeps_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("logsIn");
        QTest::newRow("drops every connection at once") << int(test::PeerShape::droppingAtAccept) << false;
        QTest::newRow("keeps the connection") << int(test::PeerShape::acceptingSilent) << true;
    }
    void loginNeedsAConnectionTheMatrixKeeps()
    {
        QFETCH(int, shape);
        QFETCH(bool, logsIn);
        test::PeerShape peer{test::PeerShape::Kind(shape)};
        QVERIFY2(peer.problem().isEmpty(), qPrintable(peer.problem()));
        FakeAudioMatrix fake;
        test::Sandbox sandbox;
        auto device = matrixDevice(sandbox, fake, QStringLiteral("737"));
        device->matrixPort = peer.port();
        test::LogCapture log;
        const ConnResult result = waitTask(device->login(device->item));
        if (logsIn) {
            QCOMPARE(result, ConnResult::success);
            QVERIFY2(device->loginFailure.isEmpty(), qPrintable(device->loginFailure));
            return;
        }
        QCOMPARE(result, ConnResult::failed);
        QCOMPARE(log.lines().filter(QStringLiteral("login: ")).size(), 4);
        QVERIFY2(device->loginFailure.contains(QStringLiteral("dropped the connection on port %1 as soon as it took it")
                                                   .arg(peer.port())),
                 qPrintable(device->loginFailure));
    }

    // A page is open while a peer renames input 2; the user renames input 1
    // and saves, renames input 3 and saves, and the page closes: every name
    // is stored, and the page shows the peer's from the first save on.
    void aPeersRenameStaysBesideThePagesRenames()
    {
        FakeAudioMatrix fake;
        test::Sandbox sandbox;
        std::shared_ptr<Device> device = matrixDevice(sandbox, fake);
        DeviceData &store = sandbox.context().devices();
        waitTask(store.initDatabase());
        DeviceItem record = test::deviceRecord(-1, QStringLiteral("Audio"), 0, QStringLiteral("746"), 746);
        record.portnamelist = jsonEncode(device->ports);
        QVERIFY(waitTask(store.insertDevice(record)));
        device->item = record;
        const qint64 id = record.id.get();
        const auto shown = [&device](const PortList &ports) {
            QStringList names;
            for (const MatrixPort &port : ports)
                names << port.name;
            return names;
        };
        QVERIFY(test::peerChangesStoredMap(store, id, "portnamelist",
                                           [](Json &ports) { ports["inputs"]["2"]["name"] = "Peer mic"; }));
        QStringList inputs = shown(device->inputPorts());
        const QStringList outputs = shown(device->outputPorts());
        QVERIFY(inputs.size() == 16 && inputs[1] != QLatin1String("Peer mic"));
        inputs[0] = QStringLiteral("Lectern");
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        QCOMPARE(shown(device->inputPorts()).mid(0, 2), (QStringList{"Lectern", "Peer mic"}));
        inputs = shown(device->inputPorts());
        inputs[2] = QStringLiteral("Stage");
        QVERIFY(waitTask(device->setPortNames(inputs, outputs)).ok);
        standardDispose(sandbox.context(), device);
        waitTask(awaitPendingStandardDisposeWrite(sandbox.context()));

        const Json stored = test::storedMap(store, id, "portnamelist");
        QStringList names;
        for (int k = 1; k <= 3; ++k)
            names << jsonText(stored["inputs"][std::to_string(k)], "name");
        QCOMPARE(names, (QStringList{"Lectern", "Peer mic", "Stage"}));
        QCOMPARE(shown(device->inputPorts()).mid(0, 3), names);
    }

    void loginAndDemoTouchNothing()
    {
        FakeAudioMatrix fake;
        QVERIFY(fake.listen());
        test::Sandbox sandbox;
        auto device = matrixDevice(sandbox, fake);
        QCOMPARE(waitTask(device->login(device->item)), ConnResult::success);
        QCOMPARE(fake.connections(), 1);
        QCOMPARE(fake.statusReads(), 0);

        DeviceItem demo = device->item;
        demo.ipaddr = kDemoAddress;
        QCOMPARE(waitTask(device->login(demo)), ConnResult::success);
        waitTask(device->getAllSettings());
        QCOMPARE(waitTask(device->sendCommand(QStringLiteral("s out 1 remove in 1!"))), std::nullopt);
        QCOMPARE(fake.connections(), 1);
    }
};

QTEST_MAIN(TestKv746StatusPeer)
#include "tst_kv746_status_peer.moc"
