// The wizard's device journeys on screen: the one-line pipeline summary,
// the status drawer's height rule, the drawer following units through
// their stages (handle, Space, stage chips and tiles, a tile's address
// link), and the run phase card, also for a plan whose encoder pool is full.
#include "ui/tools/provisioning/run_step_fixture.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/tools/provisioning/device_journey_tile.h"
#include "ui/tools/provisioning/device_pipeline_panel_body.h"
#include "ui/tools/provisioning/device_pipeline_summary.h"
#include "ui/tools/provisioning/device_status_bottom_drawer.h"
#include "ui/tools/provisioning/pipeline_stage_chip.h"
#include "ui/tools/provisioning/provision_run_phase_card.h"

#include <QApplication>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::labelText;
using test::RunStepFixture;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// Ad-hoc: manual cabling without a port plan, units numbered as they come.
ProvisionJob adHocJob()
{
    ProvisionJob job = test::manualPlanJob();
    job.usePortPlanTemplate = false;
    // With every role on skip and the template off, no planned port can enter the summary: an
    // empty registry then reads "No units yet", not "No ports assigned".
    for (PortPlanEntry &e : job.portPlan)
        e.role = PortPlanRole::skip;
    return job;
}

// Eight ports with a matching registry, ports 1 to 4 encoders and 5 to 8 decoders. Entries are
// appended in port order, so registry[n] is port n + 1; the tests that edit entries by index rely
// on that.
ProvisionJob eightSaved()
{
    ProvisionJob job = test::runStepJob(false, {});
    job.portCount = 8;
    // The plan is sized to eight before the loop, because the loop indexes portPlan[0] to
    // portPlan[7] directly.
    job.portPlan = PortPlan::defaultPortPlan(8);
    job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.20", "10.8.1.10", "10.8.1.20"});
    for (int port = 1; port <= 8; ++port) {
        job.portPlan[port - 1].role = port <= 4 ? PortPlanRole::encoder : PortPlanRole::decoder;
        job.registry << test::registryEntry(port, port <= 4 ? DeviceRole::encoder : DeviceRole::decoder,
                                            ProvisioningStatus::verified);
    }
    job.savedToBoot = true;
    return job;
}

// Chip labels in the order findChildren returns them, which follows the child order under the
// root. Comparing the whole list therefore checks the stage order as well as the counts.
QStringList chipTexts(QWidget *root)
{
    QStringList out;
    for (PipelineStageChip *chip : root->findChildren<PipelineStageChip *>())
        out << chip->text();
    return out;
}

} // namespace

