// The wizard's Run step over a switch, units and factory addresses in
// memory: the hero card's texts, a live run started through both
// questions, cancelling either, a preview that starts at once (also when
// the secret store refuses the job's password), a pool too small for the
// plan, a run that fails on the switch, Stop while an abort is asked, and
// the side panel of wide windows.
#include "ui/tools/provisioning/run_step_fixture.h"

#include "core/tools/provisioning/ip_pool_allocator.h"
#include "platform/kelzo_exception.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_chrome.h"
#include "ui/tools/provisioning/av_wizard_panel_entry_tile.h"
#include "ui/tools/provisioning/port_isolation_controls_card.h"
#include "ui/tools/provisioning/run_cockpit.h"
#include "ui/tools/provisioning/run_hero_card.h"
#include "ui/tools/provisioning/run_side_panel.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::labelText;
using test::press;
using test::tileSubtitle;
using test::RunStepFixture;
using Access = AvBulkProvisionControllerTestAccess;

namespace {

// Stands in for the page's ad-hoc provisioning action and fails with a fixed text. The co_return
// after the throw makes this a coroutine, so the exception is stored in the returned task and
// comes out where the task is awaited; without it the throw would leave the call itself.
QCoro::Task<void> unitDoesNotAnswer(DeviceRole)
{
    throw KelzoException(QStringLiteral("No unit answered at 192.168.1.239"));
    co_return;
}

void addRegistry(ProvisionJob &job, int count)
{
    for (int i = 0; i < count; ++i)
        job.registry << test::registryEntry(40 + i, DeviceRole::encoder, ProvisioningStatus::provisioned,
                                            QStringLiteral("10.8.0.%1").arg(40 + i));
}

} // namespace

// Most tests build a page from the fixture for a window size and a job, press buttons by object
// name, and read back texts, messages and the controller's state. Page work runs on the event
// loop, so the QTRY_ checks keep that loop turning until the value is there or time runs out; a
// plain QVERIFY or QCOMPARE looks once, at a state that must already hold.
class TestProvisioningWizardRunStep : public QObject
{
    Q_OBJECT
private:
    // Declared before the page, so that it also outlives the page when the members are destroyed
    // in reverse order.
    std::unique_ptr<RunStepFixture> m_fixture;
    // Stays empty in tests that build no page, such as heroCard, so cleanup also hands an empty
    // pointer to close().
    std::unique_ptr<AvBulkProvisionWizardPage> m_page;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    // Qt Test runs init and cleanup around each data row, not just each test function, so a
    // refused secret store, a failing switch or a held save set by one row is gone for the next.
    void init() { m_fixture = std::make_unique<RunStepFixture>(); }
    void cleanup()
    {
        // The page goes first, while the fixture whose switch, registry and secrets it was built
        // on still exists.
        m_fixture->close(m_page);
        m_fixture.reset();
    }

