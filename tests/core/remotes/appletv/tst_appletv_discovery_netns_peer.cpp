// Apple TV discovery through the program's own mDNS querier against a real
// mDNS responder (python3-zeroconf), inside this test's own network
// namespace, where multicast reaches loopback only; and the controller
// following the scripted Apple TV from the default Companion port to the
// port it announces after moving.
#include "core/data/device_data.h"
#include "core/remotes/appletv/apple_tv_discovery.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/data/remote_pair_store.h"
#include "peers/appletv/fake_apple_tv.h"
#include "platform/mdns_browser.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QStandardPaths>
#include <QtTest>
#include <memory>

using namespace kelzo;
using namespace kelzo::appletv;
using test::waitTask;

namespace {

// A code of -1 stands for a run without a usable result: not started, timed out or crashed.
// Callers can therefore treat everything but 0 as failure.
struct Run
{
    int code = -1;
    QString out;
};

Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished() returns false when the program could not be started as well as after 20
    // seconds. The short wait after the kill lets the process be collected before QProcess is
    // destroyed.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(2000);
        return {};
    }
    // The exit code means nothing after a crash, so the exit status is looked at first. Standard
    // error follows standard output in the text, which puts the tool's own complaint into the
    // failure message of initTestCase.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// Builds one entry of the JSON array handed to the publishing script. The host differs per advert
// in these tests, and the address is given explicitly so that each service can sit on a loopback
// address of its own.
QJsonObject companionAdvert(const QString &name, int port, const QString &host, const QString &address)
{
    return {{"type", AppleTvDiscovery::kServiceType}, {"name", name}, {"port", port}, {"host", host},
            {"address", address}, {"txt", QJsonObject{{"rpMac", "2"}}}};
}

// The responder process: adverts are published until the object goes.
class Publisher
{
public:
    QString start(const QString &python, const QJsonArray &adverts)
    {
        const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR", QStringLiteral(".")) +
                               QStringLiteral("/tests/peers/dnssd/publish_services.py");
        // The adverts travel as one command-line argument of compact JSON. QProcess passes the
        // arguments as a list without a shell, so the quotes and the space in "Living Room" need
        // no escaping.
        m_process.start(python, {script, QString::fromUtf8(QJsonDocument(adverts).toJson(QJsonDocument::Compact)),
                                 QStringLiteral("127.0.0.1")});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("the responder did not start");
        // Blocks until the script prints its first line, for up to 30 seconds, since the tests
        // should not browse before the adverts are out. trimmed() takes off the line end before
        // the comparison with "ready".
        if (!m_process.waitForReadyRead(30000) || m_process.readLine().trimmed() != "ready")
            return QString::fromUtf8(m_process.readAllStandardError());
        return QString();
    }
    // Closing the script's standard input is the request to end, which gives it 5 seconds to
    // finish by itself before it is killed. The last wait collects a killed process; if it has
    // already finished, the call returns at once.
    ~Publisher()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

} // namespace

// The tests share m_python, which initTestCase fills in once the environment has been checked. A
// skip there skips the tests after it too, so they can rely on the namespace, the multicast route
// and the zeroconf module.
class TestAppleTvDiscoveryNetnsPeer : public QObject
{
    Q_OBJECT

