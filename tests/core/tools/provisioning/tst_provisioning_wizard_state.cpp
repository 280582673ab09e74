// The wizard controller's state and saving: notifications at once, throttled
// on a test clock and held for a batch; what initialize makes of a saved
// job; saves of a replaced job that write nothing; a store that refuses the
// job; and closing the wizard while the switch holds the working ports
// isolated, with a switch that will not open them again.
#include "wizard_test_access.h"

#include "core/common/keyed_turns.h"
#include "core/data/app_data.h"
#include "core/tools/provisioning/wizard/av_ui_labels.h"
#include "platform/kelzo_exception.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::waitTask;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// Six ports, 5 and 6 the uplinks.
std::shared_ptr<ProvisionJob> stateIsolatedJob()
{
    // Each call builds a new job, so a test may alter its copy before saving. Ports 1 to 4 are
    // left as the working ports. The count of 6 is given directly; choosing kv735 in the setup
    // step would make it 48.
    return std::make_shared<ProvisionJob>(
        test::switchIsolatedJob(QStringLiteral("31"), SwitchModel::kv735, 6, {5, 6}, QStringLiteral("10.0.0.9")));
}

} // namespace

// Saved jobs reach a controller by way of the registry, as they would when the wizard is opened:
// the test saves one, then asks the fixture for a ready controller, which loads it.
class TestProvisioningWizardState : public QObject
{
    Q_OBJECT
private:
    // Holds the settings, the notification clock and the recording switch. Two controllers taken
    // from it within one test share them, which is how a test closes the wizard and opens it again
    // on the same store.
    std::unique_ptr<test::WizardFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::WizardFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void newControllerHoldsANewJob()
    {
        // make() leaves the controller uninitialized, where ready() would already have run
        // initialize and sent its notification.
        auto controller = m_fixture->make();
        QVERIFY(!controller->isInitialized());
        QVERIFY(controller->job().dryRun);
        QVERIFY(controller->job().fastMode);
        QCOMPARE(controller->job().endpointProductLine, EndpointProductLine::kv687);
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        waitTask(controller->initialize());
        QVERIFY(controller->isInitialized());
        QVERIFY(!controller->resumePending());
        // With nothing saved there is nothing to resume, and opening notifies exactly once.
        QCOMPARE(changed.count(), 1);
        QVERIFY(controller->canContinueFromCurrentStep());
    }

    void throttledNotifications()
    {
        auto controller = m_fixture->ready();
        test::ManualNotifyClock &clock = m_fixture->clock();
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);

        // Just after a notification: the first change is told 75 ms later, the next joins it.
        clock.advance(5);
        // Counting from the notification at opening, this change comes at 5 ms and is due at 5 +
        // 75 = 80. The second, at 15, does not move that time: at 79 nothing has been told, at 80
        // one notification goes out.
        Access::notifyThrottled(*controller);
        clock.advance(10);
        Access::notifyThrottled(*controller);
        QCOMPARE(changed.count(), 0);
        clock.advance(64);
        QCOMPARE(changed.count(), 0);
        clock.advance(1);
        QCOMPARE(changed.count(), 1);

        // Long enough after the last one: at once.
        clock.advance(80);
        // It is now 160 ms, 80 after the last notification and so past the 75 ms limit; the change
        // is told without waiting for the clock.
        controller->setup().setSwitchIp(QStringLiteral("10.0.0."));
        QCOMPARE(changed.count(), 2);

