// The scanner controller with probes handed in: one run at a time, cancel,
// throttled notifications on a test clock, stale marks across sweeps, marks
// across a stopped sweep, range choices, import and clearing.
#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "core/tools/network_scanner/scanner_session_store.h"
#include "platform/kelzo_exception.h"
#include "platform/services.h"
#include "core/tools/network_scanner/fixed_network_info.h"
#include "support/manual_notify_clock.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;
using test::waitTask;

namespace {

using ManualClock = test::ManualNotifyClock;

// Holds probes until opened.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return m_open; }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

const QString kNoAddress = QString::fromUtf8("No Wi\u2011Fi or wired network address found on this computer — enter the "
                                             "range to scan");

} // namespace

class TestScannerController : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::Sandbox> m_sandbox;
    std::shared_ptr<ManualClock> m_clock;
    test::FixedNetworkInfo m_network;
    QSet<QString> m_alive;
    Gate *m_gate = nullptr;
    // This host waits for a gate of its own.
    QString m_lastHost;
    Gate *m_lastGate = nullptr;
    int m_probes = 0;

    NetworkScannerServices services()
    {
        NetworkScannerServices s;
        AppContext &context = m_sandbox->context();
        s.devices = &context.devices();
        s.catalog = &context.catalog();
        s.settings = &context.settings();
        s.network = &m_network;
        s.clock = m_clock;
        s.probe = [this](QString host) -> QCoro::Task<HostProbeResult> {
            ++m_probes;
            QPointer<Gate> gate = m_gate;
            if (host == m_lastHost && m_lastGate && !m_lastGate->isOpen())
                gate = m_lastGate;
            if (gate && !gate->isOpen())
                co_await qCoro(gate.data(), &Gate::opened);
            co_return HostProbeResult{m_alive.contains(host), m_alive.contains(host) ? 5 : 0};
        };
        return s;
    }

    std::unique_ptr<NetworkScannerController> controller()
    {
        auto c = std::make_unique<NetworkScannerController>(services());
        waitTask(c->initialize());
        c->setAutoEnrich(false);
        return c;
    }

    static QStringList ips(const QList<ScannedHostPtr> &hosts)
    {
        QStringList out;
        for (const auto &h : hosts)
            out << h->ip;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<test::Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
        m_clock = std::make_shared<ManualClock>();
        m_network.addresses.clear();
        m_network.defaultGateway = QHostAddress();
        m_alive.clear();
        m_gate = nullptr;
        m_lastHost.clear();
        m_lastGate = nullptr;
        m_probes = 0;
    }
    void cleanup() { m_sandbox.reset(); }

    void initialState()
    {
        auto c = controller();
        // No address of this computer to take it from: no guessed range.
        QCOMPARE(c->startIp(), QString());
        QCOMPARE(c->endIp(), QString());
        QCOMPARE(c->statusMessage().value_or(QString()), kNoAddress);
        QCOMPARE(c->targetProfileId(), QStringLiteral("local-wifi"));
        QCOMPARE(c->filter(), ScanResultsFilter::alive);
        QVERIFY(!c->products().isEmpty());
        // Sorted by the number of the product: -21 first, 759 last.
        QCOMPARE(c->products().first().kvId, QStringLiteral("-21"));
        QCOMPARE(c->products().last().kvId, QStringLiteral("759"));
    }

    void localSubnet_data()
    {
        QTest::addColumn<QList<InterfaceAddress>>("addresses");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("status");
        InterfaceAddress loop = test::interfaceAddress("127.0.0.1", false);
        loop.loopback = true;
        InterfaceAddress bridge = test::interfaceAddress("172.17.0.1", false);
        bridge.interfaceName = QStringLiteral("docker0");
        bridge.virtualInterface = true;
        const InterfaceAddress linkLocal = test::interfaceAddress("169.254.7.8", false);
        QTest::newRow("Wi-Fi") << QList<InterfaceAddress>{loop, test::interfaceAddress("10.20.30.40", true)} << QString()
                               << "10.20.30.1" << QString::fromUtf8("Using Wi\u2011Fi subnet from 10.20.30.40");
        QTest::newRow("wired only") << QList<InterfaceAddress>{loop, test::interfaceAddress("10.20.30.40", false)} << QString()
                                    << "10.20.30.1" << QStringLiteral("Using subnet from 10.20.30.40");
        QTest::newRow("wired on the default route")
            << QList<InterfaceAddress>{loop, bridge, test::interfaceAddress("10.1.1.5", false), test::interfaceAddress("192.168.50.9", false)}
            << "192.168.50.1" << "192.168.50.1" << QStringLiteral("Using subnet from 192.168.50.9");
        QTest::newRow("loopback, bridge and link-local only")
            << QList<InterfaceAddress>{loop, bridge, linkLocal} << QString() << "" << kNoAddress;
    }
    void localSubnet()
    {
        QFETCH(QList<InterfaceAddress>, addresses);
        QFETCH(QString, gateway);
        QFETCH(QString, start);
        QFETCH(QString, status);
        m_network.addresses = addresses;
        m_network.defaultGateway = QHostAddress(gateway);
        auto c = controller();
        QCOMPARE(c->startIp(), start);
        QCOMPARE(c->endIp(), start.isEmpty() ? QString() : start.chopped(1) + QStringLiteral("254"));
        QCOMPARE(c->statusMessage().value_or(QString()), status);
    }

    void rangeChoices()
    {
        auto c = controller();
        c->selectTargetProfile(QStringLiteral("kv735-736-factory-ip"));
        QCOMPARE(c->startIp(), QStringLiteral("192.168.168.254"));
        QCOMPARE(c->endIp(), QStringLiteral("192.168.168.254"));
        QCOMPARE(c->statusMessage().value_or(QString()), QStringLiteral("Target: KV-735 / KV-736 factory IP"));
        QCOMPARE(c->activeTargetProfile()->id, QStringLiteral("kv735-736-factory-ip"));
        c->setEndIp(QStringLiteral(" 192.168.168.250 "));
        QCOMPARE(c->endIp(), QStringLiteral("192.168.168.250"));
        QCOMPARE(c->targetProfileId(), QStringLiteral("custom-range"));
        QVERIFY(!c->activeTargetProfile());
    }

    // A refused range says which end is wrong, and how many addresses a range
    // too large holds; an edit of the range clears the marks.
    void invalidRangeScansNothing_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("startError");
        QTest::addColumn<QString>("endError");
        QTest::newRow("end before start") << "192.168.1.254" << "192.168.1.1"
                                          << "End IP 192.168.1.1 comes before Start IP 192.168.1.254." << ""
                                          << "Below the start address";
        QTest::newRow("too many") << "10.0.0.0" << "10.0.255.255"
                                  << QString::fromUtf8("10.0.0.0 – 10.0.255.255 holds 65,536 addresses.")
                                  << "65,536 addresses (max 1025)" << "65,536 addresses (max 1025)";
        QTest::newRow("one more than allowed") << "10.0.0.0" << "10.0.4.1"
                                               << QString::fromUtf8("10.0.0.0 – 10.0.4.1 holds 1,026 addresses.")
                                               << "1,026 addresses (max 1025)" << "1,026 addresses (max 1025)";
        QTest::newRow("start not an address") << "192.168.1" << "192.168.1.9"
                                              << "Start IP \"192.168.1\" is not an IPv4 address."
                                              << "Not an IPv4 address" << "";
        QTest::newRow("both empty") << "" << "" << "Start IP is empty. End IP is empty." << "Enter an address"
                                    << "Enter an address";
    }
    void invalidRangeScansNothing()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, detail);
        QFETCH(QString, startError);
        QFETCH(QString, endError);
        auto c = controller();
        c->setStartIp(start);
        c->setEndIp(end);
        waitTask(c->startScan());
        QCOMPARE(c->errorMessage().value_or(QString()),
                 QStringLiteral("Enter a valid IP range (max 1025 addresses). ") + detail);
        QCOMPARE(c->rangeFieldErrors().start.value_or(QString()), startError);
        QCOMPARE(c->rangeFieldErrors().end.value_or(QString()), endError);
        QVERIFY(!c->isScanning());
        QCOMPARE(m_probes, 0);
        c->setEndIp(end);
        QVERIFY(!c->rangeFieldErrors().any());
    }

    // Many host updates inside 75 ms of the clock give no notification of
    // their own; the pending flush comes once the clock has moved 75 ms.
    void throttledNotifications()
    {
        auto c = controller();
        c->setStartIp(QStringLiteral("127.0.0.1"));
        c->setEndIp(QStringLiteral("127.0.0.20"));
        m_alive = {QStringLiteral("127.0.0.4")};
        Gate gate;
        m_gate = &gate;
        int notifications = 0;
        Gate last;
        m_lastHost = QStringLiteral("127.0.0.20");
        m_lastGate = &last;
        connect(c.get(), &NetworkScannerController::changed, this, [&] { ++notifications; });
        auto running = c->startScan();
        // The two forced notifications of the start; the twenty probing updates wait.
        QTRY_COMPARE(c->probingCount(), 20);
        QCOMPARE(notifications, 2);
        QVERIFY(m_clock->pending());
        gate.open();
        QTRY_COMPARE(c->progressDone(), 19);
        QCOMPARE(notifications, 2);
        m_clock->advance(74);
        QCOMPARE(notifications, 2);
        m_clock->advance(1);
        QCOMPARE(notifications, 3);
        QVERIFY(!m_clock->pending());
        last.open();
        waitTask(std::move(running));
        // The end of the run is told at once.
        QCOMPARE(notifications, 4);
        QVERIFY(!c->isScanning());
        QCOMPARE(c->aliveCount(), 1);
        QCOMPARE(c->statusMessage().value_or(QString()),
                 QStringLiteral("Found 1 reachable — use Enrich details for ports and web info"));
    }

    void secondStartIgnoredAndCancel()
    {
        auto c = controller();
        c->setStartIp(QStringLiteral("127.0.0.1"));
        c->setEndIp(QStringLiteral("127.0.0.60"));
        m_alive = {QStringLiteral("127.0.0.2")};
        Gate gate;
        m_gate = &gate;
        auto running = c->startScan();
        // The fast profile's batches hold 48 addresses.
        QTRY_COMPARE(m_probes, 48);
        QCOMPARE(c->phase(), ScanPhase::subnet);
        waitTask(c->startScan());
        QCOMPARE(m_probes, 48);
        c->cancelScan();
        QCOMPARE(c->statusMessage().value_or(QString()), QStringLiteral("Scan stopped"));
        QVERIFY(c->cancelRequested());
        gate.open();
        waitTask(std::move(running));
        // The first batch ran to its end; nothing after it started.
        QCOMPARE(m_probes, 48);
        QCOMPARE(c->hosts().size(), 48);
        for (const auto &h : c->hosts())
            QCOMPARE(h->state, ScannedHostState::pending);
        QCOMPARE(c->phase(), ScanPhase::idle);
        QVERIFY(!c->isScanning());
        QCOMPARE(c->statusMessage().value_or(QString()), QStringLiteral("Scan stopped"));
        const auto stored = waitTask(m_sandbox->context().settings().get(ScannerSessionStore::kKey));
        QVERIFY(stored);
        QVERIFY(stored->contains(QStringLiteral("\"aliveIps\":[]")));
    }

    // A smaller second range leaves the hosts of the first that answered
    // then as stale, listed last and still under "Alive".
    void smallerSecondRangeLeavesStaleHosts()
    {
        auto c = controller();
        c->setStartIp(QStringLiteral("127.0.0.1"));
        c->setEndIp(QStringLiteral("127.0.0.10"));
        m_alive = {QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.7")};
        waitTask(c->startScan());
        QCOMPARE(ips(c->visibleHosts()), (QStringList{"127.0.0.3", "127.0.0.7"}));
        c->setEndIp(QStringLiteral("127.0.0.5"));
        waitTask(c->startScan());
        QCOMPARE(c->aliveCount(), 1);
        QCOMPARE(c->staleCount(), 1);
        QCOMPARE(ips(c->visibleHosts()), (QStringList{"127.0.0.3", "127.0.0.7"}));
        QVERIFY(c->hosts().at(6)->stale);
        QCOMPARE(c->switchCandidateIps(), QStringList{QStringLiteral("127.0.0.3")});
        c->setFilter(ScanResultsFilter::all);
        QCOMPARE(c->visibleHosts().size(), 10);
        QCOMPARE(c->visibleHosts().last()->ip, QStringLiteral("127.0.0.7"));
        c->clearStaleEntries();
        QCOMPARE(c->hosts().size(), 9);
        QCOMPARE(c->aliveCount(), 1);
        QCOMPARE(c->statusMessage().value_or(QString()), QStringLiteral("Last-seen entries cleared"));
    }

    // A stopped sweep gives the hosts it did not hear from again what they
    // showed before it (reachable, marked, ready to import), and a Stop
    // before the sweep begins sends no probe. The marked and the importable
    // counts agree before, after the Stop, after a full sweep in which a
    // marked host did not answer (it is last seen and its mark counts no
    // more) and after one in which it answers again.
    void marksSurviveAStop_data()
    {
        QTest::addColumn<bool>("beforeTheSweep");
        QTest::newRow("stopped while probing") << false;
        QTest::newRow("stopped before the sweep") << true;
    }
    void marksSurviveAStop()
    {
        QFETCH(bool, beforeTheSweep);
        NetworkScannerServices s = services();
        Gate permission;
        bool holdPermission = false;
        s.localNetworkPermission = [&permission, &holdPermission]() -> QCoro::Task<void> {
            if (holdPermission && !permission.isOpen())
                co_await qCoro(&permission, &Gate::opened);
        };
        NetworkScannerController c(s);
        waitTask(c.initialize());
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.0.60"));
        const QStringList marked{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.55")};
        m_alive = {marked.begin(), marked.end()};
        waitTask(c.startScan());
        const ProductItem product = *m_sandbox->context().catalog().byKvId(QStringLiteral("758"));
        for (const ScannedHostPtr &h : c.hosts())
            if (marked.contains(h->ip))
                c.setHostProduct(h, product);
        const auto counts = [&c] { return QPair<int, int>(c.markedCount(), c.importableCount()); };
        QCOMPARE(counts(), qMakePair(2, 2));
        const int probesBefore = m_probes;

        Gate gate;
        m_gate = &gate;
        holdPermission = beforeTheSweep;
        auto running = c.startScan();
        if (beforeTheSweep)
            QTRY_VERIFY(c.isScanning());
        else
            QTRY_COMPARE(m_probes, probesBefore + 48); // .2 being probed, .55 not reached
        c.cancelScan();
        permission.open();
        gate.open();
        waitTask(std::move(running));
        QVERIFY(!c.isScanning());
        QCOMPARE(m_probes, probesBefore + (beforeTheSweep ? 0 : 48));
        for (const ScannedHostPtr &h : c.hosts()) {
            if (!marked.contains(h->ip))
                continue;
            QVERIFY2(h->managed && !h->stale && h->state == ScannedHostState::alive, qPrintable(h->ip));
            QCOMPARE(h->latencyMs, std::optional<int>(5));
            QCOMPARE(h->tag, QStringLiteral("KV-758-") + h->ip.section(u'.', -1));
        }
        QCOMPARE(counts(), qMakePair(2, 2));
        QCOMPARE(c.aliveCount(), 2);
        QCOMPARE(c.statusMessage().value_or(QString()), QStringLiteral("Scan stopped · 2 reachable"));
        QCOMPARE(ips(c.visibleHosts()), marked);
        c.setFilter(ScanResultsFilter::managed);
        QCOMPARE(ips(c.visibleHosts()), marked);

        m_gate = nullptr;
        m_alive = {QStringLiteral("127.0.0.2")};
        waitTask(c.startScan());
        QVERIFY(c.hosts().at(54)->stale && c.hosts().at(54)->managed);
        QCOMPARE(counts(), qMakePair(1, 1));
        QCOMPARE(ips(c.visibleHosts()), QStringList{QStringLiteral("127.0.0.2")});
        m_alive = {marked.begin(), marked.end()};
        waitTask(c.startScan());
        QCOMPARE(counts(), qMakePair(2, 2));
    }

    void importMarked()
    {
        auto c = controller();
        QVERIFY(!waitTask(c->importMarked()));
        QCOMPARE(c->errorMessage().value_or(QString()),
                 QStringLiteral("Mark devices, choose a product and tag for each, then import."));

        c->setStartIp(QStringLiteral("127.0.0.1"));
        c->setEndIp(QStringLiteral("127.0.0.4"));
        m_alive = {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")};
        waitTask(c->startScan());
        const ScannedHostPtr host = c->visibleHosts().first();
        const ProductItem product = *m_sandbox->context().catalog().byKvId(QStringLiteral("758"));
        c->setHostProduct(host, product);
        QVERIFY(host->managed);
        QCOMPARE(host->tag, QStringLiteral("KV-758-2"));
        c->setHostTag(host, QStringLiteral("Rack A "));
        QCOMPARE(c->importableCount(), 1);
        QCOMPARE(c->importPreviews().size(), 1);
        const auto result = waitTask(c->importMarked());
        QVERIFY(result);
        QCOMPARE(result->imported, 1);
        QCOMPARE(c->statusMessage().value_or(QString()), QStringLiteral("Imported 1, skipped 0, failed 0"));
        QCOMPARE(host->existingDeviceTag.value_or(QString()), QStringLiteral("Rack A"));
        QVERIFY(!host->managed);
        QVERIFY(!c->isImporting());
        c->setFilter(ScanResultsFilter::inList);
        QCOMPARE(ips(c->visibleHosts()), QStringList{QStringLiteral("127.0.0.2")});
    }

    // A store that throws during the import: the import ends, its text is
    // the error and the import can be tried again.
    void importWhoseStoreThrows()
    {
        NetworkScannerServices s = services();
        s.importDrafts = [](QList<DeviceImportDraft>) -> QCoro::Task<DeviceImportResult> {
            throw KelzoException(QStringLiteral("disk full"));
            co_return DeviceImportResult{};
        };
        NetworkScannerController c(s);
        waitTask(c.initialize());
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.2"));
        c.setEndIp(QStringLiteral("127.0.0.2"));
        m_alive = {QStringLiteral("127.0.0.2")};
        waitTask(c.startScan());
        c.setHostProduct(c.hosts().first(), *m_sandbox->context().catalog().byKvId(QStringLiteral("735")));
        QTest::ignoreMessage(QtWarningMsg, "Scanner: import failed: disk full");
        QVERIFY(!waitTask(c.importMarked()));
        QVERIFY(!c.isImporting());
        QCOMPARE(c.errorMessage().value_or(QString()), QStringLiteral("disk full"));
        QCOMPARE(c.importableCount(), 1);
        c.dismissError();
        QVERIFY(!c.errorMessage());
    }

    void marksAndSuggestions()
    {
        auto c = controller();
        c->setStartIp(QStringLiteral("127.0.0.1"));
        c->setEndIp(QStringLiteral("127.0.0.1"));
        m_alive = {QStringLiteral("127.0.0.1")};
        waitTask(c->startScan());
        const ScannedHostPtr host = c->hosts().first();
        host->kvId = QStringLiteral("735");
        QCOMPARE(c->suggestedProductForHost(*host)->kvId, QStringLiteral("735"));
        c->toggleManaged(host, true);
        QCOMPARE(c->productForHost(*host)->kvId, QStringLiteral("735"));
        QCOMPARE(host->tag, QStringLiteral("KV-735-1"));
        c->setHostCredentials(host, QStringLiteral("secret"), std::nullopt);
        QCOMPARE(host->password, QStringLiteral("secret"));
        QCOMPARE(host->username, QStringLiteral("admin"));
        QCOMPARE(c->markedCount(), 1);
        c->clearMarks();
        QCOMPARE(c->markedCount(), 0);
        waitTask(c->clearAllResults());
        QVERIFY(c->hosts().isEmpty());
        QCOMPARE(c->statusMessage().value_or(QString()), QStringLiteral("Results cleared — next scan starts fresh"));
    }

    // Disposed while a sweep runs: the sweep ends without a word.
    void disposeDuringASweep()
    {
        auto c = controller();
        c->setStartIp(QStringLiteral("127.0.0.1"));
        c->setEndIp(QStringLiteral("127.0.0.5"));
        Gate gate;
        m_gate = &gate;
        int notifications = 0;
        auto running = c->startScan();
        QTRY_COMPARE(m_probes, 5);
        connect(c.get(), &NetworkScannerController::changed, this, [&] { ++notifications; });
        c->dispose();
        gate.open();
        waitTask(std::move(running));
        QCOMPARE(notifications, 0);
        QVERIFY(!c->isScanning());
    }
};

QTEST_GUILESS_MAIN(TestScannerController)
#include "tst_scanner_controller.moc"