    QString m_python;

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
            QSKIP("needs the ip tool (iproute2)");
        // With -o, ip prints one line per interface, and a new network namespace holds just the
        // loopback one. The trim matters: without it the final line end would make split() return
        // two parts for a single interface. This check has to come before the steps below, which
        // change the network settings.
        const Run links = run(QStringLiteral("ip"), {"-o", "link", "show"});
        if (links.code != 0 || links.out.trimmed().split(QLatin1Char('\n')).size() != 1)
            QSKIP("not inside a network namespace of its own (ctest runs this test in one where user namespaces are allowed)");
        // The system's Python, which has the Debian packages.
        m_python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                     : QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (m_python.isEmpty() || run(m_python, {"-c", "import zeroconf"}).code != 0)
            QSKIP("needs python3-zeroconf, the mDNS responder the adverts come from");
        // Loopback normally has neither the multicast flag nor a multicast route. Both are set
        // here so that mDNS queries and answers, which go to a multicast group within this range,
        // pass between the querier and the responder.
        for (const QStringList &step : {QStringList{"link", "set", "lo", "multicast", "on"},
                                        QStringList{"route", "add", "224.0.0.0/4", "dev", "lo"}}) {
            const Run r = run(QStringLiteral("ip"), step);
            QVERIFY2(r.code == 0, qPrintable("ip " + step.join(' ') + ": " + r.out));
        }
    }

    void findsTheCompanionServiceWithItsPort()
    {
        // The two services use different loopback addresses because the discovery keeps one entry
        // per address; on a shared one, the later advert would replace the earlier.
        Publisher publisher;
        const QString problem =
            publisher.start(m_python, {companionAdvert("Living Room", 49153, "living-room", "127.0.0.1"),
                                       companionAdvert("attic", 49160, "attic", "127.0.0.2")});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        MdnsBrowser browser;
        AppleTvDiscovery discovery(&browser);
        QSignalSpy changes(&discovery, &AppleTvDiscovery::devicesChanged);
        // The result is a list of its own, so it can still be compared after the discovery has
        // been disposed.
        const QList<AppleTvDiscoveredDevice> found = waitTask(discovery.browse(AppleTvDiscovery::kSweepBrowse_ms));
        waitTask(discovery.dispose());
        // "attic" comes first because case is ignored; by character code 'L' would sort before
        // 'a'.
        QCOMPARE(found, (QList<AppleTvDiscoveredDevice>{{"attic", "127.0.0.2", 49160},
                                                       {"Living Room", "127.0.0.1", 49153}}));
        // One signal for the start and one for each of the two devices makes three. It is a lower
        // bound, as the timing of a real responder is not under the test's control.
        QVERIFY(changes.size() >= 3);
    }

    // Two controllers run one after the other on the same stored record. The first pairs on the
    // default port and is disposed, then the Apple TV moves and its new port is advertised. The
    // second starts from the record without a port, and must reach the device, save 49153 and use
    // the existing pairing.
    void controllerFollowsTheMovedPort()
    {
        test::FakeAppleTv tv;
        // The PIN here has to match the one makeController submits, or the first pairing cannot
        // succeed.
        const QString problem = tv.start({QStringLiteral("1234"), QStringLiteral("normal"),
                                          AppleTvRemoteController::kDefaultPort});
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        test::Sandbox sandbox;
        DeviceData &store = sandbox.context().devices();
        waitTask(store.initDatabase());
        DeviceItem record = DeviceItem::fromMap(Json::parse(
            R"({"id":-1,"tag":"Den","ipaddr":"127.0.0.1","modelid":-1,"kvId":"-17","displayName":"Apple TV","listorder":0})"));
        QVERIFY(waitTask(store.insertDevice(record)));
        // Reads the store anew on each call, so that changes saved by a controller are seen. If no
        // id matches it returns a default DeviceItem.
        const auto storedRecord = [&] {
            for (const DeviceItem &item : store.allDevices)
                if (item.id.get() == record.id.get())
                    return item;
            return DeviceItem();
        };
        MdnsBrowser browser;
        // Each controller gets the record as it is stored at that moment, which is how the second
        // one comes by the pairing made by the first. The PIN is submitted from a zero timer,
        // after the signal handler has returned, so the controller is not entered again from
        // inside its own signal. With the controller as the timer's context, a pending submit is
        // dropped if the controller is destroyed first.
        const auto makeController = [&] {
            auto c = std::make_unique<AppleTvRemoteController>(storedRecord(), AppleTvRemoteServices{&store, &browser});
            QObject::connect(c.get(), &AppleTvRemoteController::pinRequestedChanged, c.get(), [raw = c.get()](bool on) {
                if (on)
                    QTimer::singleShot(0, raw, [raw] { raw->submitPin(QStringLiteral("1234")); });
            });
            return c;
        };

        // Without a stored port the default one is used, and nothing is stored.
        auto first = makeController();
        waitTask(first->ensureReady());
        QCOMPARE(first->connectionState(), RemoteConnectionState::ready);
        QCOMPARE(RemotePairStore::readAppleTvPort(storedRecord()), std::optional<int>());
        waitTask(first->dispose());

        // The advert is published after the move, so the announced port is one the Apple TV
        // already listens on.
        QVERIFY(tv.moveTo(49153));
        Publisher publisher;
        const QString published =
            publisher.start(m_python, {companionAdvert("Den", 49153, "den", "127.0.0.1")});
        QVERIFY2(published.isEmpty(), qPrintable(published));

        auto second = makeController();
        // There is no ensureReady() before this: send() has to bring up the connection itself,
        // including finding the new port.
        waitTask(second->send(RemoteKey::select));
        QCOMPARE(second->connectionState(), RemoteConnectionState::ready);
        QCOMPARE(RemotePairStore::readAppleTvPort(storedRecord()), std::optional<int>(49153));
        // A single select must arrive as two hid events.
        QVERIFY(tv.waitForEvents(QStringLiteral("hid"), 2));
        QCOMPARE(tv.events(QStringLiteral("paired")).size(), 1); // the stored pairing was proved, not made anew
        waitTask(second->dispose());
    }
};

QTEST_GUILESS_MAIN(TestAppleTvDiscoveryNetnsPeer)
#include "tst_appletv_discovery_netns_peer.moc"
