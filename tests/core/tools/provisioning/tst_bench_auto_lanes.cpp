// Bench auto of the pair bench over units in memory and factory addresses
// the test fills: both lanes at once, the wait at the new address with its
// MAC check, the settle before the next pair, a silent unit, errors that
// pause and "IP pool" errors that stop, Stop during a lane and while both
// lanes sleep, the stall hint, the clearing of failed entries, and the
// operator's single provisions with the device numbers they share with the
// lanes.
#include "wizard_test_access.h"

#include "core/tools/provisioning/wizard/bench_role_track_ui.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// A live pair-bench job: manual cabling, no port plan, kv687 pools.
ProvisionJob benchJob(bool preview, bool fastMode)
{
    ProvisionJob job(QStringLiteral("b1"), std::nullopt, EndpointProductLine::kv687);
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = false;
    job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
    job.macSalt = 0;
    job.dryRun = preview;
    // With fastMode on, a lane goes from apply straight to settling; with it off, the unit must
    // first answer at its new address, and AssignedReads plays that answer.
    job.fastMode = fastMode;
    return job;
}

// What answers at an assigned address: nothing until the test lets an
// address answer, then the MAC the registry holds for it, rewritten as the
// test says; a held read waits until released.
struct AssignedReads {
    QStringList live;
    // Identity until a test replaces it. It also sees the empty string when no entry matches the
    // address.
    std::function<QString(const QString &)> rewriteMac = [](const QString &mac) { return mac; };
    int reads = 0;
    bool hold = false;
    // Shared, because init() replaces the whole struct: a coroutine still waiting keeps the old
    // latch through its own copy.
    std::shared_ptr<SignalLatch> latch = std::make_shared<SignalLatch>();

    // job and ip are taken by value so that they live in the coroutine frame across the wait. live
    // and rewriteMac are looked up after it, so a test can decide the answer while the read is
    // held.
    static QCoro::Task<std::optional<BenchFactorySettings>> read(AssignedReads *self, ProvisionJob job, QString ip)
    {
        ++self->reads;
        if (self->hold) {
            const std::shared_ptr<SignalLatch> held = self->latch;
            co_await qCoro(held.get(), &SignalLatch::released);
        }
        // nullopt stands for a unit that does not answer, which is different from an answer with
        // an empty MAC.
        if (!self->live.contains(ip))
            co_return std::nullopt;
        QString mac;
        // There is no break, so of several entries with this address and a MAC the last in the
        // registry decides.
        for (const DeviceRegistryEntry &e : std::as_const(job.registry))
            if (e.assignedIp == ip && e.assignedMac)
                mac = *e.assignedMac;
        co_return BenchFactorySettings{ip, self->rewriteMac(mac)};
    }
};

QCoro::Task<std::optional<BenchFactorySettings>> enrichFails(QString text)
{
    // The co_return below is not reached, but it makes this function a coroutine, so the exception
    // is stored in the task and thrown where the task is awaited. In a plain function the throw
    // would leave the call itself.
    throw KelzoException(text);
    co_return std::nullopt;
}

// Every status line the controller showed, in order.
QStringList *watchStatusLines(AvBulkProvisionController &c)
{
    // The list lives as long as the controller: the destroyed handler deletes it, so a test must
    // not read it after the controller is gone.
    auto *lines = new QStringList;
    QObject::connect(&c, &AvBulkProvisionController::changed, &c, [lines, &c] {
        // Repeats in a row are dropped. The line is sampled at each changed signal, so one that is
        // overwritten before the next signal is not recorded.
        if (c.bench().benchAutoStatusLine() && (lines->isEmpty() || lines->last() != *c.bench().benchAutoStatusLine()))
            lines->append(*c.bench().benchAutoStatusLine());
    });
    QObject::connect(&c, &QObject::destroyed, &c, [lines] { delete lines; });
    return lines;
}

