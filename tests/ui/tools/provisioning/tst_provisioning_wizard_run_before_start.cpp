// The Run step before Start shows what the job it will run holds: the hero
// card counts the job's own ports and nothing an earlier preview did, the
// subnet tile says "Results ready" only once this job's own scan ran (not a
// preview's simulated one), and Continue from Setup without a switch
// address marks that field and puts the focus in it.
#include "ui/tools/provisioning/bench_auto_fixture.h"
#include "ui/tools/provisioning/run_step_fixture.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/job_setup_step.h"
#include "ui/tools/provisioning/switch_ip_field.h"

#include <QApplication>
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
        QTRY_COMPARE(tileSubtitle(m_page.get(), QStringLiteral("subnetTile")), QStringLiteral("Results ready — open for details"));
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

    // Continue without a switch address: the field says so and takes the focus.
    void missingSwitchAddressIsMarkedAtItsField()
    {
        ProvisionJob job = test::runStepJob(false);
        job.switchIp.clear();
        m_page = m_fixture->pageAt(QSize(800, 600), job, 0);
        QVERIFY(m_page);
        const auto field = [this]() -> SwitchIpField * {
            auto *setup = qobject_cast<JobSetupStep *>(m_page->stepWidget());
            return setup && setup->switchIpField()->isVisible() ? setup->switchIpField() : nullptr;
        };
        QTRY_VERIFY(field());
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        m_page->forwardButton()->setFocus();
        test::waitTask(m_page->continueFromStep());
        QCOMPARE(m_page->controller().step(), 0);
        QVERIFY(field());
        QCOMPARE(field()->error(), QStringLiteral("Enter the switch IP to continue."));
        QTRY_VERIFY(field()->edit()->hasFocus());
        test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_setup_missing_switch_ip"));
        QTest::keyClicks(field()->edit(), QStringLiteral("10.0.0.9"));
        QTRY_VERIFY(field() && field()->error().isEmpty());
    }
};

QTEST_MAIN(TestProvisioningWizardRunBeforeStart)
#include "tst_provisioning_wizard_run_before_start.moc"
