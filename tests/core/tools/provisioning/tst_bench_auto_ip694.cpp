// The IP694 channel bench: the manual channel queue and its refusals, the
// preview's simulated channels, Stop while the lane settles, a queued channel
// the scan misses, and a queued channel that the bench provisioned meanwhile,
// which is skipped.
#include "wizard_test_access.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

ProvisionJob ip694Job(bool preview)
{
    ProvisionJob job(QStringLiteral("c1"), std::nullopt, EndpointProductLine::kv763tr);
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    job.dryRun = preview;
    return job;
}

// The bench keeps the channel id in assignedMac, the field that the duplicate check in queue()
// depends on. The address follows from the port, so port 2 gets 10.8.1.2.
DeviceRegistryEntry holding(int port, const QString &channel, ProvisioningStatus status)
{
    DeviceRegistryEntry e = test::registryEntry(port, DeviceRole::decoder, status, QStringLiteral("10.8.1.%1").arg(port));
    e.assignedMac = channel;
    return e;
}

// replies is read when a scan runs, so a test can fill it after benchWith() has built the
// controller. The object must outlive the controller, since the service holds a bare pointer to
// it.
struct Ip694Scans {
    QList<ip694::Ip694ScanCandidate> replies;
    int scans = 0;
    static QCoro::Task<QList<ip694::Ip694ScanCandidate>> scan(Ip694Scans *self)
    {
        ++self->scans;
        co_return self->replies;
    }
};

} // namespace