// Searches from the back, so the newest entry of the role wins. It returns a copy that stays as it
// was when the registry changes later, which the callers rely on when they compare addresses
// afterwards.
std::optional<DeviceRegistryEntry> entryOf(const ProvisionJob &job, DeviceRole role)
{
    for (auto it = job.registry.crbegin(); it != job.registry.crend(); ++it)
        if (it->role == role)
            return *it;
    return std::nullopt;
}

} // namespace

class TestBenchAutoLanes : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WizardFixture> m_fixture;
    AssignedReads m_reads;
    // Must be set before benchWith(), which copies it into the services; when empty, the fixture's
    // own function stays in place.
    std::function<QCoro::Task<std::optional<BenchFactorySettings>>(ProvisionJob, BenchFactorySettings)> m_enrich;

    // The shortened waits are real time, so the polls and the confirm reads run through in
    // milliseconds. The settle pause and the stall hint follow the fixture's clock and move when a
    // test advances it. The job is put in after initialize() has ended, so it is the one the lanes
    // work on.
    std::unique_ptr<AvBulkProvisionController> benchWith(const ProvisionJob &job)
    {
        AvBulkProvisionServices s = m_fixture->services();
        s.timings.benchPollDelays = {std::chrono::milliseconds(2), std::chrono::milliseconds(4),
                                     std::chrono::milliseconds(6)};
        s.timings.benchRepoll = std::chrono::milliseconds(2);
        s.timings.benchRunningWait = std::chrono::milliseconds(2);
        s.timings.benchConfirmInterval = std::chrono::milliseconds(1);
        AssignedReads *reads = &m_reads;
        // The closure captures a plain pointer and passes the arguments on to a static coroutine,
        // so nothing is read from the closure after a suspension.
        s.readAssigned = [reads](ProvisionJob j, QString ip) { return AssignedReads::read(reads, std::move(j), std::move(ip)); };
        if (m_enrich)
            s.enrichFactorySettings = m_enrich;
        auto controller = m_fixture->make(std::move(s));
        waitTask(controller->initialize());
        Access::job(*controller) = job;
        return controller;
    }
    // Taken from a throwaway job of the same helper, so units are put where the lanes look for
    // them.
    QString factoryIp(DeviceRole role) const { return benchJob(false, true).factoryIpFor(role); }
    void putUnits(const QString &encoderMac, const QString &decoderMac)
    {
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), encoderMac};
        m_fixture->bench().decoder = BenchFactorySettings{factoryIp(DeviceRole::decoder), decoderMac};
    }
    void takeUnits()
    {
        m_fixture->bench().encoder.reset();
        m_fixture->bench().decoder.reset();
    }
    // Stops bench auto and lets every read and lane end before the fakes go.
    void stop(AvBulkProvisionController &c)
    {
        // Stopping comes first, so a read released below cannot lead the loop on to the next unit.
        c.bench().stopBenchAuto();
        // hold goes off before the release so that a read that starts afterwards does not wait on
        // the latch.
        m_reads.hold = false;
        m_reads.latch->release();
        // On a timeout QTRY_VERIFY returns from this helper alone; the test is marked failed but
        // its caller goes on.
        QTRY_VERIFY(c.bench().benchBusyRoles().isEmpty());
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<test::WizardFixture>();
        m_reads = AssignedReads{};
        m_enrich = nullptr;
    }
    void cleanup() { m_fixture.reset(); }

    void startIsRefusedOutsideTheBench()
    {
        auto c = benchWith(test::switchIsolatedJob(QStringLiteral("s"), SwitchModel::kv735, 6, {5, 6},
                                                   QStringLiteral("10.0.0.9")));
        QVERIFY(!c->bench().usesBenchAuto());
        // The result converts to false here as well as in the tests where bench auto does start,
        // so the refusal is read from the state below.
        QVERIFY(!c->bench().startBenchAuto());
        QVERIFY(!c->bench().benchAutoActive());
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
        QVERIFY(!c->bench().benchAutoStatusLine());
    }

    void bothLanesProvisionConfirmSettleAndTakeTheNextPair()
    {
        auto c = benchWith(benchJob(false, false));
        QVERIFY(c->bench().usesAdHocPairProvisioning());
        QStringList *lines = watchStatusLines(*c);
        putUnits(QStringLiteral("00:11:22:33:44:01"), QStringLiteral("00:11:22:33:44:02"));
        QVERIFY(!c->bench().startBenchAuto());
        // Checked without a wait: the first pass runs inside startBenchAuto() up to its first
        // suspension, and both lines must have been shown by then.
        QCOMPARE(lines->first(), QStringLiteral("Watching ") + factoryIp(DeviceRole::encoder) + QStringLiteral(" / ") +
                                     factoryIp(DeviceRole::decoder));
        QVERIFY(lines->contains(QStringLiteral("Encoder provisioning… · Decoder provisioning…")));

        // Both lanes provision in the same pass and then wait at the new addresses.
        QTRY_VERIFY(c->bench().benchCooling(DeviceRole::encoder) && c->bench().benchCooling(DeviceRole::decoder));
        // A reference, so the size check after the settle sees the registry as it is then; the two
        // entries below are copies of the first pair.
        const ProvisionJob &job = c->job();
        QCOMPARE(job.registry.size(), 2);
        const DeviceRegistryEntry encoder = *entryOf(job, DeviceRole::encoder);
        const DeviceRegistryEntry decoder = *entryOf(job, DeviceRole::decoder);
        // Numbers are handed out in order of request, the encoder's first when both units are
        // found in one pass.
        QCOMPARE(encoder.port, 1);
        QCOMPARE(decoder.port, 2);
        QCOMPARE(encoder.status, ProvisioningStatus::provisioned);
        QCOMPARE(c->bench().benchAwaitedIp(DeviceRole::encoder), encoder.assignedIp);
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::waitingForSwap);

        // The units restart at their new addresses; the MACs match without separators or case.
        takeUnits();
        m_reads.rewriteMac = [](const QString &mac) { return mac.toUpper().replace(u':', u'-'); };
        // Until this line the reads at the new addresses came back empty and the lanes stayed in
        // benchCooling().
        m_reads.live = {*encoder.assignedIp, *decoder.assignedIp};
        QTRY_VERIFY(!c->bench().benchCooling(DeviceRole::encoder) && !c->bench().benchCooling(DeviceRole::decoder));
        QVERIFY(c->bench().benchSettling(DeviceRole::encoder) && c->bench().benchSettling(DeviceRole::decoder));
        QVERIFY(lines->contains(QStringLiteral("Live at ") + *encoder.assignedIp + QStringLiteral(" — settling…")));
        QVERIFY(lines->contains(QStringLiteral("Live at ") + *decoder.assignedIp + QStringLiteral(" — settling…")));

        // The next pair is taken once the settle pause is over.
        putUnits(QStringLiteral("00:11:22:33:44:03"), QStringLiteral("00:11:22:33:44:04"));
        m_fixture->clock().advance(4000);
        QTRY_COMPARE(job.registry.size(), 4);
        // The two new entries hold 3 and 4, but which lane asks first is not fixed, so the sum is
        // compared: 3 + 4 or 4 + 3.
        QCOMPARE(entryOf(job, DeviceRole::encoder)->port + entryOf(job, DeviceRole::decoder)->port, 3 + 4);
        stop(*c);
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
    }

    void fastModeSettlesWithoutReads()
    {
        auto c = benchWith(benchJob(false, true));
        QStringList *lines = watchStatusLines(*c);
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), QStringLiteral("00:11:22:33:44:01")};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(c->bench().benchSettling(DeviceRole::encoder));
        const DeviceRegistryEntry encoder = *entryOf(c->job(), DeviceRole::encoder);
        // The line says Applied instead of Live at, because in fast mode nothing has been heard
        // from the new address.
        QVERIFY(lines->contains(QStringLiteral("Applied ") + *encoder.assignedIp + QStringLiteral(" — settling…")));
        // Said once the lane is done; the polls that follow while it settles
        // may say the bench is watching again.
        QTRY_VERIFY(lines->contains(QStringLiteral("Encoder settling…")));
        QCOMPARE(m_reads.reads, 0);
        // A unit still at the factory address is not taken while its lane settles.
        QCOMPARE(c->job().registry.size(), 1);
        stop(*c);
    }

    // An answer confirms the unit when its MAC matches or is missing; a different MAC counts the
    // same as silence and ends in the same message.
    void confirmation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("same MAC, other spelling") << QStringLiteral("upper") << true;
        QTest::newRow("no MAC in the answer") << QStringLiteral("empty") << true;
        QTest::newRow("another unit's MAC") << QStringLiteral("other") << false;
        QTest::newRow("silent") << QStringLiteral("silent") << false;
    }
    void confirmation()
    {
        QFETCH(QString, answer);
        QFETCH(bool, confirmed);
        auto c = benchWith(benchJob(false, false));
        QStringList *lines = watchStatusLines(*c);
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), QStringLiteral("00:11:22:33:44:01")};
        if (answer == QStringLiteral("upper"))
            m_reads.rewriteMac = [](const QString &mac) { return mac.toUpper(); };
        else if (answer == QStringLiteral("empty"))
            m_reads.rewriteMac = [](const QString &) { return QString(); };
        else if (answer == QStringLiteral("other"))
            m_reads.rewriteMac = [](const QString &) { return QStringLiteral("de:ad:be:ef:00:01"); };
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(c->bench().benchCooling(DeviceRole::encoder));
        // The address is known once the lane is cooling, so live can be filled no earlier. Reads
        // made before that go unanswered and count towards the twelve.
        const QString ip = *entryOf(c->job(), DeviceRole::encoder)->assignedIp;
        m_fixture->bench().encoder.reset();
        if (answer != QStringLiteral("silent"))
            m_reads.live = {ip};
        if (confirmed) {
            QTRY_VERIFY(c->bench().benchSettling(DeviceRole::encoder));
            QVERIFY(lines->contains(QStringLiteral("Live at ") + ip + QStringLiteral(" — settling…")));
            stop(*c);
            return;
        }
        const QString message = QStringLiteral("Unit silent at new IP (") + ip + QStringLiteral(")");
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::error);
        // Twelve reads without a match end the wait; benchConfirmInterval is 1 ms here, so that
        // takes little real time.
        QCOMPARE(m_reads.reads, 12);
        QCOMPARE(c->bench().benchAutoError(), std::optional<QString>(message));
        QVERIFY(!c->bench().benchAutoActive());
        QVERIFY(!c->bench().benchCooling(DeviceRole::encoder));
        // The entry stays in the registry as failed, with its reason, instead of being removed;
        // the lane clears such entries when the next unit of the role comes.
        const DeviceRegistryEntry failed = *entryOf(c->job(), DeviceRole::encoder);
        QCOMPARE(failed.status, ProvisioningStatus::failed);
        QCOMPARE(failed.lastError, std::optional<QString>(message));
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("[bench] Marked Encoder at ") + ip +
                                     QStringLiteral(" as failed (no response at new IP after apply)")));
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("[bench] ") + message));
    }

    // Both rows fail at the same place, and the text of the error decides: the one that names the
    // IP pool ends bench auto in phase idle, the other leaves it in phase error.
    void laneErrors_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("stops");
        QTest::newRow("unexpected error pauses") << QStringLiteral("socket closed") << false;
        QTest::newRow("an IP pool error stops") << QStringLiteral("IP pool exhausted") << true;
    }
    void laneErrors()
    {
        QFETCH(QString, error);
        QFETCH(bool, stops);
        const BenchAutoPhase phase = stops ? BenchAutoPhase::idle : BenchAutoPhase::error;
        m_enrich = [error](ProvisionJob, BenchFactorySettings) { return enrichFails(error); };
        auto c = benchWith(benchJob(false, true));
        // No MAC at the factory address: the lane reads it first, and that read fails.
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), QString()};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(!c->bench().benchAutoActive());
        QTRY_COMPARE(c->bench().benchAutoPhase(), phase);
        // The message is kept with the role in front of it in both cases, even where the phase is
        // back to idle.
        QCOMPARE(c->bench().benchAutoError(), std::optional<QString>(QStringLiteral("Encoder: ") + error));
        // The read comes before an entry is made, so a failure here leaves the registry untouched.
        QVERIFY(c->job().registry.isEmpty());
        QVERIFY(!c->job().verificationPassed);
    }

    void unreadableMacPausesWithItsMessage()
    {
        m_enrich = [](ProvisionJob, BenchFactorySettings) -> QCoro::Task<std::optional<BenchFactorySettings>> {
            // No exception here, just no settings: the lane has to turn that into its own message.
            co_return std::nullopt;
        };
        auto c = benchWith(benchJob(false, true));
        m_fixture->bench().decoder = BenchFactorySettings{factoryIp(DeviceRole::decoder), QString()};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_COMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::error);
        QCOMPARE(*c->bench().benchAutoError(),
                 QStringLiteral("Decoder: detected at ") + factoryIp(DeviceRole::decoder) + QStringLiteral(" but could not read MAC"));
        // Clearing the error leaves bench auto off; resuming starts it again.
        c->bench().clearBenchAutoError();
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
        QVERIFY(!c->bench().benchAutoError());
        m_enrich = nullptr;
    }

    void stopDuringTheOrchestratorCallStillEndsTheLane()
    {
        auto c = benchWith(benchJob(false, true));
        // Keeps the lane inside the orchestrator's call by holding back the save until release().
        m_fixture->saveHold().on = true;
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), QStringLiteral("00:11:22:33:44:01")};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(c->bench().benchBusyRoles().contains(DeviceRole::encoder));
        c->bench().stopBenchAuto();
        // Stop takes effect on the phase at once, although the lane is still held in its save.
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
        m_fixture->saveHold().release();
        // The lane's outcome still counts: a failure pauses, a success settles.
        QTRY_VERIFY(c->bench().benchAutoPhase() == BenchAutoPhase::error || c->bench().benchSettling(DeviceRole::encoder));
        QTRY_VERIFY(!c->bench().isBenchProvisioning() || c->bench().benchAutoPhase() == BenchAutoPhase::error);
    }

    // The preview row checks a loop that does not probe, the live row one that goes on probing the
    // factory addresses while both lanes settle.
    void stopWhileBothLanesSleep_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::newRow("preview, in the poll pause") << true;
        QTest::newRow("live, probing between settles") << false;
    }
    void stopWhileBothLanesSleep()
    {
        QFETCH(bool, preview);
        auto c = benchWith(benchJob(preview, true));
        // fastMode takes both lanes to the settle without reads at the new addresses, and both
        // units stay at the factory addresses as bait for a loop that fails to end.
        putUnits(QStringLiteral("00:11:22:33:44:01"), QStringLiteral("00:11:22:33:44:02"));
        QVERIFY(!c->bench().startBenchAuto());
        QCOMPARE(Access::benchLoopsRunning(*c), 1);
        QTRY_VERIFY(c->bench().benchSettling(DeviceRole::encoder) && c->bench().benchSettling(DeviceRole::decoder));
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
        QCOMPARE(c->job().registry.size(), 2);
        // The loop goes on passing while both lanes sleep.
        if (preview) {
            QTRY_COMPARE(c->bench().benchAutoStatusLine(), std::optional<QString>(QStringLiteral("Preview: watching…")));
            QCOMPARE(m_fixture->bench().probes, 0);
        } else {
            // Taken after both lanes have gone quiet, so the rise can come from the loop alone.
            const int probes = m_fixture->bench().probes;
            QTRY_VERIFY(m_fixture->bench().probes > probes);
        }

        c->bench().stopBenchAuto();
        // The copies are taken right after Stop, before control returns to the event loop, so a
        // pass the loop makes on its way out would show in the registry, the log, the reserved
        // number, the probes or the units made.
        const QList<DeviceRegistryEntry> registry = c->job().registry;
        const QStringList log = c->job().logLines;
        // Compared too because a lane could take a number and give up before it writes an entry.
        const int reserved = Access::benchDeviceNumberReserved(*c);
        const int probes = m_fixture->bench().probes;
        const int made = m_fixture->units().made;
        QTRY_COMPARE(Access::benchLoopsRunning(*c), 0);
        // With the settle over, a loop still running would take the waiting pair.
        m_fixture->clock().advance(4000);
        QVERIFY(!c->bench().benchSettling(DeviceRole::encoder) && !c->bench().benchSettling(DeviceRole::decoder));
        QCoreApplication::processEvents();
        QCOMPARE(Access::benchLoopsRunning(*c), 0);
        QCOMPARE(c->job().registry, registry);
        QCOMPARE(c->job().logLines, log);
        QCOMPARE(Access::benchDeviceNumberReserved(*c), reserved);
        QCOMPARE(m_fixture->bench().probes, probes);
        QCOMPARE(m_fixture->units().made, made);
        QVERIFY(!c->bench().benchAutoActive());
        QCOMPARE(c->bench().benchAutoPhase(), BenchAutoPhase::idle);
        QVERIFY(c->bench().benchBusyRoles().isEmpty());
    }

    void failedEntriesOfTheRoleAreClearedBeforeTheNextUnit()
    {
        ProvisionJob job = benchJob(false, true);
        // Numbers 1 and 2 belong to the role under test, number 3 to the other role.
        job.registry = {test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::failed, QStringLiteral("10.8.0.60")),
                        test::registryEntry(2, DeviceRole::encoder, ProvisioningStatus::failed, QStringLiteral("10.8.0.61")),
                        test::registryEntry(3, DeviceRole::decoder, ProvisioningStatus::failed, QStringLiteral("10.8.1.60"))};
        auto c = benchWith(job);
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), QStringLiteral("00:11:22:33:44:01")};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(c->bench().benchSettling(DeviceRole::encoder));
        QVERIFY(test::jobLogged(c->job(), QStringLiteral("[bench] Cleared 2 failed Encoder device(s) before retry")));
        QVERIFY(c->job().reclaimablePoolIps.contains(QStringLiteral("10.8.0.60")));
        QVERIFY(c->job().reclaimablePoolIps.contains(QStringLiteral("10.8.0.61")));
        // Three entries less the two failed encoders plus the new encoder make 2; the failed
        // decoder stays, since no decoder unit came up.
        QCOMPARE(c->job().registry.size(), 2);
        // The numbers go on after the highest the registry held.
        QCOMPARE(entryOf(c->job(), DeviceRole::encoder)->port, 4);
        stop(*c);
    }

    // The limit itself counts as stuck: 39000 ms does not show the hint, 40000 ms does.
    void stallHint_data()
    {
        QTest::addColumn<qint64>("waited_ms");
        QTest::addColumn<bool>("stuck");
        QTest::newRow("39 s") << qint64(39000) << false;
        QTest::newRow("40 s") << qint64(40000) << true;
    }
    void stallHint()
    {
        QFETCH(qint64, waited_ms);
        QFETCH(bool, stuck);
        auto c = benchWith(benchJob(false, false));
        // The first read hangs, so the lane can neither confirm the unit nor use up its twelve
        // reads while the clock moves.
        m_reads.hold = true;
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), QStringLiteral("00:11:22:33:44:01")};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(c->bench().benchCooling(DeviceRole::encoder));
        // Waits for the read to begin, so the lane is already waiting when the clock is advanced.
        QTRY_COMPARE(m_reads.reads, 1);
        // The card and the bench map see the lane waiting at its new address.
        const QString ip = *entryOf(c->job(), DeviceRole::encoder)->assignedIp;
        QVERIFY(BenchRoleTrackUi::showTracks(*c));
        const BenchRoleTrackView track = BenchRoleTrackUi::forRole(*c, factoryIp(DeviceRole::encoder), DeviceRole::encoder);
        QCOMPARE(track.phase, BenchRoleTrackPhase::cooling);
        QCOMPARE(track.statusLabel(c->bench().benchAutoPhase()), QStringLiteral("→ ") + ip + QStringLiteral(" · waiting at new IP"));
        // The lanes are tracked apart: the decoder is listening while the encoder waits.
        QCOMPARE(BenchRoleTrackUi::forRole(*c, factoryIp(DeviceRole::decoder), DeviceRole::decoder).phase,
                 BenchRoleTrackPhase::listening);
        const BenchLiveContext live = c->bench().benchLiveContext();
        QVERIFY(live.encoderCooling);
        QCOMPARE(live.pendingEncoderIp, std::optional<QString>(ip));
        QCOMPARE(live.phase, BenchAutoPhase::waitingForSwap);
        // Moves the fixture's clock, so 40 s pass without the test taking that long.
        m_fixture->clock().advance(waited_ms);
        // These two follow from the clock when asked, but the status line is written by a pass of
        // the loop, so it is waited for below.
        QCOMPARE(c->bench().benchStallLooksStuck(), stuck);
        QCOMPARE(c->bench().benchStallHint().has_value(), stuck);
        if (stuck)
            QTRY_VERIFY(c->bench().benchAutoStatusLine()->endsWith(QStringLiteral(" — Still waiting — Resume only if stuck")));
        stop(*c);
    }

    void trackStatusLabel_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("benchPhase");
        QTest::addColumn<QString>("awaited");
        QTest::addColumn<QString>("text");
        const int working = int(BenchRoleTrackPhase::working);
        QTest::newRow("idle") << int(BenchRoleTrackPhase::idle) << int(BenchAutoPhase::idle) << QString() << QStringLiteral("Idle");
        QTest::newRow("listening") << int(BenchRoleTrackPhase::listening) << int(BenchAutoPhase::polling) << QString()
                                   << QStringLiteral("Watching 192.168.1.239");
        // While a lane is working the bench phase picks the word: detected and provisioning have
        // their own, and polling, two rows down, falls back to the general one.
        QTest::newRow("working, detected") << working << int(BenchAutoPhase::detected) << QString() << QStringLiteral("Detected");
        QTest::newRow("working, provisioning") << working << int(BenchAutoPhase::provisioning) << QString()
                                               << QStringLiteral("Provisioning…");
        QTest::newRow("working, other") << working << int(BenchAutoPhase::polling) << QString() << QStringLiteral("Working…");
        QTest::newRow("cooling at an address") << int(BenchRoleTrackPhase::cooling) << int(BenchAutoPhase::waitingForSwap)
                                               << QStringLiteral("10.8.0.12") << QStringLiteral("→ 10.8.0.12 · waiting at new IP");
        QTest::newRow("cooling, no address") << int(BenchRoleTrackPhase::cooling) << int(BenchAutoPhase::waitingForSwap)
                                             << QString() << QStringLiteral("Waiting for unit at its new IP");
        QTest::newRow("settling") << int(BenchRoleTrackPhase::settling) << int(BenchAutoPhase::polling) << QString()
                                  << QStringLiteral("Settling before next unit…");
    }
    void trackStatusLabel()
    {
        QFETCH(int, phase);
        QFETCH(int, benchPhase);
        QFETCH(QString, awaited);
        QFETCH(QString, text);
        BenchRoleTrackView view;
        view.label = QStringLiteral("192.168.1.239");
        view.phase = BenchRoleTrackPhase(phase);
        // An empty column leaves awaitedIp unset, which is how the view spells no address.
        if (!awaited.isEmpty())
            view.awaitedIp = awaited;
        QCOMPARE(view.statusLabel(BenchAutoPhase(benchPhase)), text);
    }

    void numbersFollowTheOrderOfRequests()
    {
        auto c = benchWith(benchJob(false, false));
        putUnits(QStringLiteral("00:11:22:33:44:01"), QStringLiteral("00:11:22:33:44:02"));
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_COMPARE(c->job().registry.size(), 2);
        QTRY_VERIFY(c->bench().benchBusyRoles().isEmpty());
        // An operator's provision while the lanes wait at the new addresses takes the third number.
        c->bench().stopBenchAuto();
        // A new MAC marks this as a third unit, not the decoder that was provisioned before.
        m_fixture->bench().decoder = BenchFactorySettings{factoryIp(DeviceRole::decoder), QStringLiteral("00:11:22:33:44:05")};
        waitTask(c->bench().provisionAdHocDevice(DeviceRole::decoder));
        QCOMPARE(c->job().registry.size(), 3);
        // The lanes took 1 and 2, and the operator's provision draws from the same sequence.
        QCOMPARE(c->job().registry.last().port, 3);
        QCOMPARE(c->job().registry.last().role, DeviceRole::decoder);
        QVERIFY(!c->isRunning());
    }

    void manualProvisionWithoutAUnitOnlyLogs()
    {
        auto c = benchWith(benchJob(false, true));
        waitTask(c->bench().provisionAdHocDevice(DeviceRole::decoder));
        // A missing unit is no error for the caller: the task ends normally and no entry is made.
        QVERIFY(c->job().registry.isEmpty());
        // Compared with endsWith(), because the start of the log line is not part of the check.
        QVERIFY(c->job().logLines.last().endsWith(QStringLiteral("[manual] No Decoder at ") + factoryIp(DeviceRole::decoder) +
                                                  QStringLiteral(" — check PC subnet and cable")));
        QVERIFY(!c->isRunning());
    }

    void previewProvisionContinuesTheRegistryNumbers()
    {
        ProvisionJob job = benchJob(true, true);
        // The numbers have a gap: the next one is 5 + 1 = 6, the highest plus one, not 4 from
        // counting three entries.
        job.registry = {test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned, QStringLiteral("10.8.0.10")),
                        test::registryEntry(2, DeviceRole::decoder, ProvisioningStatus::provisioned, QStringLiteral("10.8.1.10")),
                        test::registryEntry(5, DeviceRole::decoder, ProvisioningStatus::provisioned, QStringLiteral("10.8.1.11"))};
        auto c = benchWith(job);
        waitTask(c->bench().provisionAdHocDevice(DeviceRole::encoder));
        QCOMPARE(c->job().registry.last().port, 6);
    }

    void aProvisionActionWhileALaneProvisionsDoesNothing()
    {
        auto c = benchWith(benchJob(false, true));
        m_fixture->saveHold().on = true;
        m_fixture->bench().encoder = BenchFactorySettings{factoryIp(DeviceRole::encoder), QStringLiteral("00:11:22:33:44:01")};
        QVERIFY(!c->bench().startBenchAuto());
        QTRY_VERIFY(c->bench().isBenchProvisioning());
        const int made = m_fixture->units().made;
        // Returns while the save is still held, so the request is dropped and not lined up behind
        // the lane.
        waitTask(c->bench().provisionAdHocDevice(DeviceRole::decoder));
        QCOMPARE(m_fixture->units().made, made);
        QVERIFY(!c->isRunning());
        // stop() frees held reads but not held saves, so the save is released here first.
        m_fixture->saveHold().release();
        QTRY_VERIFY(!c->bench().isBenchProvisioning());
        stop(*c);
    }
};

QTEST_GUILESS_MAIN(TestBenchAutoLanes)
#include "tst_bench_auto_lanes.moc"
