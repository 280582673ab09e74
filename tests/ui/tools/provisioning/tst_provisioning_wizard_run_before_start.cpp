// The Run step before Start shows what the job it will run holds: the hero
// card counts the job's own ports and nothing an earlier preview did, the
// subnet tile says "Results ready" only once this job's own scan ran (not a
// preview's simulated one), a preview stopped part way and followed by other
// cabling leaves no review, count or saved progress of its run, and a
// preview's simulated sweep says so; Continue from Setup without a switch
// model or address marks that field and puts the focus in it.
#include "ui/tools/provisioning/bench_auto_fixture.h"
#include "ui/tools/provisioning/run_step_fixture.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/job_setup_step.h"
#include "ui/tools/provisioning/switch_ip_field.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QLineEdit>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::labelText;
using test::press;
using test::tileSubtitle;
using test::RunStepFixture;

class TestProvisioningWizardRunBeforeStart : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<RunStepFixture> m_fixture;
    std::unique_ptr<AvBulkProvisionWizardPage> m_page;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_fixture = std::make_unique<RunStepFixture>(); }
    void cleanup()
    {
        m_fixture->close(m_page);
        m_fixture.reset();
    }

    // A preview of two devices ran to its end; then another switch model
    // gave the job a new plan of 46 ports, none of them run yet.
    void heroCountsTheJobItWillRun()
    {
        m_page = m_fixture->pageAt(QSize(800, 600), test::runStepJob(true));
        QVERIFY(m_page);
        AvBulkProvisionController &c = m_page->controller();
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        QTRY_VERIFY_WITH_TIMEOUT(!c.isRunning() && c.run().completedCount() == 2, test::kPeerWait_ms);
        // The preview's review of its ports, closed.
        QVERIFY(press(m_page.get(), QStringLiteral("reviewClose")));
        QVERIFY(test::shownIn(m_page.get(), QStringLiteral("runHeroCard")));
        c.goToStep(0);
        QTRY_COMPARE(m_page->shownStep(), 0);
        c.setup().setSwitchModel(SwitchModel::kv735);
        QCOMPARE(c.run().runTotalCount(), 46);
        c.goToStep(3);
        QTRY_COMPARE(m_page->shownStep(), 3);
        QVERIFY(test::shownIn(m_page.get(), QStringLiteral("runHeroCard")));
        QCOMPARE(labelText(m_page.get(), QStringLiteral("heroTitle")), QStringLiteral("Ready for preview"));
        QCOMPARE(labelText(m_page.get(), QStringLiteral("heroSubtitle")), QStringLiteral("46 devices in queue"));
        QCOMPARE(labelText(m_page.get(), QStringLiteral("heroCount")), QStringLiteral("0 / 46"));
        // The run phase card works on no port of the ended preview.
        QVERIFY(test::shownIn(m_page.get(), QStringLiteral("provisionRunPhaseCard")));
        QCOMPARE(labelText(m_page.get(), QStringLiteral("phaseFooter")), QString());
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            m_page->resize(size);
            test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_run_before_start_%1x%2")
                                                   .arg(size.width())
                                                   .arg(size.height()));
        }
    }

    // A bench previewed (its sweep simulated) and then made live: until the
    // live job's own sweep ran, no result is ready.
    void subnetResultsOnlyFromTheJobsOwnScan()
    {
        m_page = m_fixture->pageAt(QSize(800, 600), test::pairBenchJob(true));
        QVERIFY(m_page);
        AvBulkProvisionController &c = m_page->controller();
        QTRY_COMPARE(tileSubtitle(m_page.get(), QStringLiteral("subnetTile")),
                     QStringLiteral("Preview (simulated) · Results ready — open for details"));
        const int simulated = c.sweep().poolSweepResultVersion();
        c.goToStep(0);
        QTRY_COMPARE(m_page->shownStep(), 0);
        c.setup().setDryRun(false);
        QVERIFY(!c.sweep().poolSweepResult().has_value());
        c.goToStep(3);
        QTRY_COMPARE(m_page->shownStep(), 3);
        const QString subtitle = tileSubtitle(m_page.get(), QStringLiteral("subnetTile"));
        QVERIFY(!subtitle.isEmpty());
        QVERIFY2(subtitle != QLatin1String("Results ready — open for details") || c.sweep().poolSweepResultVersion() > simulated,
                 qPrintable(subtitle));
    }

    // A preview of 46 ports stopped part way, then other cabling: the Run
    // step shows no review of the stopped run, no provisioned count and no
    // saved progress; a simulated sweep of the preview says that it was.
    void noPreviewFigureAfterOtherCabling_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("manual cabling") << QStringList{"manualCablingChoice"};
        QTest::newRow("manual cabling, then switch control again")
            << QStringList{"manualCablingChoice", "switchControlChoice"};
    }
    void noPreviewFigureAfterOtherCabling()
    {
        QFETCH(QStringList, choices);
        ProvisionJob job = test::runStepJob(true);
        job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.90", "10.8.1.10", "10.8.1.90"});
        m_page = m_fixture->pageAt(QSize(1600, 1000), job, 0);
        QVERIFY(m_page);
        AvBulkProvisionController &c = m_page->controller();
        c.setup().setSwitchModel(SwitchModel::kv735);
        c.setup().setAllPortRoles(PortPlanRole::encoder);
        c.goToStep(3);
        QTRY_COMPARE(m_page->shownStep(), 3);
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        QTRY_VERIFY_WITH_TIMEOUT(c.run().completedCount() >= 2, test::kPeerWait_ms);
        test::waitTask(c.run().abortProvisioning());
        QTRY_VERIFY_WITH_TIMEOUT(!c.isRunning(), test::kPeerWait_ms);
        // The stopped preview's own figures, as they stand before the change.
        QVERIFY(test::shownIn(m_page.get(), QStringLiteral("reviewPosition")));
        QVERIFY(labelText(m_page.get(), QStringLiteral("drawerSummary")).contains(QStringLiteral("provisioned")));
        QVERIFY(test::shownNow(m_page.get(), QStringLiteral("savedProgressNotice")));

        for (const QString &choice : choices) {
            c.goToStep(0);
            QTRY_COMPARE(m_page->shownStep(), 0);
            QVERIFY(press(m_page.get(), choice));
            c.goToStep(3);
            QTRY_COMPARE(m_page->shownStep(), 3);
        }
        QVERIFY(test::shownIn(m_page.get(), QStringLiteral("drawerSummary")));
        QVERIFY2(!test::shownNow(m_page.get(), QStringLiteral("reviewPosition")),
                 qPrintable(labelText(m_page.get(), QStringLiteral("reviewPosition"))));
        const QString drawer = labelText(m_page.get(), QStringLiteral("drawerSummary"));
        QVERIFY2(!drawer.contains(QStringLiteral("provisioned")), qPrintable(drawer));
        QVERIFY(c.job().registry.isEmpty());
        // No "Switch … · n/46 ports done · n devices" of the stopped preview.
        QVERIFY(!test::shownNow(m_page.get(), QStringLiteral("savedProgressNotice")));
        if (choices.size() == 1) {
            // The bench's sweep, simulated as the job is a preview.
            QTRY_VERIFY(c.sweep().poolSweepResult().has_value() && !c.sweep().isPoolSweepRunning());
            QTRY_COMPARE(tileSubtitle(m_page.get(), QStringLiteral("subnetTile")),
                         QStringLiteral("Preview (simulated) · Results ready — open for details"));
            QTRY_VERIFY(test::shownIn(m_page.get(), QStringLiteral("sweepFactoryLine")));
            const QString factory = labelText(m_page.get(), QStringLiteral("sweepFactoryLine"));
            QVERIFY2(factory.startsWith(QStringLiteral("Preview (simulated) · Factory: ")), qPrintable(factory));
            QVERIFY(labelText(m_page.get(), QStringLiteral("sweepSummary")).startsWith(QStringLiteral("Preview (simulated) · ")));
            QVERIFY(labelText(m_page.get(), QStringLiteral("benchMapSweptAt")).startsWith(QStringLiteral("Preview (simulated) · ")));
        }
        for (const QSize size : {QSize(800, 600), QSize(1600, 1000)}) {
            m_page->resize(size);
            test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_run_after_preview_%1_%2x%3")
                                                   .arg(choices.size())
                                                   .arg(size.width())
                                                   .arg(size.height()));
        }
    }

    // Continue with switch control but no model, or no address: that field
    // says so and takes the focus, and a choice clears the mark.
    void missingSwitchSettingIsMarkedAtItsField_data()
    {
        QTest::addColumn<bool>("model");
        QTest::newRow("no switch model") << true;
        QTest::newRow("no switch address") << false;
    }
    void missingSwitchSettingIsMarkedAtItsField()
    {
        QFETCH(bool, model);
        ProvisionJob job = test::runStepJob(false);
        job.switchIp.clear();
        if (model)
            job.switchModel.reset();
        m_page = m_fixture->pageAt(QSize(800, 600), job, 0);
        QVERIFY(m_page);
        const auto setup = [this] { return qobject_cast<JobSetupStep *>(m_page->stepWidget()); };
        QTRY_VERIFY(setup() && setup()->switchModelBox()->isVisible());
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        m_page->forwardButton()->setFocus();
        test::waitTask(m_page->continueFromStep());
        QCOMPARE(m_page->controller().step(), 0);
        QVERIFY(setup());
        if (model) {
            QCOMPARE(setup()->switchModelError(), QStringLiteral("Choose the switch model to continue."));
            QTRY_VERIFY(setup()->switchModelBox()->hasFocus());
            // The mark under the field is scrolled into view, above the message bar.
            auto *mark = setup()->findChild<QLabel *>(QStringLiteral("switchModelError"));
            QVERIFY(mark);
            const auto markClear = [this, mark] {
                const QRect at(mark->mapTo(m_page.get(), QPoint(0, 0)), mark->size());
                for (QLabel *bar : m_page->findChildren<QLabel *>(QStringLiteral("messageText")))
                    if (bar->isVisible() && QRect(bar->parentWidget()->mapTo(m_page.get(), QPoint(0, 0)),
                                                  bar->parentWidget()->size()).intersects(at))
                        return false;
                auto *scroll = m_page->findChild<QScrollArea *>(QStringLiteral("stepScroll"));
                return scroll->viewport()->rect().contains(QRect(mark->mapTo(scroll->viewport(), QPoint(0, 0)), mark->size()));
            };
            QTRY_VERIFY(markClear());
            test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_setup_missing_switch_model"));
            m_page->controller().setup().setSwitchModel(SwitchModel::kv735);
            QTRY_VERIFY(setup() && setup()->switchModelError().isEmpty());
            return;
        }
        SwitchIpField *field = setup()->switchIpField();
        QVERIFY(field->isVisible());
        QCOMPARE(field->error(), QStringLiteral("Enter the switch IP to continue."));
        QTRY_VERIFY(field->edit()->hasFocus());
        test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_setup_missing_switch_ip"));
        QTest::keyClicks(field->edit(), QStringLiteral("10.0.0.9"));
        QTRY_VERIFY(setup() && setup()->switchIpField()->error().isEmpty());
    }
};

QTEST_MAIN(TestProvisioningWizardRunBeforeStart)
#include "tst_provisioning_wizard_run_before_start.moc"