class TestBenchAutoIp694 : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WizardFixture> m_fixture;
    Ip694Scans m_scans;

    // initialize() is awaited before the job is put in, so whatever it loads cannot replace the
    // test's job. The waits shortened below run in real time; the settle after a unit follows the
    // fixture's clock and ends when a test advances it.
    std::unique_ptr<AvBulkProvisionController> benchWith(const ProvisionJob &job)
    {
        AvBulkProvisionServices s = m_fixture->services();
        s.timings.benchPollDelays = {std::chrono::milliseconds(2), std::chrono::milliseconds(4),
                                     std::chrono::milliseconds(6)};
        s.timings.benchRepoll = std::chrono::milliseconds(2);
        s.timings.benchRunningWait = std::chrono::milliseconds(2);
        Ip694Scans *scans = &m_scans;
        // The lambda is no coroutine itself: it hands the pointer to a static coroutine as an
        // argument, which is copied into the frame. A coroutine lambda would read its captures
        // from the closure object, which may be gone when it resumes.
        s.scanIp694 = [scans] { return Ip694Scans::scan(scans); };
        auto controller = m_fixture->make(std::move(s));
        waitTask(controller->initialize());
        Access::job(*controller) = job;
        return controller;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<test::WizardFixture>();
        // init() runs before each data row too. Assigning keeps m_scans at the same address and
        // zeroes the scan count.
        m_scans = Ip694Scans{};
    }
    void cleanup() { m_fixture.reset(); }

    // In each row just one of queued and error is filled: queued holds the normalised id that must
    // end up in the queue, error the text of the refusal.
    void queue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("queued");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << QStringLiteral("  ") << QString() << QStringLiteral("Enter a channel id");
        QTest::newRow("seven octets") << QStringLiteral("2e-a4-7b-01-d5-16-00") << QString()
                                      << QStringLiteral("Need 8-octet channel id (e.g. 2e-a4-7b-01-d5-16-00-00)");
        // Six octets are widened to eight by appending 00-00, so 2EA47B01D516 becomes
        // 2e-a4-7b-01-d5-16-00-00; seven octets, as above, are refused rather than padded.
        QTest::newRow("a plain MAC is its decoder channel")
            << QStringLiteral("2EA47B01D516") << QStringLiteral("2e-a4-7b-01-d5-16-00-00") << QString();
        QTest::newRow("held by a registry entry")
            << QStringLiteral("2e-a4-7b-01-d5-20-00-00") << QString()
            << QStringLiteral("Channel 2e-a4-7b-01-d5-20-00-00 already queued or provisioned");
        QTest::newRow("held only by a failed entry")
            << QStringLiteral("2e-a4-7b-01-d5-21-00-00") << QStringLiteral("2e-a4-7b-01-d5-21-00-00") << QString();
    }
    void queue()
    {
        QFETCH(QString, text);
        QFETCH(QString, queued);
        QFETCH(QString, error);
        ProvisionJob job = ip694Job(false);
        // The entry on port 1 blocks its channel. The failed one on port 2 does not, so a unit
        // that failed can be queued for another try.
        job.registry = {holding(1, QStringLiteral("2e-a4-7b-01-d5-20-00-00"), ProvisioningStatus::provisioned),
                        holding(2, QStringLiteral("2e-a4-7b-01-d5-21-00-00"), ProvisioningStatus::failed)};
        auto c = benchWith(job);
        QCOMPARE(c->ip694Bench().queueIp694ManualChannel(text), !queued.isEmpty());
        QCOMPARE(c->ip694Bench().ip694QueueError().value_or(QString()), error);
        QCOMPARE(c->ip694Bench().ip694ManualChannelQueue(), queued.isEmpty() ? QStringList() : QStringList{queued});
        if (!queued.isEmpty()) {
            QVERIFY(test::jobLogged(c->job(), QStringLiteral("[bench] Queued manual IP694 channel ") + queued));
            // The same channel a second time is refused.
            QVERIFY(!c->ip694Bench().queueIp694ManualChannel(text));
            // The message names the normalised id, so in the plain MAC row it differs from the
            // text typed.
            QCOMPARE(*c->ip694Bench().ip694QueueError(), QStringLiteral("Channel ") + queued + QStringLiteral(" already queued or provisioned"));
            c->ip694Bench().clearIp694ManualChannelQueue();
            QCOMPARE(c->ip694Bench().ip694ManualChannelQueueLength(), 0);
            QVERIFY(!c->ip694Bench().ip694QueueError());
        }
    }

    void previewSimulatesOneChannelAfterAnother()
    {
        auto c = benchWith(ip694Job(true));
        QVERIFY(c->bench().usesIp694MacBench());
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_COMPARE(c->job().registry.size(), 1);
        QTRY_VERIFY(c->bench().benchSettling(DeviceRole::decoder));
        // Simulated channels differ in the sixth octet, 01 for the first and 02 for the next.
        QCOMPARE(c->job().registry.first().assignedMac, std::optional<QString>(QStringLiteral("2e-a4-7b-01-d5-01-00-00")));
        // The lane takes nothing while it settles; moving the clock on by 4000 ms ends that.
        m_fixture->clock().advance(4000);
        QTRY_COMPARE(c->job().registry.size(), 2);
        QCOMPARE(c->job().registry.last().assignedMac, std::optional<QString>(QStringLiteral("2e-a4-7b-01-d5-02-00-00")));
        QCOMPARE(m_scans.scans, 0);
        c->bench().stopBenchAuto();
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    void stopWhileTheLaneSettlesEndsTheLoop()
    {
        auto c = benchWith(ip694Job(true));
        QVERIFY(!c->bench().startBenchAuto());
        QCOMPARE(Access::benchLoopsRunning(*c), 1);
        QTRY_VERIFY(c->bench().benchSettling(DeviceRole::decoder));
        // Waits for the lane to finish its work, so that its last registry or log change comes
        // before the copies below and not after them.
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
        c->bench().stopBenchAuto();
        // Copied before the event loop runs again, so a pass the loop still makes after Stop shows
        // up as a difference.
        const QList<DeviceRegistryEntry> registry = c->job().registry;
        const QStringList log = c->job().logLines;
        QTRY_COMPARE(Access::benchLoopsRunning(*c), 0);
        // A loop still running would take the next simulated channel once the settle is over.
        m_fixture->clock().advance(4000);
        QCoreApplication::processEvents();
        QCOMPARE(c->job().registry, registry);
        QCOMPARE(c->job().logLines, log);
        QCOMPARE(m_scans.scans, 0);
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
    }

    void noRepliesSaysWhatToCheck()
    {
        auto c = benchWith(ip694Job(false));
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(c->bench().benchAutoStatusLine()->startsWith(QStringLiteral("No IP694 scan replies")));
        c->bench().stopBenchAuto();
    }

    void aQueuedChannelTheScanMissesIsStillTaken()
    {
        auto c = benchWith(ip694Job(false));
        QVERIFY(c->ip694Bench().queueIp694ManualChannel(QStringLiteral("2e-a4-7b-01-d5-30-00-00")));
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(test::jobLogged(c->job(), QStringLiteral("[bench] Using queued channel 2e-a4-7b-01-d5-30-00-00 (scan miss — operator override)")));
        QCOMPARE(c->ip694Bench().ip694ManualChannelQueueLength(), 0);
        c->bench().stopBenchAuto();
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    void aQueuedChannelProvisionedMeanwhileIsSkipped()
    {
        auto c = benchWith(ip694Job(false));
        const QString id = QStringLiteral("2e-a4-7b-01-d5-31-00-00");
        // Queued while the registry is still empty: with the entry already there the queue would
        // refuse the channel.
        QVERIFY(c->ip694Bench().queueIp694ManualChannel(id));
        // The scan-driven pass got to the same unit first.
        Access::job(*c).registry = {holding(1, id, ProvisioningStatus::provisioned)};
        ip694::Ip694ScanCandidate seen;
        seen.channelId = id;
        seen.address = QStringLiteral("10.8.1.1");
        seen.deviceType = 24;
        // The scan offers the same channel, so both ways to the unit have to turn it down: the
        // queue with the log line, the scan by finding no unused channel.
        m_scans.replies = {seen};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(test::jobLogged(c->job(), QStringLiteral("[bench] Queued channel ") + id + QStringLiteral(" already provisioned — skipped")));
        QTRY_COMPARE(*c->bench().benchAutoStatusLine(), QStringLiteral("No new unused decoder channels at 192.168.0.200 — waiting…"));
        QCOMPARE(c->job().registry.size(), 1);
        // The skip must not use up a device number.
        QCOMPARE(c->bench().benchDeviceIndexSeq(), 0);
        c->bench().stopBenchAuto();
    }
};

QTEST_GUILESS_MAIN(TestBenchAutoIp694)
#include "tst_bench_auto_ip694.moc"