    // In these rows port 0 means that no port is active. A running card takes its title from the
    // port; an idle one goes by done and total: nothing done is ready, all done is complete,
    // anything between is paused.
    void heroCard_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("adHoc");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("working, live") << true << false << false << 5 << 0 << 4 << "Working on port 5"
                                       << "Provisioning device on this port…";
        QTest::newRow("working, preview") << true << true << false << 5 << 0 << 4 << "Working on port 5"
                                          << "Simulating device setup…";
        // For an ad-hoc run the active number counts units instead of switch ports, so 2 reads
        // "unit #2" and not "port 2".
        QTest::newRow("working, ad-hoc") << true << false << true << 2 << 1 << 1 << "Working on unit #2"
                                         << "Provisioning this unit…";
        // Running with no active port yet is the stretch before the first port opens, which is why
        // this row differs from the first one only in its port.
        QTest::newRow("preparing") << true << false << false << 0 << 0 << 4 << "Preparing…"
                                   << "Isolating ports and starting sequence";
        QTest::newRow("complete, one") << false << false << false << 0 << 1 << 1 << "Run complete" << "1 device processed";
        QTest::newRow("complete, three") << false << false << false << 0 << 3 << 3 << "Run complete" << "3 devices processed";
        QTest::newRow("ready, live") << false << false << false << 0 << 0 << 1 << "Ready for live run" << "1 device in queue";
        QTest::newRow("ready, preview") << false << true << false << 0 << 0 << 4 << "Ready for preview" << "4 devices in queue";
        // Total 0 with done 0 must not count as complete although the two are equal; the card
        // stays on its ready title and says that nothing is queued.
        QTest::newRow("nothing queued") << false << false << false << 0 << 0 << 0 << "Ready for live run" << "No ports queued";
        QTest::newRow("paused") << false << false << false << 0 << 2 << 5 << "Paused" << "2 of 5 done";
    }
    void heroCard()
    {
        QFETCH(bool, running);
        QFETCH(bool, preview);
        QFETCH(bool, adHoc);
        QFETCH(int, port);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        RunHeroCard::Inputs in;
        in.running = running;
        in.preview = preview;
        in.adHoc = adHoc;
        // Turns the table's 0 into an empty optional, the form in which the card is told that no
        // port is active.
        in.activePort = port > 0 ? std::optional<int>(port) : std::nullopt;
        in.done = done;
        in.total = total;
        // Both texts are worked out from the inputs alone, so the whole table runs without
        // building a card or a page.
        QCOMPARE(RunHeroCard::title(in), title);
        QCOMPARE(RunHeroCard::subtitle(in), subtitle);
    }

    void idleCockpit_data() { test::addWindowRows(); }
    void idleCockpit()
    {
        QFETCH(QSize, window);
        // The argument of runStepJob chooses a preview: false gives a live job, true a simulated
        // one. The live job here has two devices in its plan and no kept ones.
        m_page = m_fixture->pageAt(window, test::runStepJob(false));
        QVERIFY(m_page);
        QTRY_COMPARE(labelText(m_page.get(), QStringLiteral("heroTitle")), QStringLiteral("Ready for live run"));
        QTRY_COMPARE(labelText(m_page.get(), QStringLiteral("heroSubtitle")), QStringLiteral("2 devices in queue"));
        QCOMPARE(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("startRun"))->text(), QStringLiteral("Start live run"));
        QVERIFY(!test::shownIn<QPushButton>(m_page.get(), QStringLiteral("stopRun"))->isEnabled());
        QCOMPARE(tileSubtitle(m_page.get(), QStringLiteral("isolationTile")),
                 QStringLiteral("Status unknown — open to Isolate / Open port"));
        QVERIFY(test::shownIn(m_page.get(), QStringLiteral("provisionRunPhaseCard")));
        // Start is reachable by Tab from the step's header.
        QVERIFY(m_page->forwardButton()->isVisible());
        QPushButton *start = test::shownIn<QPushButton>(m_page.get(), QStringLiteral("startRun"));
        // Tests the Tab bit instead of comparing the whole policy, because Qt's strong and wheel
        // focus policies contain that bit too and are just as reachable by keyboard.
        QVERIFY(start->focusPolicy() & Qt::TabFocus);
        // The window size is part of the name, so the rows don't overwrite each other's picture.
        test::saveScreenshot(m_page.get(),
                             QStringLiteral("provisioning_wizard_run_idle_%1x%2").arg(window.width()).arg(window.height()));
    }

    // A live job with kept devices asks both questions before the run starts.
    void liveRunStartsThroughBothQuestions_data()
    {
        // One and three kept devices cover the singular and the plural of the sentence that ends
        // the resume question.
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("said");
        QTest::newRow("one device") << 1 << "(1 device kept where finished).";
        QTest::newRow("three devices") << 3 << "(3 devices kept where finished).";
    }
    void liveRunStartsThroughBothQuestions()
    {
        QFETCH(int, kept);
        QFETCH(QString, said);
        ProvisionJob job = test::runStepJob(false);
        addRegistry(job, kept);
        m_page = m_fixture->pageAt(QSize(800, 600), job);
        QVERIFY(m_page);
        AvBulkProvisionController &c = m_page->controller();
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        QDialog *resume = test::shownWindow(QStringLiteral("resumeRunDialog"));
        QVERIFY(resume);
        const QString text = resume->findChild<QLabel *>(QStringLiteral("messageText"))->text();
        QVERIFY2(text.endsWith(said), qPrintable(text));
        // Accepting the resume question leads to the start question and not to the run; the check
        // below that the controller is still idle holds the code to that order.
        test::click(resume, QStringLiteral("okButton"));
        QDialog *start = test::shownWindow(QStringLiteral("startRunDialog"));
        QVERIFY(start);
        QCOMPARE(start->windowTitle(), QStringLiteral("Start live provisioning?"));
        QVERIFY(!c.isRunning());
        test::click(start, QStringLiteral("okButton"));
        // After the second yes the run goes on by itself until it waits for a unit at its factory
        // address. That is a stable point to check, since no unit turns up in this test: port 1 is
        // open and the buttons have changed over to a running state.
        QTRY_VERIFY(c.run().awaitingFactoryDetect());
        QTRY_COMPARE(labelText(m_page.get(), QStringLiteral("gateHeadline")), QStringLiteral("Port 1 open · Encoder"));
        QCOMPARE(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("startRun"))->text(), QStringLiteral("Running…"));
        QVERIFY(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("stopRun"))->isEnabled());
    }

    // Each row names the dialog to cancel. The job has three kept devices, so both questions are
    // on the way to the run.
    void cancellingEitherQuestionLeavesTheRunUnstarted_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("resume") << "resumeRunDialog";
        QTest::newRow("start") << "startRunDialog";
    }
    void cancellingEitherQuestionLeavesTheRunUnstarted()
    {
        QFETCH(QString, dialog);
        ProvisionJob job = test::runStepJob(false);
        addRegistry(job, 3);
        m_page = m_fixture->pageAt(QSize(800, 600), job);
        QVERIFY(m_page);
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        // The start question comes second, so the resume question has to be accepted before there
        // is a start dialog to cancel.
        if (dialog == QLatin1String("startRunDialog"))
            test::click(test::shownWindow(QStringLiteral("resumeRunDialog")), QStringLiteral("okButton"));
        QDialog *asked = test::shownWindow(dialog);
        QVERIFY(asked);
        test::click(asked, QStringLiteral("cancelButton"));
        QTRY_VERIFY(!asked->isVisible());
        QVERIFY(!m_page->controller().isRunning());
        // An idle controller alone would not show that the switch was left untouched; the fake's
        // empty call list does, so no port was changed before the operator had agreed.
        QVERIFY(m_fixture->wizard().switchFake().calls.isEmpty());
    }

    void previewStartsWithoutQuestions()
    {
        ProvisionJob job = test::runStepJob(true);
        // The same kind of entries would bring up the resume question in a live job, so this shows
        // that it is the preview, and not an empty registry, that skips the questions.
        addRegistry(job, 2);
        m_page = m_fixture->pageAt(QSize(800, 600), job);
        QVERIFY(m_page);
        QCOMPARE(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("startRun"))->text(), QStringLiteral("Start preview"));
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        QTRY_VERIFY(m_page->controller().isRunning());
        // Looked at once the run is under way, when a question that held up the start would still
        // be open as a modal window.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Without a secret store that answers, "Start preview" starts the preview
    // at once, and the page says what is not kept and what still works.
    void previewWithoutSecretService_data() { test::addWindowRows(); }
    void previewWithoutSecretService()
    {
        QFETCH(QSize, window);
        // Set before the page is built, so the store already refuses while the page opens. The
        // page must still open without a problem text; the notice is expected after the start.
        m_fixture->wizard().secrets().unavailable = true;
        m_page = m_fixture->pageAt(window, test::runStepJob(true));
        QVERIFY(m_page);
        QVERIFY(m_page->chrome()->saveProblemText().isEmpty());
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        QTRY_COMPARE(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("startRun"))->text(), QStringLiteral("Running…"));
        QVERIFY(m_page->controller().isRunning());
        const QString notice = QStringLiteral("A switch password left from before could not be removed from the "
                                              "secret store. The job itself is saved, and previews and runs work; a switch "
                                              "password is kept only until the wizard closes.");
        // The problem is told in the page's save notice and not as a stopped run: the preview
        // keeps running, and the check below makes sure that no message says "Run stopped".
        QTRY_COMPARE(m_page->chrome()->saveProblemText(), notice);
        QVERIFY(m_page->chrome()->saveProblemNotice()->isVisible());
        QVERIFY(!test::shownMessages(m_page.get()).join(u' ').contains(QLatin1String("Run stopped")));
        // The usual wait of the QTRY_ macros is five seconds; a simulated device may take longer
        // to go through its steps, so the first completed one gets up to twenty.
        QTRY_VERIFY_WITH_TIMEOUT(m_page->controller().run().completedCount() >= 1, 20000);
        test::saveScreenshot(m_page.get(), QStringLiteral("wizard_run_without_secret_service_%1x%2")
                                               .arg(window.width())
                                               .arg(window.height()));
        // Reads the job back from the registry, which backs the notice's statement that the job
        // itself is saved.
        QVERIFY(test::waitTask(m_fixture->wizard().registry().loadJob()));
    }

    void poolTooSmallStopsTheStart()
    {
        ProvisionJob job = test::runStepJob(false);
        // More encoders in the plan need more addresses than the job's pool can give, which is the
        // shortage this test is about.
        job.portPlan[2].role = PortPlanRole::encoder;
        job.portPlan[3].role = PortPlanRole::encoder;
        job.portPlan[4].role = PortPlanRole::encoder;
        job.criticalPorts = {6};
        const QStringList issues = IpPoolAllocator::planCapacityIssues(job);
        // Proves that the job really is short of addresses before the page is involved. It also
        // guards issues.first() below, which must not be called on an empty list.
        QVERIFY(!issues.isEmpty());
        m_page = m_fixture->pageAt(QSize(800, 600), job);
        QVERIFY(m_page);
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        // The allocator's own sentence has to reach the operator word for word. The start ends
        // there, before either question is asked and before the controller runs.
        QTRY_VERIFY(test::shownMessages(m_page.get()).contains(issues.first()));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!m_page->controller().isRunning());
    }

    // The error of a failed run reaches the operator; the cockpit shows the controller's state.
    void failedRunSaysWhyItStopped()
    {
        m_page = m_fixture->pageAt(QSize(800, 600), test::runStepJob(false));
        QVERIFY(m_page);
        // Fails the switch calls whose line begins with disablePorts and gives no error for the
        // others, so the run gets going and then breaks at the isolation step.
        m_fixture->wizard().switchFake().failWith = [](const QString &line) {
            return line.startsWith(QLatin1String("disablePorts")) ? QStringLiteral("HTTP 500 from switch.cgi") : QString();
        };
        QVERIFY(press(m_page.get(), QStringLiteral("startRun")));
        // This job has no kept devices, so the start question comes first and there is no resume
        // question to accept.
        test::click(test::shownWindow(QStringLiteral("startRunDialog")), QStringLiteral("okButton"));
        // The same error shows up twice: in the message with "Run stopped: " in front, and further
        // down in the cockpit's switch-lost text without it.
        QTRY_VERIFY(test::shownMessages(m_page.get()).contains(QStringLiteral("Run stopped: HTTP 500 from switch.cgi")));
        QVERIFY(!m_page->controller().isRunning());
        // A failed call leaves open which ports are isolated, so the tile has to read as unknown,
        // just as it does before a run.
        QTRY_COMPARE(tileSubtitle(m_page.get(), QStringLiteral("isolationTile")),
                     QStringLiteral("Status unknown — open to Isolate / Open port"));
        QTRY_COMPARE(labelText(m_page.get(), QStringLiteral("heroTitle")), QStringLiteral("Ready for live run"));
        QTRY_COMPARE(labelText(m_page.get(), QStringLiteral("switchLostText")), QStringLiteral("HTTP 500 from switch.cgi"));
    }

    // An ad-hoc unit whose provisioning fails says so, as a failed run does.
    void failedAdHocUnitSaysWhy()
    {
        ProvisionJob job = test::manualPlanJob();
        job.usePortPlanTemplate = false;
        job.dryRun = false;
        // One factory address for both roles: not a pair bench, so the hero card's Add buttons.
        job.endpointProductLine = EndpointProductLine::kv691;
        m_page = m_fixture->pageAt(QSize(800, 600), job, 3, [](AvBulkProvisionWizardPage &page) {
            AvWizardRunActions actions = page.runActions();
            // Takes the page's actions, replaces this one and sets them back, so the other actions
            // keep working as the page made them.
            actions.provisionAdHocDevice = unitDoesNotAnswer;
            page.setRunActions(actions);
        });
        QVERIFY(m_page);
        QTRY_COMPARE(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("addEncoder"))->text(), QStringLiteral("Add encoder"));
        // Without a port plan there is no queue to start, so the Add buttons take the place of
        // Start.
        QVERIFY(!test::shownNow(m_page.get(), QStringLiteral("startRun")));
        QVERIFY(press(m_page.get(), QStringLiteral("addEncoder")));
        QTRY_VERIFY(test::shownMessages(m_page.get()).contains(QStringLiteral("Run stopped: No unit answered at 192.168.1.239")));
    }

    void stopReadsStoppingWhileTheAbortIsAsked()
    {
        m_page = m_fixture->pageAt(QSize(800, 600), test::runStepJob(false));
        QVERIFY(m_page);
        AvBulkProvisionController &c = m_page->controller();
        // Held saves keep the stop from finishing, so "Stopping…" stays up long enough to be
        // checked. The hold has to be on before the run begins, and release() further down lets
        // the abort end.
        m_fixture->wizard().saveHold().on = true;
        // Started at the controller, past the page's questions. The task is kept because its end
        // is waited for at the bottom.
        QCoro::Task<void> run = c.run().startProvisioning();
        QTRY_VERIFY(c.isRunning());
        QTRY_VERIFY(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("stopRun"))->isEnabled());
        QVERIFY(press(m_page.get(), QStringLiteral("stopRun")));
        QTRY_COMPARE(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("stopRun"))->text(), QStringLiteral("Stopping…"));
        // While the abort is pending neither button can be pressed: Stop can't be asked twice, and
        // a new run can't start over the one that is ending.
        QVERIFY(!test::shownIn<QPushButton>(m_page.get(), QStringLiteral("stopRun"))->isEnabled());
        QCOMPARE(test::shownIn<QPushButton>(m_page.get(), QStringLiteral("startRun"))->text(), QStringLiteral("Running…"));
        QVERIFY(!test::shownIn<QPushButton>(m_page.get(), QStringLiteral("startRun"))->isEnabled());
        m_fixture->wizard().saveHold().release();
        QTRY_VERIFY(!c.isRunning());
        // Waits until the coroutine is done, so that it isn't still at work when cleanup closes
        // the page and its controller. The task can be moved but not copied, and an exception from
        // the run comes out of this wait.
        try {
            test::waitTask(std::move(run));
        } catch (const std::exception &) {
            // How the stopped run ended is not what this test looks at.
        }
    }

    // An empty title marks the row whose panel must stay empty. The last column counts the buttons
    // for changing the panel's kind: two with manual cabling, none with a switch that is ready.
    void sidePanel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kindButtons");
        QTest::newRow("switch ready") << "switch" << "Isolation" << 0;
        QTest::newRow("manual cabling") << "manual" << "Subnet" << 2;
        QTest::newRow("switch not set up") << "unset" << "" << 0;
    }
    void sidePanel()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(int, kindButtons);
        ProvisionJob job = kind == QLatin1String("manual") ? test::manualPlanJob() : test::runStepJob(false);
        // A job that wants a switch but has no address for one: the panel still takes its place in
        // the wide window, but without a kind or any child widget.
        if (kind == QLatin1String("unset"))
            job.switchIp.clear();
        m_page = m_fixture->pageAt(QSize(1920, 1080), job);
        QVERIFY(m_page);
        RunStep *step = test::runStepOf(m_page.get());
        QVERIFY(step);
        QTRY_VERIFY(m_page->panelController().sidebarAvailable());
        QTRY_VERIFY(step->sidePanel()->isVisible());
        if (title.isEmpty()) {
            QVERIFY(!step->sidePanel()->shownKind());
            QVERIFY(step->sidePanel()->findChildren<QWidget *>().isEmpty());
            return;
        }
        QTRY_COMPARE(labelText(step->sidePanel(), QStringLiteral("runSideTitle")), title);
        // The buttons share a name prefix and end in their kind, so matching the prefix counts
        // them whichever kinds are offered.
        const QList<QToolButton *> buttons = step->sidePanel()->findChildren<QToolButton *>(
            QRegularExpression(QStringLiteral("^runSideKind_")));
        QCOMPARE(int(buttons.size()), kindButtons);
        if (kind == QLatin1String("switch")) {
            auto *card = test::shownIn<PortIsolationControlsCard>(step->sidePanel(), QStringLiteral("portIsolationControlsCard"));
            QVERIFY(card);
            QVERIFY(card->findChild<QPushButton *>(QStringLiteral("isolateAll"))->isEnabled());
            test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_run_side_panel_1920x1080"));
        } else {
            // Another kind from the panel's row becomes the host's sidebar kind.
            QToolButton *pools = step->sidePanel()->findChild<QToolButton *>(QStringLiteral("runSideKind_Pools"));
            QVERIFY(pools);
            pools->click();
            // The click has to reach the page's panel controller and not just repaint the panel,
            // because the controller holds the kind that the sidebar is asked to show.
            QTRY_COMPARE(m_page->panelController().requestedSidebarKind(), std::optional(AvWizardPanelKind::ipPools));
            QTRY_COMPARE(labelText(step->sidePanel(), QStringLiteral("runSideTitle")), QStringLiteral("Pools"));
            // The cockpit's tile opens its panel in the sidebar.
            auto *subnet = test::shownIn<AvWizardPanelEntryTile>(m_page.get(), QStringLiteral("subnetTile"));
            QVERIFY(subnet);
            // Pools is showing at this point, so the title going back to "Subnet" can be put down
            // to the tile.
            QTest::mouseClick(subnet, Qt::LeftButton);
            QTRY_COMPARE(labelText(step->sidePanel(), QStringLiteral("runSideTitle")), QStringLiteral("Subnet"));
            test::saveScreenshot(m_page.get(), QStringLiteral("provisioning_wizard_run_side_panel_manual_1920x1080"));
        }
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestProvisioningWizardRunStep)
#include "tst_provisioning_wizard_run_step.moc"
