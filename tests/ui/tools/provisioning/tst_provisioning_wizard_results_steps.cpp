// The Verify and Commit steps over the wizard controller with the switch and
// the units in memory: verifying from the button (and a pass that stops when
// a unit drops its connection), the counts and what a passed verification
// says per mode, saving to boot with its confirmation (preview, refused,
// cancelled), deferring, and adding the installation to the device list.
#include "core/data/device_data.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/device_pipeline_panel_body.h"
#include "ui/tools/provisioning/results/commit_step.h"
#include "ui/tools/provisioning/results/device_list_tag_dialog.h"
#include "ui/tools/provisioning/results/registry_entry_card.h"
#include "ui/tools/provisioning/results/verify_step.h"
#include "ui/tools/provisioning/results_fixture.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::WizardPageFixture;

namespace {

// Opens the wizard at the Verify or Commit step with a prepared job, uses its buttons and then
// reads back the widgets, the controller's job and the calls the in-memory units recorded. The
// jobs build on each other: liveJob has two provisioned units, and verifiedJob marks those
// verified and adds a failed one. pageAt loads the job before it goes to the step, and one test
// takes the main window's route instead. Results arrive through the event loop, so most checks
// after a click wait. init gives each test, and each data row, a new fixture, recorder and run
// guard.
DeviceRegistryEntry unitAt(int port, DeviceRole role, ProvisioningStatus status)
{
    DeviceRegistryEntry e = test::registryEntry(port, role, status, QStringLiteral("192.168.168.%1").arg(100 + port));
    e.endpointModel = role == DeviceRole::encoder ? EndpointModel::kv604 : EndpointModel::kv605;
    e.assignedMac = QStringLiteral("00:1c:2d:00:00:%1").arg(port, 2, 10, QLatin1Char('0'));
    return e;
}

// The switch model matters: refusedSaveSaysWhy counts on the kv652 being unable to save to boot.
// The mode decides what a passed verification says.
ProvisionJob liveJob(PortIsolationMode mode)
{
    ProvisionJob job(QStringLiteral("61"), SwitchModel::kv652, EndpointProductLine::kv687);
    job.portIsolationMode = mode;
    job.usePortPlanTemplate = true;
    job.portCount = 8;
    job.portPlan = PortPlan::defaultPortPlan(8);
    // The plan counts from 0 and the registry from port 1, so entries 0 and 1 match the encoder on
    // port 1 and the decoder on port 2.
    job.portPlan[0].role = PortPlanRole::encoder;
    job.portPlan[1].role = PortPlanRole::decoder;
    job.switchIp = QStringLiteral("127.0.0.77");
    job.dryRun = false;
    job.registry = {unitAt(1, DeviceRole::encoder, ProvisioningStatus::provisioned),
                    unitAt(2, DeviceRole::decoder, ProvisioningStatus::provisioned)};
    return job;
}

// Sets the outcome of a verification by hand, without running one. preview becomes dryRun, which
// changes the button, the question and the result of a save.
ProvisionJob verifiedJob(bool preview)
{
    ProvisionJob job = liveJob(PortIsolationMode::switchAutomated);
    job.dryRun = preview;
    for (DeviceRegistryEntry &e : job.registry)
        e.status = ProvisioningStatus::verified;
    // Added after the loop, so that it stays failed: the job ends with two verified units and one
    // failed.
    job.registry << unitAt(3, DeviceRole::encoder, ProvisioningStatus::failed);
    job.verificationPassed = true;
    return job;
}

// The dialog of that kind showing over the page now, else nullptr.
template <typename D>
D *openDialog(QWidget *page)
{
    // Searches from the window, since a dialog need not be a child of the page, and skips hidden
    // ones, so a dialog that was closed but not yet deleted does not count.
    for (D *d : page->window()->findChildren<D *>())
        if (d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestProvisioningWizardResultsSteps : public QObject
{
    Q_OBJECT

    std::unique_ptr<WizardPageFixture> m_f;
    // The services in the page refer to the recorder and the guard, so both must outlive the page.
    // Each test keeps its page as a local, which is gone before cleanup resets these.
    std::unique_ptr<test::RecordingEndpoints> m_units;
    std::unique_ptr<ProvisioningRunGuard> m_guard;

    // Returns nullptr when the wizard does not get ready or does not reach the step, because
    // QVERIFY can only return from a void function. Callers must check the page with QVERIFY
    // before using it.
    std::unique_ptr<AvBulkProvisionWizardPage> pageAt(QSize window, const ProvisionJob &job, int step)
    {
        auto page = m_f->page(window, test::resultServices(*m_f, *m_units, *m_guard));
        if (!test::wizardReady(page.get()))
            return nullptr;
        // The job has to be in place before the step is opened, as the step is built from it.
        WizardPageFixture::setJob(page->controller(), job);
        page->controller().goToStep(step);
        if (!test::wizardShows(page.get(), step))
            return nullptr;
        return page;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        m_f = std::make_unique<WizardPageFixture>();
        m_units = std::make_unique<test::RecordingEndpoints>();
        m_guard = std::make_unique<ProvisioningRunGuard>();
    }
    void cleanup()
    {
        m_f.reset();
        m_units.reset();
        m_guard.reset();
    }

    void emptyRegistryCannotVerify()
    {
        ProvisionJob job = liveJob(PortIsolationMode::switchAutomated);
        // Everything else in the job is ready for a pass, so the empty registry alone keeps the
        // button disabled.
        job.registry.clear();
        auto page = pageAt(QSize(1920, 1080), job, 4);
        QVERIFY(page);
        auto *step = qobject_cast<VerifyStep *>(page->stepWidget());
        QVERIFY(step);
        QVERIFY(!step->verifyButton()->isEnabled());
        QVERIFY(step->countLine()->isHidden());
        QVERIFY(step->registryPanel()->isHidden());
        QCOMPARE(step->introText()->text(), QStringLiteral("Check each unit at its new IP."));
    }

    // The text differs by mode: with an automated switch a save follows on the next step, while a
    // manual job has no switch configuration to save. The two window sizes lie on either side of
    // the width from which the registry panel shows.
    void verifyFromTheButton_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("passed");
        QTest::newRow("switch 800x600") << QSize(800, 600) << int(PortIsolationMode::switchAutomated)
                                        << QString::fromUtf8("All verified — save on the next step.");
        QTest::newRow("switch 1920x1080") << QSize(1920, 1080) << int(PortIsolationMode::switchAutomated)
                                          << QString::fromUtf8("All verified — save on the next step.");
        QTest::newRow("manual 1920x1080") << QSize(1920, 1080) << int(PortIsolationMode::manualPhysical)
                                          << QStringLiteral("All verified.");
    }
    void verifyFromTheButton()
    {
        QFETCH(QSize, window);
        QFETCH(int, mode);
        QFETCH(QString, passed);
        ProvisionJob job = liveJob(PortIsolationMode(mode));
        job.registry << unitAt(3, DeviceRole::encoder, ProvisioningStatus::failed);
        // Without a MAC this unit could not be verified, and it is the one failed unit in the
        // first count.
        job.registry.last().assignedMac.reset();
        auto page = pageAt(window, job, 4);
        QVERIFY(page);
        auto *step = qobject_cast<VerifyStep *>(page->stepWidget());
        QVERIFY(step);
        const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        // The two provisioned units count only in the total until they are verified: 0 + 1 failed,
        // but 3 in all.
        QCOMPARE(step->countLine()->text(), QString::fromUtf8("0 verified · 1 failed · 3 total"));
        QVERIFY(step->verifyButton()->isEnabled());
        // The registry has its own panel beside the step from a width of 900: hidden at 800, shown
        // at 1920.
        QCOMPARE(step->registryPanel()->isVisible(), window.width() >= 900);
        // The page hands the step the device pipeline, shown while the job has journeys.
        if (window.width() >= 900) {
            const auto bodies = step->registryPanel()->findChildren<DevicePipelinePanelBody *>();
            QCOMPARE(bodies.size(), 1);
            QVERIFY(!bodies.first()->tiles().isEmpty());
        }
        if (mode == int(PortIsolationMode::switchAutomated))
            test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_results_verify_%1").arg(size));
        // The unit without a MAC keeps the pass from passing: remove it first.
        test::waitTask(page->controller().commit().removeRegistryEntry(QStringLiteral("e3")));
        // The button is disabled while the registry is being changed, and a click before it is
        // enabled again would be lost.
        QTRY_VERIFY(step->verifyButton()->isEnabled());
        QTest::mouseClick(step->verifyButton(), Qt::LeftButton);
        QTRY_VERIFY(page->controller().job().verificationPassed);
        QTRY_VERIFY(step->successCard()->isVisible());
        QCOMPARE(step->successText()->text(), passed);
        // The removed unit is gone from the total too, so 3 becomes 2.
        QTRY_COMPARE(step->countLine()->text(), QString::fromUtf8("2 verified · 0 failed · 2 total"));
        QVERIFY(step->introText()->isHidden());
        // Fixes the order of the pass: each unit is adopted and then verified before the next one
        // is touched. It also shows that the removed unit was never called.
        QCOMPARE(m_units->calls, (QStringList{"adopt 192.168.168.101 00:1c:2d:00:00:01", "verify 192.168.168.101 00:1c:2d:00:00:01",
                                              "adopt 192.168.168.102 00:1c:2d:00:00:02", "verify 192.168.168.102 00:1c:2d:00:00:02"}));
        if (mode == int(PortIsolationMode::switchAutomated))
            test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_results_verified_%1").arg(size));
    }

    void verificationStoppedByADroppedUnit()
    {
        // The recorder asks this for each call: a text makes the call fail with it, an empty
        // string lets it through. Only the verify of the second unit fails, so the pass stops
        // partway, after the first unit has answered.
        m_units->failWith = [](const QString &line) {
            return line.startsWith(QLatin1String("verify 192.168.168.102"))
                       ? QStringLiteral("Connection closed by 192.168.168.102 in the middle of its reply")
                       : QString();
        };
        auto page = pageAt(QSize(800, 600), liveJob(PortIsolationMode::manualPhysical), 4);
        QVERIFY(page);
        auto *step = qobject_cast<VerifyStep *>(page->stepWidget());
        QVERIFY(step);
        QTest::mouseClick(step->verifyButton(), Qt::LeftButton);
        QTRY_COMPARE(test::messageBarText(step),
                     QStringLiteral("Verification stopped: Connection closed by 192.168.168.102 in the middle of its reply"));
        // The message can show before the run has ended, so the end is waited for before the job
        // is looked at.
        QTRY_VERIFY(!page->controller().isRunning());
        QVERIFY(!page->controller().job().verificationPassed);
        QTRY_VERIFY(step->verifyButton()->isEnabled());
        // The button must offer the same action again, so that the user can repeat the pass once
        // the unit is back.
        QCOMPARE(step->verifyButton()->text(), QStringLiteral("Verify"));
        QVERIFY(page->controller().job().logLines.join('\n').contains(QStringLiteral("in the middle of its reply")));
    }

    // The units keep their verified status and only verificationPassed is taken back, which shows
    // that the commit step goes by the flag and not by the statuses.
    void notVerifiedCannotCommit()
    {
        ProvisionJob job = verifiedJob(false);
        job.verificationPassed = false;
        auto page = pageAt(QSize(800, 600), job, 5);
        QVERIFY(page);
        auto *step = qobject_cast<CommitStep *>(page->stepWidget());
        QVERIFY(step);
        QVERIFY(!step->saveButton()->isEnabled());
        QVERIFY(!step->deferButton()->isEnabled());
        // The card stays in view with its button disabled, so the user can see that the option
        // exists.
        QVERIFY(step->exportCard()->isVisible());
        QVERIFY(!step->exportButton()->isEnabled());
    }

    void commitStep_data() { test::addWindowRows(); }
    // Goes through one preview job twice, first cancelling the question and then accepting it. The
    // second half relies on the cancelled one having left the job unsaved and the button enabled.
    void commitStep()
    {
        QFETCH(QSize, window);
        auto page = pageAt(window, verifiedJob(true), 5);
        QVERIFY(page);
        auto *step = qobject_cast<CommitStep *>(page->stepWidget());
        QVERIFY(step);
        using Rows = QList<std::pair<QString, QString>>;
        // No unit has the status provisioned any more: the two verified ones count as provisioned
        // too, and the failed one only as failed.
        QCOMPARE(step->statRows(), (Rows{{"Provisioned", "2"}, {"Verified", "2"}, {"Failed", "1"}, {"Mode", "Preview (simulated save)"}}));
        QCOMPARE(step->saveButton()->text(), QStringLiteral("Complete preview job"));
        QVERIFY(step->saveButton()->isEnabled());
        QCOMPARE(step->exportText()->text(), QStringLiteral("Adds a switch entry from the port plan."));
        QVERIFY(step->hint()->isVisible());
        const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_results_commit_%1").arg(size));

        // Cancelled: nothing saved.
        QTest::mouseClick(step->saveButton(), Qt::LeftButton);
        // A QPointer turns null when the dialog is deleted. Waiting for that after Cancel makes
        // sure that the second search below cannot find the first dialog.
        QPointer<ConfirmationDialog> ask;
        QTRY_VERIFY((ask = openDialog<ConfirmationDialog>(page.get())) != nullptr);
        QCOMPARE(ask->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text(),
                 QStringLiteral("Mark preview job complete? (No switch save in preview mode)"));
        ask->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!ask);
        QVERIFY(!page->controller().job().savedToBoot);
        QVERIFY(step->saveButton()->isEnabled());

        QTest::mouseClick(step->saveButton(), Qt::LeftButton);
        QTRY_VERIFY((ask = openDialog<ConfirmationDialog>(page.get())) != nullptr);
        ask->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        QTRY_VERIFY(page->controller().job().savedToBoot);
        // Waits for the message as well, since the saved flag in the job can change before the
        // step shows anything.
        QTRY_COMPARE(test::messageBarText(step), QStringLiteral("Preview job marked complete"));
        QTRY_VERIFY(step->completeCard()->isVisible());
        QCOMPARE(step->completeText()->text(), QStringLiteral("Preview finished. No switch changes were saved."));
        // The complete card takes the place of the save card, so a finished job cannot be saved a
        // second time from here.
        QVERIFY(step->saveCard()->isHidden());
        QVERIFY(step->hint()->isHidden());
        test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_results_complete_%1").arg(size));
    }

    void refusedSaveSaysWhy()
    {
        // The kv652 cannot save its configuration to boot from the program.
        auto page = pageAt(QSize(800, 600), verifiedJob(false), 5);
        QVERIFY(page);
        auto *step = qobject_cast<CommitStep *>(page->stepWidget());
        QVERIFY(step);
        QCOMPARE(step->statRows().last().second, QStringLiteral("Live"));
        // The button is enabled even for this switch model: the refusal comes from the save
        // itself, after the confirmation, and not from a disabled button.
        QTest::mouseClick(step->saveButton(), Qt::LeftButton);
        ConfirmationDialog *ask = nullptr;
        QTRY_VERIFY((ask = openDialog<ConfirmationDialog>(page.get())) != nullptr);
        QCOMPARE(ask->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text(),
                 QStringLiteral("Save switch configuration to boot? This persists port and VLAN changes."));
        ask->findChild<QPushButton *>(QStringLiteral("continueButton"))->click();
        QTRY_VERIFY(test::messageBarText(step).startsWith(QStringLiteral("Switch configuration not saved: Save blocked: ")));
        QVERIFY(test::messageBarText(step).contains(QStringLiteral("cannot save its configuration to boot")));
        // The tone is read from a property, as the text alone would not show that the bar is
        // styled as an error.
        QCOMPARE(pageMessageBar(step)->property("tone").toString(), QStringLiteral("error"));
        test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_results_save_refused_800x600"));
        QVERIFY(!page->controller().job().savedToBoot);
        QTRY_VERIFY(step->saveButton()->isEnabled());
        // Deferring must remain possible after a refusal, as it is then the way left to close the
        // step.
        QVERIFY(step->deferButton()->isEnabled());
    }

    // Deferring changes nothing on the switch, so it asks nothing; it leaves a message and a line
    // in the job's log.
    void deferNeedsNoConfirmation()
    {
        auto page = pageAt(QSize(800, 600), verifiedJob(false), 5);
        QVERIFY(page);
        auto *step = qobject_cast<CommitStep *>(page->stepWidget());
        QVERIFY(step);
        QTest::mouseClick(step->deferButton(), Qt::LeftButton);
        QTRY_COMPARE(test::messageBarText(step), QString::fromUtf8("Noted — save deferred"));
        // Checked once the message is there: by then a dialog opened by the click would be
        // showing.
        QVERIFY(!openDialog<ConfirmationDialog>(page.get()));
        QVERIFY(!page->controller().job().savedToBoot);
        // Compares only the end of the line, as log lines may carry a time in front.
        QVERIFY(page->controller().job().logLines.last().endsWith(QStringLiteral("Operator deferred save-to-boot.")));
    }

    void addToDeviceList_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("added");
        QTest::newRow("Rack A") << "Rack A" << "Added Rack A to the device list." << true;
        // Three spaces rather than no text: the tag is trimmed before it is checked, so blanks
        // alone count as missing.
        QTest::newRow("empty") << "   " << "Tag is required" << false;
    }
    void addToDeviceList()
    {
        QFETCH(QString, tag);
        QFETCH(QString, message);
        QFETCH(bool, added);
        auto page = pageAt(QSize(800, 600), verifiedJob(false), 5);
        QVERIFY(page);
        auto *step = qobject_cast<CommitStep *>(page->stepWidget());
        QVERIFY(step);
        QTest::mouseClick(step->exportButton(), Qt::LeftButton);
        DeviceListTagDialog *ask = nullptr;
        QTRY_VERIFY((ask = openDialog<DeviceListTagDialog>(page.get())) != nullptr);
        QCOMPARE(ask->field()->text(), QStringLiteral("Switch 127.0.0.77"));
        ask->field()->setText(tag);
        // Return in the field is enough to accept the dialog, so no button is looked for.
        QTest::keyClick(ask->field(), Qt::Key_Return);
        QTRY_COMPARE(test::messageBarText(step), message);
        // Checks both directions at once: an error tone exactly when nothing was added.
        QCOMPARE(pageMessageBar(step)->property("tone").toString() == QLatin1String("error"), !added);
        DeviceData &devices = m_f->context().devices();
        // Reads the list again from the data layer, so the check does not rest on the message.
        // allDevices is filled by this call, which must be finished first.
        test::waitTask(devices.getAllDevice());
        QStringList tags;
        for (const DeviceItem &d : devices.allDevices)
            tags << d.tag.get();
        // The fixture is new for each row, so the list holds this one tag or nothing at all.
        QCOMPARE(tags, added ? QStringList{tag} : QStringList());
    }

    // Opens the wizard through the main window, with the services the route gives it and not those
    // from resultServices. It shows that the device list is connected there too, and calls the
    // commit part directly, without the dialog.
    void theRouteAddsToTheDeviceList()
    {
        auto window = test::mainWindow(m_f->context());
        // The page belongs to the window, which therefore has to stay alive until the end of the
        // test.
        AvBulkProvisionWizardPage *page = test::openWizard(*window);
        QVERIFY(page);
        WizardPageFixture::setJob(page->controller(), verifiedJob(false));
        const ProvisionDeviceListImportResult result = test::waitTask(page->controller().commit().addToDeviceList(QStringLiteral("Rack B")));
        QCOMPARE(result.addedTags, QStringList{"Rack B"});
    }
};

QTEST_MAIN(TestProvisioningWizardResultsSteps)
#include "tst_provisioning_wizard_results_steps.moc"
