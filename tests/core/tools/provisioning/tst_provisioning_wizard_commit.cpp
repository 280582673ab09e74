// The commit step on its own, over a host that stands in for the wizard:
// save to boot (deferred, refused, saved, failing on the switch), the
// registry edits and their blocking rule, verification under the run guard,
// and closing a verified job without a commit.
#include "lone_step_host.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;

// Drives the commit step controller through its public operations, one test per operation. Each
// test builds a ProvisionJob, hands it to a LoneStepHost over the shared fixture, takes the commit
// step from that host and runs the operation to its end with waitTask. Results are read from the
// host's copy of the job, from the host's counters and flags, from the calls the fake switch
// recorded and from the job registry. The host's flags have to be set before the operation starts,
// since they decide whether it may act.
class TestProvisioningWizardCommit : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WizardFixture> m_fixture;

private Q_SLOTS:
    // Qt Test calls init and cleanup around every data row, not once per test function, so
    // recorded calls and a saved job from one row cannot reach the next.
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The failing column holds the switch call to refuse, empty for none. The result column is the
    // expected return value and has no meaning of its own in the row that throws.
    void saveToBootOnItsOwn_data()
    {
        QTest::addColumn<bool>("defer");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("message");
        QTest::newRow("deferred") << true << false << QString() << true << QStringList{} << "";
        QTest::newRow("not verified") << false << false << QString() << false << QStringList{}
                                      << "Save blocked: verification not passed.";
        QTest::newRow("saved") << false << true << QString() << true
                               << QStringList{"connect 10.0.0.9", "saveToBoot", "disconnect"} << "";
        // The refused saveToBoot is absent from the expected calls, but disconnect is present: the
        // session must be closed after a failure too.
        QTest::newRow("the switch refuses") << false << true << "saveToBoot" << false
                                            << QStringList{"connect 10.0.0.9", "disconnect"}
                                            << "Save to boot failed: refused";
    }
    void saveToBootOnItsOwn()
    {
        QFETCH(bool, defer);
        QFETCH(bool, verified);
        QFETCH(QString, failing);
        QFETCH(bool, result);
        QFETCH(QStringList, calls);
        QFETCH(QString, message);
        ProvisionJob job = test::loneStepJob(QStringLiteral("72"));
        job.verificationPassed = verified;
        test::LoneStepHost host(*m_fixture, job);
        CommitStepController &commit = host.commitStep();
        // The hook is asked about each call line. An empty answer lets the call through, any other
        // text is the failure reason, which here ends up in "Save to boot failed: refused".
        if (!failing.isEmpty())
            m_fixture->switchFake().failWith = [failing](const QString &line) {
                return line == failing ? QStringLiteral("refused") : QString();
            };
        // Starts as false because a throwing saveToBoot never assigns it, and the comparison below
        // expects false in that case.
        bool saved = false;
        bool threw = false;
        try {
            saved = waitTask(commit.saveToBoot(defer));
        } catch (const std::exception &) {
            threw = true;
        }
        // A switch that fails reaches the caller as well as the step's message.
        QCOMPARE(threw, !failing.isEmpty());
        QCOMPARE(saved, result && !threw);
        QCOMPARE(m_fixture->switchFake().calls, calls);
        // No message and an empty message count as the same here, so rows that expect none use an
        // empty string.
        QCOMPARE(commit.saveToBootMessage().value_or(QString()), message);
        if (!message.isEmpty())
            QVERIFY(test::jobLogged(host.job(), message));
        if (defer)
            QVERIFY(test::jobLogged(host.job(), QStringLiteral("Operator deferred save-to-boot.")));
        // Deferring returns true to let the operator go on, yet the job must not claim a saved
        // switch: true && !true gives false.
        QCOMPARE(host.job().savedToBoot, result && !defer);
        // The unverified row also makes one orchestrator although it never connects, so the
        // verification check is met after the orchestrator exists. Only deferring avoids making
        // one.
        QCOMPARE(host.orchestratorsMade, defer ? 0 : 1);
        QVERIFY(host.saves >= 1);
        QVERIFY(host.notifications >= 1);
        // Each outcome, blocked and failed ones included, must leave a job that can be loaded
        // again.
        QVERIFY(waitTask(m_fixture->registry().loadJob()));
        QCOMPARE(host.madeSteps, QStringList{"commit"});
    }

    void registryEditsReclaimTheAddresses_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("reclaimed");
        QTest::addColumn<QList<int>>("ledgerPorts");
        const QStringList all{"e1", "e2", "e3"};
        QTest::newRow("remove one") << "remove e2" << false << QStringList{"e1", "e3"} << QStringList{"10.8.1.10"}
                                    << QList<int>{1, 3};
        QTest::newRow("remove the failed") << "remove failed" << false << QStringList{"e2"}
                                           << QStringList{"10.8.0.10", "10.8.0.11"} << QList<int>{2};
        QTest::newRow("blocked: remove one") << "remove e2" << true << all << QStringList{} << QList<int>{1, 2, 3};
        QTest::newRow("blocked: remove the failed") << "remove failed" << true << all << QStringList{}
                                                    << QList<int>{1, 2, 3};
    }
    // Runs one edit and checks that registry, port ledger and reclaimable addresses change
    // together. Removing e2 drops ledger port 2 and hands back that entry's address; a blocked
    // edit leaves all three as they were.
    void registryEditsReclaimTheAddresses()
    {
        QFETCH(QString, edit);
        QFETCH(bool, blocked);
        QFETCH(QStringList, left);
        QFETCH(QStringList, reclaimed);
        QFETCH(QList<int>, ledgerPorts);
        ProvisionJob job = test::loneStepJob(QStringLiteral("72"));
        // The failed entries sit on both sides of a verified one, so removing the failed has to
        // skip the middle entry and return two addresses in registry order.
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::failed, QStringLiteral("10.8.0.10"))
                     << test::registryEntry(2, DeviceRole::decoder, ProvisioningStatus::verified, QStringLiteral("10.8.1.10"))
                     << test::registryEntry(3, DeviceRole::encoder, ProvisioningStatus::failed, QStringLiteral("10.8.0.11"));
        for (int port : {1, 2, 3})
            job.recordPortLedgerOutcome(port, PortLedgerStatus::provisioned);
        test::LoneStepHost host(*m_fixture, job);
        host.registryBlocked = blocked;
        CommitStepController &commit = host.commitStep();
        QCOMPARE(commit.isRegistryMutationBlocked(), blocked);
        // The bulk edit is matched first, because the other branch would take "failed" for an
        // entry id. "remove " is seven characters long, so mid(7) turns "remove e2" into "e2".
        if (edit == QLatin1String("remove failed"))
            waitTask(commit.removeAllFailedRegistryEntries());
        else
            waitTask(commit.removeRegistryEntry(edit.mid(7)));

        QStringList ids;
        for (const DeviceRegistryEntry &e : std::as_const(host.job().registry))
            ids << e.id;
        QCOMPARE(ids, left);
        QCOMPARE(host.job().reclaimablePoolIps, reclaimed);
        QList<int> ports;
        for (const PortLedgerEntry &l : std::as_const(host.job().portLedger))
            ports << l.port;
        QCOMPARE(ports, ledgerPorts);
        const bool changed = left != QStringList{"e1", "e2", "e3"};
        // A change is saved and brings the wizard's view of the registry along; no change asks nothing.
        QCOMPARE(host.saves, changed ? 1 : 0);
        QCOMPARE(host.verificationSyncs, changed ? 1 : 0);
        QCOMPARE(host.progressSyncs, changed ? 1 : 0);
        // An accepted edit also brings the sweep step into being, after the commit step. A blocked
        // one must not touch any other step.
        QCOMPARE(host.madeSteps, changed ? (QStringList{"commit", "sweep"}) : QStringList{"commit"});
        // Reads the job back from the registry, so the edit is proved on the saved copy as well as
        // in memory: two entries after removing one, one after removing the failed.
        if (changed)
            QCOMPARE(waitTask(m_fixture->registry().loadJob())->registry.size(), left.size());
    }

    // Each refusing row differs from the running row in a single flag, so each condition is shown
    // to be enough to stop the pass.
    void verificationHoldsTheRunGuard_data()
    {
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<bool>("resumePending");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("runs");
        QTest::newRow("runs") << true << false << false << true;
        QTest::newRow("not yet initialised") << false << false << false << false;
        QTest::newRow("a resume is pending") << true << true << false << false;
        QTest::newRow("a run holds the job") << true << false << true << false;
    }
    void verificationHoldsTheRunGuard()
    {
        QFETCH(bool, initialized);
        QFETCH(bool, resumePending);
        QFETCH(bool, running);
        QFETCH(bool, runs);
        ProvisionJob job = test::loneStepJob(QStringLiteral("72"));
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned, QStringLiteral("10.8.0.10"));
        job.registry.last().assignedMac = QStringLiteral("00:0b:78:00:60:01");
        // Both flags begin as true. A refused pass is then visible by leaving them alone, and a
        // real one by resetting them.
        job.phase = JobPhase::ready;
        job.verificationPassed = true;
        job.resultsAcknowledged = true;
        test::LoneStepHost host(*m_fixture, job);
        host.initialized = initialized;
        host.pendingResume = resumePending;
        host.running = running;
        CommitStepController &commit = host.commitStep();
        QList<bool> runningSeen;
        // Samples the guard at each change signal, since after waitTask returns the pass is over
        // and its running state can no longer be seen.
        QObject::connect(&commit, &WizardStepController::changed, &commit,
                         [&host, &runningSeen] { runningSeen << host.isRunning(); });
        waitTask(commit.runVerification());
        QCOMPARE(host.orchestratorsMade, runs ? 1 : 0);
        // The state afterwards equals the state before. In the row where a run already holds the
        // job this stays true, so a refused pass must not release a guard it did not take.
        QCOMPARE(host.isRunning(), running);
        if (!runs) {
            QVERIFY(host.job().verificationPassed);
            QVERIFY(runningSeen.isEmpty());
            return;
        }
        // The pass holds the guard while it runs and lets it go at the end; the
        // flags start again and follow the registry afterwards.
        QVERIFY(runningSeen.contains(true));
        // The last signal has to come after the release, or a view that refreshes on it would go
        // on showing a running pass.
        QCOMPARE(runningSeen.last(), false);
        QVERIFY(!host.job().resultsAcknowledged);
        QCOMPARE(host.verificationSyncs, 1);
        QVERIFY(host.saves >= 1);
        QVERIFY(m_fixture->units().made >= 1);
    }

    void finishingWithoutCommitForgetsTheJob()
    {
        ProvisionJob job = test::loneStepJob(QStringLiteral("72"));
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::verified, QStringLiteral("10.8.0.10"));
        job.recordPortLedgerOutcome(1, PortLedgerStatus::verified);
        job.verificationPassed = true;
        // Saved beforehand so that the empty load at the end proves a removal, not a job that was
        // never stored.
        waitTask(m_fixture->registry().saveJob(std::make_shared<ProvisionJob>(job)));
        test::LoneStepHost host(*m_fixture, job);
        CommitStepController &commit = host.commitStep();
        waitTask(commit.finishVerifiedJobWithoutCommit());
        QCOMPARE(host.job().phase, JobPhase::complete);
        QVERIFY(host.job().resultsAcknowledged);
        // Saves queued before the close no longer count, and the saved job is gone.
        QCOMPARE(host.epoch, 1);
        QCOMPARE(host.clears, 1);
        QVERIFY(!waitTask(m_fixture->registry().loadJob()));
        QVERIFY(host.notifications >= 1);
        QVERIFY(!host.reviewStep().portReviewMode());
        // Asking for the review step just above makes that step, so only the run step is checked
        // for absence here.
        QVERIFY(!host.madeSteps.contains(QStringLiteral("run")));
    }
};

QTEST_GUILESS_MAIN(TestProvisioningWizardCommit)
#include "tst_provisioning_wizard_commit.moc"