        // Typing fast: at most one notification per 75 ms, and the last keystroke is never lost.
        for (int i = 0; i < 30; ++i) {
            // The keystrokes fall at 170, 180 and so on to 460 ms. The first is held until 245;
            // the first one after each notification starts the next wait, at 250, 330 and 410, due
            // at 325, 405 and 485.
            clock.advance(10);
            controller->setup().setSwitchIp(QStringLiteral("10.0.0.%1").arg(i));
        }
        // Notifications at 245, 325 and 405 bring the count from 2 to 5. The one due at 485 is
        // still waiting when typing stops at 460, and advancing by 75 releases it with the final
        // address.
        QCOMPARE(changed.count(), 5);
        clock.advance(75);
        QCOMPARE(changed.count(), 6);
        QCOMPARE(controller->job().switchIp, QStringLiteral("10.0.0.29"));
    }

    void batchEditNotifiesOnce()
    {
        auto controller = m_fixture->ready();
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        AvBulkProvisionController *c = controller.get();
        const QDateTime before = controller->job().updatedAt;
        // The edits go through the ordinary setters, each of which would notify on its own. The
        // batch holds those back and sends a single one at the end.
        Access::batchEdit(*controller, [c](ProvisionJob &) {
            c->setup().setSwitchModel(SwitchModel::kv735);
            c->setup().setSwitchIp(QStringLiteral("10.0.0.5"));
            c->setup().setFastMode(false);
            c->setup().setPortInstallerLabel(1, QStringLiteral("Lobby"));
        });
        QCOMPARE(changed.count(), 1);
        // Not strictly later, because the whole batch can fall within the resolution of the clock.
        QVERIFY(controller->job().updatedAt >= before);
        QCOMPARE(controller->job().switchIp, QStringLiteral("10.0.0.5"));

        // A failing edit tells nobody and leaves the notifications working.
        QVERIFY_THROWS_EXCEPTION(KelzoException, Access::batchEdit(*controller, [](ProvisionJob &) {
            throw KelzoException(QStringLiteral("edit failed"));
        }));
        // The exception leaves the batch without a notification. The hold must be released all the
        // same, or the setFastMode call below would go unheard and the count would stay at 1.
        QCOMPARE(changed.count(), 1);
        controller->setup().setFastMode(true);
        QCOMPARE(changed.count(), 2);
    }

    void journeysAreCachedPerNotification()
    {
        auto controller = m_fixture->ready();
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        QList<int> seenJourneys;
        AvBulkProvisionController *c = controller.get();
        // Journeys are read from inside the signal, where the views read them. The cache therefore
        // has to be renewed before listeners are called; a stale one would still give 0 after the
        // third edit.
        connect(c, &AvBulkProvisionController::changed, this, [c, &seenJourneys] {
            seenJourneys << int(c->deviceJourneys().size());
        });
        controller->isolation().setPortIsolationMode(PortIsolationMode::switchAutomated);
        controller->setup().setSwitchModel(SwitchModel::kv736);
        controller->setup().setPortRangeRole(1, 4, PortPlanRole::encoder);
        // Changing the mode and the model plans no device, so both give 0. Giving ports 1 to 4 the
        // encoder role gives four planned journeys.
        QCOMPARE(seenJourneys, (QList<int>{0, 0, 4}));
        QCOMPARE(controller->journeyStageCounts().value(DeviceJourneyStage::planned), 4);
    }

    // initialize drops what a preview run simulated and writes the job back at once.
    void previewProgressIsDroppedOnOpen()
    {
        auto preview = stateIsolatedJob();
        preview->dryRun = true;
        // Registry, ledger and phase are all set, so that each can be seen to go back when the job
        // is opened.
        preview->registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned);
        preview->recordPortLedgerOutcome(1, PortLedgerStatus::provisioned);
        preview->phase = JobPhase::ready;
        waitTask(m_fixture->registry().saveJob(preview));

        auto controller = m_fixture->ready();
        // With the simulated progress gone there is nothing left to resume, so the job is not
        // offered, although it was loaded from the store.
        QVERIFY(!controller->resumePending());
        QVERIFY(controller->job().registry.isEmpty());
        QVERIFY(controller->job().portLedger.isEmpty());
        QCOMPARE(controller->job().phase, JobPhase::setup);
        QVERIFY(controller->job().logLines.last().endsWith(QStringLiteral("Discarded preview-mode progress")));
        // No polling is needed: the cleaned job was written before ready() returned.
        const auto stored = waitTask(m_fixture->registry().loadJob());
        QVERIFY(stored);
        QVERIFY(stored->registry.isEmpty());
    }

    // The registry's queue is held, so the save of the old job really waits behind the new job.
    void queuedSaveOfAReplacedJobWritesNothing()
    {
        auto controller = m_fixture->ready();
        controller->setup().setSwitchIp(QStringLiteral("10.0.0.77"));
        std::optional<KeyedTurns::Turn> held;
        // Takes the turn for the key under which the job is stored, so anything that wants to
        // write it has to queue. The optional allows the turn to be given back at a chosen point.
        held.emplace(waitTask(m_fixture->settings().valueTurns().acquire(qHash(JobRegistry::kKey))));
        // A QCoro task starts running when it is called, so this save gets as far as waiting for
        // the turn before startNewJob replaces the job.
        QCoro::Task<void> queued = Access::persistJob(*controller);
        QCoro::Task<void> replacing = controller->startNewJob();
        // The turn must be released before either task is waited for, since the queued save cannot
        // finish while it is held.
        held.reset();
        waitTask(std::move(queued));
        waitTask(std::move(replacing));
        // When the old save gets its turn its job is no longer the current one, and it writes
        // nothing. Skipping it is not reported as a save error.
        QVERIFY(!waitTask(m_fixture->settings().get(JobRegistry::kKey)));
        QVERIFY(!controller->jobSaveError());
    }

    void refusedSaveIsKeptUntilALaterSaveSucceeds()
    {
        auto services = m_fixture->services();
        // Shared, because the lambda is copied into the services and then into the controller,
        // while the test switches the refusal off from outside.
        auto refusing = std::make_shared<bool>(true);
        const auto save = services.jobs.save;
        // Wraps the real save. It passes stillCurrent on, so the check that keeps a replaced job
        // from being written still applies once saving is allowed.
        services.jobs.save = [save, refusing](std::shared_ptr<const ProvisionJob> job,
                                              std::function<bool()> stillCurrent) -> QCoro::Task<void> {
            if (*refusing)
                throw KelzoException(QStringLiteral("Box 'app_prefs': write: disk full"));
            co_await save(std::move(job), std::move(stillCurrent));
        };
        auto controller = m_fixture->make(services);
        waitTask(controller->initialize());
        QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
        // Leaving preview starts a save by itself and does not wait for it, so the error is polled
        // for.
        controller->setup().setDryRun(false);
        QTRY_VERIFY(controller->jobSaveError());
        QCOMPARE(*controller->jobSaveError(),
                 QStringLiteral("The job could not be saved: Box 'app_prefs': write: disk full"));
        QVERIFY(!waitTask(m_fixture->registry().loadJob()));

        *refusing = false;
        // This save is awaited, so the error must be cleared and the job stored as soon as it
        // returns.
        waitTask(Access::persistJob(*controller));
        QVERIFY(!controller->jobSaveError());
        QVERIFY(waitTask(m_fixture->registry().loadJob()));
    }

    void disposeRestoresTheWorkingPorts()
    {
        waitTask(m_fixture->registry().saveJob(stateIsolatedJob()));
        auto controller = m_fixture->ready();
        controller->confirmResume();
        Access::isolateWorkingPorts(*controller);
        // Confirms that the ports really are isolated first; otherwise dispose would have nothing
        // to restore.
        QCOMPARE(controller->isolation().isolationStatusFor(2), PortIsolationUiStatus::isolated);
        controller->dispose();
        test::RecordingSwitch &fake = m_fixture->switchFake();
        // dispose returns while the switch is still being spoken to, hence the polling. The four
        // working ports are opened in one call between connect and disconnect, and the uplinks 5
        // and 6 are not sent.
        QTRY_COMPARE(fake.calls, (QStringList{"connect 10.0.0.9", "enablePorts 1,2,3,4", "disconnect"}));
        QVERIFY(!waitTask(m_fixture->registry().loadJob())->isolationRestoreFailure);
    }

    void disposeOfAPreviewSendsNothing()
    {
        auto controller = m_fixture->ready();
        controller->isolation().setPortIsolationMode(PortIsolationMode::switchAutomated);
        controller->setup().setSwitchModel(SwitchModel::kv736);
        controller->setup().setSwitchIp(QStringLiteral("10.0.0.9"));
        QVERIFY(controller->job().dryRun);
        Access::isolateWorkingPorts(*controller);
        controller->dispose();
        // Checks that no switch object was made at all; an empty call list alone would also fit
        // one that was made and left unused.
        QCOMPARE(m_fixture->switchFake().made, 0);
        QVERIFY(m_fixture->switchFake().calls.isEmpty());
    }

    // The switch will not open the ports again: the job says so, and the next opening shows it.
    void failedRestoreIsShownOnTheNextOpening()
    {
        waitTask(m_fixture->registry().saveJob(stateIsolatedJob()));
        test::RecordingSwitch &fake = m_fixture->switchFake();
        // The returned text is the error for that call, and an empty string lets it succeed.
        // Connecting and disconnecting work; only opening the ports fails.
        fake.failWith = [](const QString &line) {
            return line.startsWith(QStringLiteral("enablePorts")) ? QStringLiteral("HTTP 500 from switch.cgi")
                                                                  : QString();
        };
        {
            auto controller = m_fixture->ready();
            controller->confirmResume();
            Access::isolateWorkingPorts(*controller);
            QSignalSpy changed(controller.get(), &AvBulkProvisionController::changed);
            controller->dispose();
            // The connection is closed even though opening the ports failed. The failure is stored
            // separately, so the next line polls for that as well.
            QTRY_VERIFY(fake.calls.contains(QStringLiteral("disconnect")));
            QTRY_VERIFY(waitTask(m_fixture->registry().loadJob())->isolationRestoreFailure);
            // A closed controller writes the failure to the store but no longer notifies.
            QCOMPARE(changed.count(), 0);
        }
        const auto stored = waitTask(m_fixture->registry().loadJob());
        QCOMPARE(*stored->isolationRestoreFailure, QStringLiteral("HTTP 500 from switch.cgi"));
        QVERIFY(stored->logLines.last().endsWith(
            QStringLiteral("Restoring the working ports on close failed: HTTP 500 from switch.cgi")));

        auto reopened = m_fixture->ready();
        // The notice is there as soon as the job has been loaded, without confirming the resume.
        // Dismissing it also clears the failure from the job, not just the text shown.
        QCOMPARE(reopened->isolationRestoreNotice(),
                 std::optional<QString>(QStringLiteral("Ports may still be isolated: HTTP 500 from switch.cgi")));
        reopened->dismissIsolationRestoreNotice();
        QVERIFY(!reopened->isolationRestoreNotice());
        QVERIFY(!reopened->job().isolationRestoreFailure);
    }

    // A job replaced by a new one while the ports were being restored is not brought back.
    void failedRestoreDoesNotBringBackAReplacedJob()
    {
        waitTask(m_fixture->registry().saveJob(stateIsolatedJob()));
        test::RecordingSwitch &fake = m_fixture->switchFake();
        fake.failWith = [](const QString &line) {
            return line.startsWith(QStringLiteral("enablePorts")) ? QStringLiteral("refused") : QString();
        };
        auto controller = m_fixture->ready();
        controller->confirmResume();
        Access::isolateWorkingPorts(*controller);
        controller->dispose();
        // A second controller opens the same saved job while the first is still alive and its
        // restore may be under way. Declining the resume replaces the job that the failing restore
        // belongs to.
        auto next = m_fixture->ready();
        waitTask(next->declineResumeAndStartNew());
        QTRY_VERIFY(fake.calls.contains(QStringLiteral("disconnect")));
        // The store stays empty: recording the failure would have written the old job back.
        QVERIFY(!waitTask(m_fixture->registry().loadJob()));
    }

    void shortTimestamps_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        // The day and month are both below ten, which shows the month coming first and the padding
        // with zeros; the second row shows the 24-hour clock.
        QTest::newRow("7 March") << QDateTime(QDate(2026, 3, 7), QTime(9, 5)) << "03/07 09:05";
        QTest::newRow("12 November") << QDateTime(QDate(2026, 11, 12), QTime(23, 40)) << "11/12 23:40";
    }
    void shortTimestamps()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(AvUiLabels::shortTimestamp(time), text);
        // The fallback text is used only when there is no role; a known role gives its own name.
        QCOMPARE(AvUiLabels::deviceRoleOr(DeviceRole::decoder, QStringLiteral("Unit")), QStringLiteral("Decoder"));
        QCOMPARE(AvUiLabels::deviceRoleOr(std::nullopt, QStringLiteral("Unit")), QStringLiteral("Unit"));
    }
};

// Needs an application object for its event loop, because saves, restores and the QTRY checks rely
// on it, but no display.
QTEST_GUILESS_MAIN(TestProvisioningWizardState)
#include "tst_provisioning_wizard_state.moc"