// The _data slots feed the slot of the same name, once per row. The summary, height and footer
// slots call static functions and need no page; the others put a whole wizard page on screen.
class TestProvisioningWizardPipeline : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<RunStepFixture> m_fixture;
    // Declared after the fixture, so it is destroyed before it.
    std::unique_ptr<AvBulkProvisionWizardPage> m_page;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // QtTest calls init and cleanup around every data row, so each row starts from a new fixture
    // and no job state carries over.
    void init() { m_fixture = std::make_unique<RunStepFixture>(); }
    void cleanup()
    {
        // The fixture closes the page, so this has to come before the reset, which leaves the
        // pointer null. In slots that build no page, m_page is still null here.
        m_fixture->close(m_page);
        m_fixture.reset();
    }

    void summary_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::newRow("no ports") << "No ports assigned";
        QTest::newRow("no units yet") << "No units yet";
        QTest::newRow("all saved") << "8 planned";
        QTest::newRow("mixed") << "5 verified · 1 provisioned · 1 failed";
        QTest::newRow("two ad-hoc at work") << "2 units active";
        QTest::newRow("one ad-hoc at work") << "Decoder #2 active · 1 provisioned";
        QTest::newRow("planned") << "2 planned";
    }
    void summary()
    {
        QFETCH(QString, summary);
        // The row's tag picks the job built below, so the tags are part of the logic. A renamed
        // tag matches no branch and silently tests the unchanged two-port job, which is what the
        // "planned" row does on purpose.
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        ProvisionJob job = test::runStepJob(false);
        if (row == QLatin1String("no ports")) {
            // These are the only two ports this job has in use; with both skipped and the template
            // still on, the line becomes "No ports assigned".
            job.portPlan[0].role = PortPlanRole::skip;
            job.portPlan[1].role = PortPlanRole::skip;
        } else if (row == QLatin1String("no units yet")) {
            job = adHocJob();
        } else if (row == QLatin1String("all saved")) {
            job = eightSaved();
        } else if (row == QLatin1String("mixed")) {
            job = eightSaved();
            job.savedToBoot = false;
            // Three of the eight verified units change, which leaves five. The expected line adds
            // up to seven, since the pending unit gets no part of its own.
            job.registry[0].status = ProvisioningStatus::provisioned;
            job.registry[1].status = ProvisioningStatus::failed;
            job.registry[2].status = ProvisioningStatus::pending;
        } else if (row.endsWith(QLatin1String("ad-hoc at work"))) {
            job = adHocJob();
            // Both rows have decoder 2 at work and differ in encoder 1. If it is working too, the
            // line gives a count, "2 units active"; if it is already provisioned, the single
            // active unit is named: "Decoder #2 active · 1 provisioned".
            const bool two = row.startsWith(QLatin1String("two"));
            job.registry << test::registryEntry(1, DeviceRole::encoder,
                                                two ? ProvisioningStatus::provisioning : ProvisioningStatus::provisioned)
                         << test::registryEntry(2, DeviceRole::decoder, ProvisioningStatus::provisioning);
        }
        auto controller = m_fixture->wizard().ready();
        Access::batchEdit(*controller, [&job](ProvisionJob &j) { j = job; });
        QCOMPARE(DevicePipelineSummary::pipelineSummaryFor(*controller), summary);
    }

    void drawerHeight_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("available");
        // The rows pin three rules: closed is 44, open is never less than closed while there is
        // room (50 gives 44), and neither exceeds the available height (30 gives 30). Zero or
        // negative space gives 0.
        QTest::addColumn<int>("height");
        QTest::newRow("closed, 400") << false << 400 << 44;
        QTest::newRow("open, 400") << true << 400 << 280;
        QTest::newRow("closed, 50") << false << 50 << 44;
        QTest::newRow("open, 50") << true << 50 << 44;
        QTest::newRow("open, 30") << true << 30 << 30;
        QTest::newRow("closed, 30") << false << 30 << 30;
        QTest::newRow("open, none") << true << 0 << 0;
        QTest::newRow("open, negative") << true << -8 << 0;
    }
    void drawerHeight()
    {
        QFETCH(bool, expanded);
        QFETCH(int, available);
        QFETCH(int, height);
        QCOMPARE(DeviceStatusBottomDrawer::heightFor(expanded, available), height);
    }

    void drawerFollowsTheUnits_data() { test::addWindowRows(); }
    void drawerFollowsTheUnits()
    {
        QFETCH(QSize, window);
        ProvisionJob job = eightSaved();
        job.savedToBoot = false;
        for (DeviceRegistryEntry &e : job.registry)
            e.status = ProvisioningStatus::provisioned;
        // Port 8 loses its registry entry but keeps its place in the plan. It shows up as "Planned
        // (1)" and as the eighth tile, while the closed drawer's line mentions only the 7
        // provisioned units.
        job.registry.removeLast();
        m_page = m_fixture->pageAt(window, job);
        QVERIFY(m_page);
        DeviceStatusBottomDrawer *drawer = m_page->statusDrawer();
        QVERIFY(drawer);
        QTRY_VERIFY(drawer->isVisible());
        QCOMPARE(drawer->height(), 44);
        QCOMPARE(drawer->summaryLabel()->fullText(), QStringLiteral("7 provisioned"));
        QCOMPARE(drawer->toggleButton()->toolTip(), QStringLiteral("Expand"));
        test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_drawer_closed_%1x%2").arg(window.width()).arg(window.height()));

        QTest::mouseClick(drawer->handle(), Qt::LeftButton);
        QTRY_VERIFY(m_page->statusDrawerController().expanded());
        // Both sides are evaluated again on each try, so the check waits for the drawer to settle
        // and holds for any window size in the rows.
        QTRY_COMPARE(drawer->height(), DeviceStatusBottomDrawer::heightFor(true, drawer->parentWidget()->height()));
        QCOMPARE(drawer->toggleButton()->toolTip(), QStringLiteral("Collapse"));
        QVERIFY(drawer->body());
        QTRY_COMPARE(int(drawer->body()->tiles().size()), 8);
        // An empty stage keeps its chip but shows no count. The Failed chip is the exception: it
        // is missing here and appears once a unit has failed.
        QCOMPARE(chipTexts(drawer->body()), (QStringList{"Planned (1)", "Working", "Provisioned (7)", "Verified", "Saved"}));
        // A tile's planned address opens the unit's page.
        QWidget *network = drawer->body()->tileFor(1)->networkLine();
        QCOMPARE(test::lineTextOf(network), QStringLiteral("10.8.0.10"));
        auto *link = network->findChild<AvIpLink *>();
        QVERIFY(link && link->isLaunchable() && link->showsIcon());

        // Port 1 is verified, port 2 fails: the chips and tiles follow.
        Access::batchEdit(m_page->controller(), [](ProvisionJob &j) {
            j.registry[0].status = ProvisioningStatus::verified;
            j.registry[1].status = ProvisioningStatus::failed;
            j.registry[1].lastError = QStringLiteral("No answer at 10.8.1.10");
        });
        // Two of the seven provisioned units moved on, one to verified and one to failed, which
        // leaves 5. The retry gives the page time to take up the edit.
        QTRY_COMPARE(chipTexts(drawer->body()),
                     (QStringList{"Planned (1)", "Working", "Provisioned (5)", "Verified (1)", "Saved", "Failed (1)"}));
        QTRY_COMPARE(drawer->summaryLabel()->fullText(), QStringLiteral("1 verified · 5 provisioned · 1 failed"));
        // The tile is fetched only after the chips have changed, so no tile pointer is held across
        // the edit.
        DeviceJourneyTile *failed = drawer->body()->tileFor(2);
        QVERIFY(failed && failed->errorLabel());
        QCOMPARE(failed->journey().stage, DeviceJourneyStage::failed);
        // Compact below 640 px of window height.
        QCOMPARE(drawer->body()->findChild<PipelineStageChip *>()->height() < 28, window.height() < 640);
        test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_drawer_open_%1x%2").arg(window.width()).arg(window.height()));

        // Space on the focused handle closes it again.
        drawer->handle()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(drawer->handle()->hasFocus());
        QTest::keyClick(drawer->handle(), Qt::Key_Space);
        QTRY_VERIFY(!m_page->statusDrawerController().expanded());
        QTRY_COMPARE(drawer->height(), 44);
    }

    // The menu's "Device status" opens the drawer.
    void deviceStatusOpensTheDrawer()
    {
        m_page = m_fixture->pageAt(QSize(800, 600), test::runStepJob(false));
        QVERIFY(m_page);
        QAction *status = nullptr;
        for (QAction *a : m_page->menuItems())
            if (a->data().toString() == QLatin1String("pipeline"))
                status = a;
        QVERIFY(status);
        // Qt menus draw the text after a tab in the shortcut column, so the summary sits at the
        // right of the entry.
        QVERIFY(status->text().endsWith(QStringLiteral("\t2 planned")));
        status->trigger();
        QTRY_VERIFY(m_page->statusDrawerController().expanded());
        QTRY_VERIFY(m_page->statusDrawer()->height() > 44);
    }

    void phaseCardFooter_data()
    {
        QTest::addColumn<int>("completed");
        QTest::addColumn<int>("port");
        // Port 0 and role -1 stand for "none" and become empty optionals in the test. With neither
        // set, the footer depends on the count: 2 of 2 gives the closing sentence, 1 of 2 gives an
        // empty string.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("footer");
        QTest::newRow("at work") << 0 << 2 << int(DeviceRole::decoder) << "Now: port 2 · Decoder";
        QTest::newRow("role, no port") << 0 << 0 << int(DeviceRole::encoder) << "Now: Encoder";
        QTest::newRow("all done") << 2 << 0 << -1 << "All 2 endpoints processed in this run.";
        QTest::newRow("under way") << 1 << 0 << -1 << "";
    }
    void phaseCardFooter()
    {
        QFETCH(int, completed);
        QFETCH(int, port);
        QFETCH(int, role);
        QFETCH(QString, footer);
        ProvisionRunPhaseCard::Inputs in;
        in.completedCount = completed;
        in.activePort = port > 0 ? std::optional<int>(port) : std::nullopt;
        in.role = role >= 0 ? std::optional<DeviceRole>(DeviceRole(role)) : std::nullopt;
        QCOMPARE(ProvisionRunPhaseCard::footer(test::runStepJob(false), in), footer);
    }

    // A pool with no address left for the plan: the card and the journeys still show.
    void phaseCardWithAFullEncoderPool_data() { test::addWindowRows(); }
    void phaseCardWithAFullEncoderPool()
    {
        QFETCH(QSize, window);
        ProvisionJob job = test::runStepJob(false, {6});
        // Ports 3 to 5 become encoders beside port 1, making four, with port 2 as the one decoder.
        // That is where the totals in "Encoders (1/4)" and "Decoders (0/1)" come from.
        for (int i = 2; i < 5; ++i)
            job.portPlan[i].role = PortPlanRole::encoder;
        // The encoder range starts and ends on the same address, and the entry for port 1 below
        // takes it, so the three added encoders find none free.
        job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.10", "10.8.1.10", "10.8.1.11"});
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::provisioned, QStringLiteral("10.8.0.10"));
        m_page = m_fixture->pageAt(window, job);
        QVERIFY(m_page);
        auto *card = test::shownIn<ProvisionRunPhaseCard>(m_page.get(), QStringLiteral("provisionRunPhaseCard"));
        QVERIFY(card);
        QTRY_COMPARE(labelText(card, QStringLiteral("phaseHeadline")), QStringLiteral("One run · port plan order"));
        QTRY_COMPARE(labelText(card, QStringLiteral("encoderPhase")), QStringLiteral("Encoders (1/4)"));
        QTRY_COMPARE(labelText(card, QStringLiteral("decoderPhase")), QStringLiteral("Decoders (0/1)"));
        QCOMPARE(m_page->statusDrawer()->summaryLabel()->fullText(), QStringLiteral("1 provisioned"));
        test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_run_phase_%1x%2").arg(window.width()).arg(window.height()));
    }
};

// QTEST_MAIN creates the QApplication that initTestCase styles. The moc include has to follow the
// class, since the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestProvisioningWizardPipeline)
#include "tst_provisioning_wizard_pipeline.moc"
