// The Run step's gate and review cards and the isolation controls over a
// switch, units and factory addresses in memory: the factory-detect card's
// port, role and record, Next, Prev and Resume auto at the gates, the
// review card's paging and watch after a run, the focus port isolated and
// opened from the isolation card, a preview's switch buttons disabled, and
// the addresses of the gate card, the port record and the journey tiles as
// links to the units.
#include "ui/tools/provisioning/results_fixture.h"
#include "ui/tools/provisioning/run_step_fixture.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_panel_entry_tile.h"
#include "ui/tools/provisioning/av_wizard_panel_header.h"
#include "ui/tools/provisioning/av_wizard_panel_overlay.h"
#include "ui/tools/provisioning/av_wizard_panels.h"
#include "ui/tools/provisioning/device_journey_tile.h"
#include "ui/tools/provisioning/port_isolation_controls_card.h"
#include "ui/tools/provisioning/port_record_strip.h"
#include "ui/tools/provisioning/run_side_panel.h"
#include "ui/tools/provisioning/switch_factory_detect_card.h"

#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using test::labelText;
using test::lineText;
using test::press;
using test::RunStepFixture;

namespace {

// Makes the settings a test assigns to the bench's encoder or decoder slot, which is how a unit
// turns up while a run or a watch is going on; resetting the slot takes it away again.
BenchFactorySettings unitAt(const QString &ip, const QString &mac)
{
    return BenchFactorySettings{ip, mac};
}

// The window size goes into the name so that the rows of one test don't overwrite each other's
// picture: "run_isolation" at 800x600 gives "provisioning_wizard_run_isolation_800x600".
QString shotName(const QString &what, QSize window)
{
    return QStringLiteral("provisioning_wizard_%1_%2x%3").arg(what).arg(window.width()).arg(window.height());
}

// A button that isn't found counts as not enabled, so a negated check passes for a missing button
// as well as for a greyed one. Where the difference matters, look the button up itself too.
bool buttonEnabled(QWidget *root, const QString &name)
{
    auto *button = test::shownIn<QPushButton>(root, name);
    return button && button->isEnabled();
}

} // namespace

// Each test builds its own page over a fresh fixture, and most then start a run that stops at a
// gate and drive it by pressing buttons and by putting units on the bench. The cards are rebuilt
// while the run goes on, so the tests look widgets up by object name again for nearly every check
// and wait with the QTRY macros instead of reading once.
class TestProvisioningWizardRunCards : public QObject
{
    Q_OBJECT
private:
    // Declared before the page and the run so that it is also destroyed after them; cleanup()
    // keeps the same order by hand.
    std::unique_ptr<RunStepFixture> m_fixture;
    // Stays null in the rows of addressesAreLinks() that host a single widget, and when a test
    // stops before pageAt(), so cleanup() tests it first.
    std::unique_ptr<AvBulkProvisionWizardPage> m_page;
    // Holds the coroutine of a run the test started itself, so that cleanup() can wait for its
    // end. It is empty in tests that start none.
    std::optional<QCoro::Task<void>> m_run;

    // Dereferences the page, so this and the helpers below may be called only after pageAt() has
    // returned one.
    AvBulkProvisionController &controller() { return m_page->controller(); }
    // The factory address is taken from the job under test, so a unit put on the bench with it
    // answers exactly where the run is looking.
    QString encoderIp() { return controller().job().factoryIpFor(DeviceRole::encoder); }
    QString decoderIp() { return controller().job().factoryIpFor(DeviceRole::decoder); }
    // The coroutine runs as far as its first suspension inside emplace(); the wait then turns the
    // event loop until the run stands at the factory-detect gate. Whatever the tests do next,
    // pressing Next or adding a unit, counts on that state.
    void startRun()
    {
        m_run.emplace(controller().run().startProvisioning());
        QTRY_VERIFY(controller().run().awaitingFactoryDetect());
    }
    void endRun()
    {
        if (!m_run)
            return;
        AvBulkProvisionController &c = controller();
        QTRY_VERIFY_WITH_TIMEOUT(!c.isRunning(), test::kPeerWait_ms);
        test::waitTask(std::move(*m_run));
        m_run.reset();
    }

private Q_SLOTS:
    // Runs once, before the first page is built; previewDisablesTheSwitchButtons() later compares
    // a drawn pixel with a colour of this theme.
    void initTestCase() { applyTheme(*qApp); }
    // Called before every data row as well as every plain test, so the bench units, the switch's
    // recorded calls and an injected failure, all reached through the fixture, don't leak from one
    // row to the next.
    void init() { m_fixture = std::make_unique<RunStepFixture>(); }
    // The order matters. Closing the page ends a run still waiting at a gate, then the run's task
    // is awaited, and the fixture goes last because both work on it. Waiting for the task before
    // the close would wait on a gate that no one answers.
    void cleanup()
    {
        if (m_page)
            m_fixture->close(m_page);
        if (m_run) {
            // Waiting on the task rethrows what ended the coroutine. Most tests here leave the run
            // at a gate, so being cut off is a normal end and must not fail the test.
            try {
                test::waitTask(std::move(*m_run));
            } catch (const std::exception &) {
                // Ended by the test's close.
            }
            // Moving the task out leaves the optional engaged with an empty task; without the
            // reset, the next cleanup would wait on that.
            m_run.reset();
        }
        m_fixture.reset();
    }

    // A preview's gate: the cockpit is one scroll area, so the port card keeps
    // its height and shows whole where the window has the room; the simulated
    // unit's address is plain text, not a link to a unit that is not there.
    void previewGateCard_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void previewGateCard()
    {
        QFETCH(QSize, window);
        m_page = m_fixture->pageAt(window, test::runStepJob(true));
        QVERIFY(m_page);
        startRun();
        // Waits until the simulated unit is named in the message; the link checks further down
        // would otherwise look at a line that holds no address yet.
        QTRY_VERIFY(lineText(m_page.get(), QStringLiteral("gateMessage")).contains(QStringLiteral("(simulated ")));
        // The cockpit is drawn anew each second of the countdown: each look finds it again.
        const auto scrollAreas = [this] {
            // Collects the visible scroll areas of the cockpit, leaving out those inside the port
            // card itself. Between two redraws there may be no cockpit at all; the list is then
            // empty and the waiting caller tries again.
            QList<QScrollArea *> scrolls;
            QWidget *cockpit = test::shownNow(m_page.get(), QStringLiteral("runCockpit"));
            QWidget *card = test::shownNow(m_page.get(), QStringLiteral("switchFactoryDetectCard"));
            for (QScrollArea *scroll : cockpit ? cockpit->findChildren<QScrollArea *>() : QList<QScrollArea *>())
                if (scroll->isVisible() && !(card && card->isAncestorOf(scroll)))
                    scrolls << scroll;
            return scrolls;
        };
        QTRY_COMPARE(scrollAreas().size(), 1);
        // Scrolls the card into view and measures how much of it is really visible after clipping
        // by its parents. A card 300 high in a viewport of 500 must show 300; one 700 high can
        // show at most the viewport's 500, hence the smaller of the two. A look that falls into a
        // redraw counts as not yet.
        const auto cardShowsWhole = [this, &scrollAreas] {
            QWidget *card = test::shownNow(m_page.get(), QStringLiteral("switchFactoryDetectCard"));
            const QList<QScrollArea *> scrolls = scrollAreas();
            if (!card || scrolls.size() != 1)
                return false;
            // Zero margins, since the default ones ask for extra room around the card and could
            // shift it in a tight viewport.
            scrolls.first()->ensureWidgetVisible(card, 0, 0);
            return card->visibleRegion().boundingRect().height() == std::min(card->height(), scrolls.first()->viewport()->height());
        };
        QTRY_VERIFY(cardShowsWhole());
        // Found again after the wait, because the card that satisfied it may have been replaced
        // since.
        QWidget *card = test::shownIn(m_page.get(), QStringLiteral("switchFactoryDetectCard"));
        QVERIFY(card);
        for (const char *line : {"gateMessage", "gateExpect"}) {
            QWidget *shown = test::shownNow(card, QString::fromLatin1(line));
            if (!shown)
                continue;
            QVERIFY2(!test::linkIn(card, QString::fromLatin1(line)), line);
            // Both halves are needed: no link widget stands in the line, and the label's plain
            // text format means that markup in its text would not turn into a link either.
            auto *label = qobject_cast<QLabel *>(shown);
            QVERIFY2(label && label->textFormat() == Qt::PlainText, line);
        }
        test::saveScreenshot(m_page.get(), shotName(QStringLiteral("run_gate_preview"), window));
    }

    // The rows come from a shared helper; the tests using it fetch a QSize column named "window".
    void factoryDetectGate_data() { test::addWindowRows(); }
    // The bench is empty at first, so the run stays at port 1 and the card can be checked at rest.
    // After that each move has one cause: a unit appearing, or a button pressed.
    void factoryDetectGate()
    {
        QFETCH(QSize, window);
        m_page = m_fixture->pageAt(window, test::runStepJob(false));
        QVERIFY(m_page);
        startRun();
        QWidget *page = m_page.get();
        QTRY_COMPARE(labelText(page, QStringLiteral("gateHeadline")), QStringLiteral("Port 1 open · Encoder"));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateStep")), QStringLiteral("Step 1 of 2"));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateProgress")), QStringLiteral("0/2 ports done · 2 remaining"));
        QTRY_COMPARE(lineText(page, QStringLiteral("portRecordSubtitle")), QStringLiteral("No record for this port yet"));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateIsolationChip")), QStringLiteral("Open"));
        QVERIFY(!buttonEnabled(page, QStringLiteral("gatePrevPort")));
        QVERIFY(buttonEnabled(page, QStringLiteral("gateNextPort")));
        QVERIFY(test::shownIn<QPushButton>(page, QStringLiteral("gateIsolate")));

        // The encoder answers: port 1 is provisioned and the gate moves to the decoder's port,
        // where the encoder, still at its factory address, is noted as seen.
        m_fixture->wizard().bench().encoder = unitAt(encoderIp(), QStringLiteral("00:0b:78:00:60:01"));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateHeadline")), QStringLiteral("Port 2 open · Decoder"));
        QTRY_VERIFY(lineText(page, QStringLiteral("gateSightingNote")).startsWith(QStringLiteral("Saw Encoder at ")));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateProgress")), QStringLiteral("1/2 ports done · 1 remaining"));
        // The encoder leaves the bench before the test goes back, so port 1 is revisited with no
        // unit answering there, and its record reads "Last seen".
        m_fixture->wizard().bench().encoder.reset();
        // Back at port 1: its record holds the outcome.
        QTRY_VERIFY(buttonEnabled(page, QStringLiteral("gatePrevPort")));
        QVERIFY(press(page, QStringLiteral("gatePrevPort")));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateHeadline")), QStringLiteral("Port 1 open · Encoder"));
        QTRY_COMPARE(lineText(page, QStringLiteral("portRecordSubtitle")), QStringLiteral("Last seen · Provisioned · 10.8.0.10"));
        // The subtitle is a whole sentence, but the link inside it must carry the bare address and
        // nothing of the text around it.
        AvIpLink *recordLink = test::linkIn(page, QStringLiteral("portRecordSubtitle"));
        QVERIFY(recordLink && recordLink->address() == QStringLiteral("10.8.0.10"));
        // The record opens and stays open through the redraws.
        QTest::mouseClick(test::shownIn<QToolButton>(page, QStringLiteral("portRecordToggle")), Qt::LeftButton);
        QTRY_VERIFY(test::shownIn(page, QStringLiteral("portRecordBody")));
        QVERIFY(test::runStepOf(m_page.get())->recordOpen());
        controller().isolation().setIsolationFocusPort(1);
        QTRY_VERIFY(test::shownIn(page, QStringLiteral("portRecordBody")));
        // The lines are built straight from the ledger entry, which exists by now because port 1
        // was provisioned above.
        const QStringList lines = PortRecordStrip::snapshotLines(*controller().job().ledgerEntry(1), std::nullopt);
        QCOMPARE(lines.mid(0, 3), (QStringList{"Last seen", "Status: Provisioned", "Expected 10.8.0.10"}));
        // value() gives an empty string when there are fewer than four lines, so a short list
        // fails the check instead of reading past its end.
        QVERIFY(lines.value(3).startsWith(QStringLiteral("MAC ")));
        test::saveScreenshot(page, shotName(QStringLiteral("run_factory_detect"), window));
    }

    // Next skips the vacant port and waits at the port after it; Prev goes back; Resume auto ends the manual targeting.
    void gateNavigation()
    {
        // No unit is put on the bench in this test, so every change of port comes from the buttons
        // alone.
        m_page = m_fixture->pageAt(QSize(800, 600), test::runStepJob(false));
        QVERIFY(m_page);
        startRun();
        QWidget *page = m_page.get();
        QVERIFY(press(page, QStringLiteral("gateNextPort")));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateHeadline")), QStringLiteral("Port 2 open · Decoder"));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateChip")), QStringLiteral("Manual targeting"));
        QTRY_COMPARE(lineText(page, QStringLiteral("gateExpect")), QStringLiteral("Expect ") + decoderIp() + QStringLiteral(" · auto-provisions; Next moves on"));
        QVERIFY(buttonEnabled(page, QStringLiteral("gateResumeAuto")));
        QVERIFY(press(page, QStringLiteral("gatePrevPort")));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateHeadline")), QStringLiteral("Port 1 open · Encoder"));
        QTRY_VERIFY(buttonEnabled(page, QStringLiteral("gateResumeAuto")));
        QVERIFY(press(page, QStringLiteral("gateResumeAuto")));
        QTRY_VERIFY(!controller().run().manualTargeting());
        // Asks that the button is gone, not merely disabled; buttonEnabled() could not tell the
        // two apart.
        QTRY_VERIFY(!test::shownNow<QPushButton>(page, QStringLiteral("gateResumeAuto")));
        QTRY_VERIFY(lineText(page, QStringLiteral("gateExpect")).endsWith(QStringLiteral(" · Next skips vacant ports")));
    }

    // A unit that fails pauses the run after its port: the port-continue gate.
    void portContinueGate_data() { test::addWindowRows(); }
    void portContinueGate()
    {
        QFETCH(QSize, window);
        m_page = m_fixture->pageAt(window, test::runStepJob(false));
        QVERIFY(m_page);
        // Called with a unit's command line; the text it returns is the error. Lines that begin
        // with "setStaticIp" fail, and the empty string lets all others through. It is set before
        // the run starts, so it is in place for the unit's first command.
        m_fixture->wizard().units().failWith = [](const QString &line) {
            return line.startsWith(QLatin1String("setStaticIp")) ? QStringLiteral("unit refused") : QString();
        };
        startRun();
        QWidget *page = m_page.get();
        // Stepping by hand, a failed unit holds the run at its port.
        QVERIFY(press(page, QStringLiteral("gateNextPort")));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateHeadline")), QStringLiteral("Port 2 open · Decoder"));
        // The decoder appears only after Next has been pressed, so that its failure falls into
        // stepping by hand, the case that holds the run at the port.
        m_fixture->wizard().bench().decoder = unitAt(decoderIp(), QStringLiteral("00:0b:78:00:60:02"));
        QTRY_VERIFY(controller().run().awaitingPortContinue());
        // At this gate the headline drops the "open" it had while the port was being watched, and
        // the line about the expected unit disappears with it.
        QTRY_COMPARE(labelText(page, QStringLiteral("gateHeadline")), QStringLiteral("Port 2 · Decoder"));
        QTRY_COMPARE(labelText(page, QStringLiteral("gateChip")), QStringLiteral("Waiting"));
        QTRY_COMPARE(lineText(page, QStringLiteral("gateMessage")),
                 QStringLiteral("Provisioning failed — Next to continue, Previous to revisit, or Resume auto"));
        QVERIFY(!test::shownNow(page, QStringLiteral("gateExpect")));
        test::saveScreenshot(page, shotName(QStringLiteral("run_port_continue"), window));
        m_fixture->wizard().units().failWith = nullptr;
    }

    void reviewPagingAndWatch_data() { test::addWindowRows(); }
    void reviewPagingAndWatch()
    {
        QFETCH(QSize, window);
        ProvisionJob job = test::runStepJob(false, {4, 5, 6});
        // Index 2 is the third entry of the plan. With it as an encoder and port 1 already
        // recorded as provisioned, the review has three ports, one of them done, and opens at port
        // 2: "Review 2 of 3 · 1/3 done".
        job.portPlan[2].role = PortPlanRole::encoder;
        job.recordPortLedgerOutcome(1, PortLedgerStatus::provisioned);
        m_page = m_fixture->pageAt(window, job);
        QVERIFY(m_page);
        AvBulkProvisionController &c = controller();
        // Enters the review directly; the outcome recorded in the job stands in for a run, so none
        // has to be started or awaited here.
        c.review().enterPortReviewMode();
        QWidget *page = m_page.get();
        QTRY_COMPARE(labelText(page, QStringLiteral("reviewPosition")), QStringLiteral("Review 2 of 3 · 1/3 done"));
        QTRY_COMPARE(labelText(page, QStringLiteral("reviewHeadline")), QStringLiteral("Port 2 · Decoder"));
        QCOMPARE(test::shownIn<QComboBox>(page, QStringLiteral("reviewJump"))->currentText(), QStringLiteral("Port 2"));
        QVERIFY(press(page, QStringLiteral("reviewNext")));
        QTRY_COMPARE(labelText(page, QStringLiteral("reviewPosition")), QStringLiteral("Review 3 of 3 · 1/3 done"));
        QVERIFY(press(page, QStringLiteral("reviewPrevious")));
        QTRY_COMPARE(labelText(page, QStringLiteral("reviewHeadline")), QStringLiteral("Port 2 · Decoder"));

        QVERIFY(press(page, QStringLiteral("reviewOpenWatch")));
        QTRY_COMPARE(labelText(page, QStringLiteral("reviewStateChip")), QStringLiteral("Watching"));
        // Watching is more than a state of the card: the port has to be opened on the switch, and
        // the fake's list of calls shows that it was.
        QTRY_VERIFY(m_fixture->wizard().switchFake().calls.contains(QStringLiteral("enablePort 2")));
        QTRY_VERIFY(buttonEnabled(page, QStringLiteral("reviewCloseWatch")));
        QCOMPARE(test::shownIn<QPushButton>(page, QStringLiteral("reviewNext"))->text(), QStringLiteral("Next port"));
        QTRY_COMPARE(labelText(page, QStringLiteral("reviewHelp")),
                 QStringLiteral("Watching this port — Previous/Next/Jump retarget isolation in one step."));
        m_fixture->wizard().bench().decoder = unitAt(decoderIp(), QStringLiteral("00:0b:78:00:60:02"));
        QTRY_VERIFY(lineText(page, QStringLiteral("reviewWatchMessage")).startsWith(QStringLiteral("Saw Decoder at ")));
        // Every control of the card lies inside the window, also in the narrowest one.
        // Looked up afresh each time: the card rebuilds as the watch goes on, and
        // a control not laid out yet has no height.
        const auto insideTheWindow = [page](const char *name) {
            // Maps the control's right edge into its window: a button 120 wide that starts at x
            // 690 ends at 810 and fails in a window 800 wide. A missing control or one without
            // height gives false, so the caller's wait goes on.
            QWidget *control = test::shownNow(page, QString::fromLatin1(name));
            return control && control->height() > 0
                   && control->mapTo(control->window(), QPoint(control->width(), 0)).x() <= control->window()->width();
        };
        for (const char *name : {"reviewClose", "reviewIsolationChip", "reviewCloseWatch"})
            QTRY_VERIFY2(insideTheWindow(name), name);
        test::saveScreenshot(page, shotName(QStringLiteral("run_review_watch"), window));

        QVERIFY(press(page, QStringLiteral("reviewCloseWatch")));
        QTRY_VERIFY(test::shownNow<QPushButton>(page, QStringLiteral("reviewOpenWatch")));
        // Closing the watch must also give up the isolation session it opened; this is checked
        // before the review closes, so the close of the review can't be what ended it.
        QTRY_VERIFY(!c.isolation().hasIsolationSession());
        QVERIFY(press(page, QStringLiteral("reviewClose")));
        QTRY_VERIFY(test::shownIn(page, QStringLiteral("runHeroCard")));
    }

    // From the cockpit's tile: the isolation panel, its focus port isolated and then opened.
    void isolationCardIsolatesAndOpensTheFocusPort_data() { test::addWindowRows(); }
    void isolationCardIsolatesAndOpensTheFocusPort()
    {
        QFETCH(QSize, window);
        m_page = m_fixture->pageAt(window, test::runStepJob(false));
        QVERIFY(m_page);
        QWidget *card = nullptr;
        // From a width of 900 the card stands in the step's side panel. In a narrower window, such
        // as 800x600, it is reached through the tile, which opens it in the page's end drawer.
        if (window.width() >= 900) {
            card = test::shownIn<PortIsolationControlsCard>(test::runStepOf(m_page.get())->sidePanel(),
                                                            QStringLiteral("portIsolationControlsCard"));
        } else {
            auto *tile = test::shownIn<AvWizardPanelEntryTile>(m_page.get(), QStringLiteral("isolationTile"));
            QVERIFY(tile);
            QTest::mouseClick(tile, Qt::LeftButton);
            QTRY_VERIFY(m_page->endDrawer() && m_page->endDrawer()->isVisible());
            card = test::shownIn<PortIsolationControlsCard>(m_page->endDrawer(), QStringLiteral("portIsolationControlsCard"));
        }
        QVERIFY(card);
        QTRY_COMPARE(labelText(card, QStringLiteral("focusIsolationChip")), QStringLiteral("Unknown"));
        // The box already reads "Port 1", yet both buttons are off: the port it shows at first
        // doesn't count as chosen.
        QVERIFY(!buttonEnabled(card, QStringLiteral("isolateFocus")));
        QVERIFY(!buttonEnabled(card, QStringLiteral("openFocus")));
        auto *focus = test::shownIn<QComboBox>(card, QStringLiteral("isolationFocus"));
        QVERIFY(focus);
        QCOMPARE(focus->currentText(), QStringLiteral("Port 1 · Unknown"));
        focus->setCurrentIndex(1);
        // setCurrentIndex() changes the box without emitting activated(), which Qt keeps for a
        // choice made by the user, so the signal is sent by hand. Index 1 is the second entry,
        // port 2.
        Q_EMIT focus->activated(1);
        QTRY_COMPARE(controller().isolation().isolationFocusPort(), std::optional<int>(2));
        QTRY_VERIFY(buttonEnabled(card, QStringLiteral("isolateFocus")));
        QVERIFY(press(card, QStringLiteral("isolateFocus")));
        // A reference, not a copy, so that the waits below see the calls the fake adds later.
        QStringList &calls = m_fixture->wizard().switchFake().calls;
        QTRY_VERIFY(calls.contains(QStringLiteral("setPortEnabled 2 off")));
        QTRY_COMPARE(labelText(card, QStringLiteral("focusIsolationChip")), QStringLiteral("Isolated"));
        QTRY_COMPARE(labelText(card, QStringLiteral("isolationMessage")), QStringLiteral("Port 2 isolated"));
        QTRY_VERIFY(buttonEnabled(card, QStringLiteral("openFocus")));
        QVERIFY(press(card, QStringLiteral("openFocus")));
        QTRY_VERIFY(calls.contains(QStringLiteral("enablePort 2")));
        QTRY_COMPARE(labelText(card, QStringLiteral("focusIsolationChip")), QStringLiteral("Open"));
        // Port 2 was isolated and then opened, so it counts as open; port 1 is still unknown and
        // counts in neither figure.
        QTRY_COMPARE(test::tileSubtitle(m_page.get(), QStringLiteral("isolationTile")), QStringLiteral("0 isolated · 1 open"));
        test::saveScreenshot(m_page.get(), shotName(QStringLiteral("run_isolation"), window));
        if (m_page->endDrawer())
            m_page->endDrawer()->dismiss();
    }

    // From the page's menu the isolation card opens as the sheet, with its own title.
    void menuOpensTheIsolationCard()
    {
        m_page = m_fixture->pageAt(QSize(800, 600), test::runStepJob(false));
        QVERIFY(m_page);
        QAction *isolation = nullptr;
        // The entry is picked by the id in its data, so a change of the menu's wording doesn't
        // affect the test.
        for (QAction *a : m_page->menuItems())
            if (a->data().toString() == QLatin1String("isolation"))
                isolation = a;
        QVERIFY(isolation);
        isolation->trigger();
        AvWizardPanelOverlay *sheet = nullptr;
        // The assignment is part of the waited condition: each try looks for the sheet again, and
        // the pointer is set by the time the wait succeeds. The extra parentheses mark it as
        // intended.
        QTRY_VERIFY((sheet = qobject_cast<AvWizardPanelOverlay *>(AvWizardPanels::openSheet(m_page.get()))));
        auto *card = test::shownIn<PortIsolationControlsCard>(sheet, QStringLiteral("portIsolationControlsCard"));
        QVERIFY(card);
        // No focus port has been chosen here; isolating all ports doesn't need one.
        QVERIFY(buttonEnabled(card, QStringLiteral("isolateAll")));
        sheet->header()->closeButton()->click();
        QTRY_VERIFY(!AvWizardPanels::openSheet(m_page.get()));
    }

    // The line reads as its text; its address is a link that opens the unit's page.
    void addressesAreLinks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<bool>("opens");
        // Qt Test calls a data function before init(), so there is no fixture or page to ask. The
        // addresses come from a job built like the one the test will run.
        const QString factory = test::runStepJob(false).factoryIpFor(DeviceRole::encoder);
        const QString mac = QStringLiteral(" · 00:0b:78:00:60:01");
        QTest::newRow("gate, expected unit") << "gateExpect" << factory << "Expect " + factory + " · Next skips vacant ports" << true;
        const QString decoderFactory = test::runStepJob(false).factoryIpFor(DeviceRole::decoder);
        QTest::newRow("gate message") << "gateMessage" << factory
                                      << "Watching " + factory + " / " + decoderFactory + QString::fromUtf8(" on port 1…") << true;
        QTest::newRow("record") << "portRecordSubtitle" << "10.8.0.10" << "Reachable · Provisioned · 10.8.0.10" << true;
        QTest::newRow("record, opened") << "portRecordAddress" << "10.8.0.10" << "At 10.8.0.10" << true;
        QTest::newRow("journey") << "journeyNetwork" << "10.8.0.10" << "10.8.0.10" + mac << true;
        // A leading zero makes the address ambiguous, as some parsers read 010 as octal 8. The
        // text is shown as it stands and the link still carries it, but a click must open nothing.
        QTest::newRow("journey, octal address") << "journeyNetwork" << "010.8.0.10" << "010.8.0.10" + mac << false;
        QTest::newRow("journey, no address") << "journeyNetwork" << "" << QString::fromUtf8("—") + mac << false;
    }
    void addressesAreLinks()
    {
        QFETCH(QString, line);
        QFETCH(QString, address);
        QFETCH(QString, reads);
        QFETCH(bool, opens);
        AppContext &context = m_fixture->wizard().context();
        // Takes the place of the service that opens addresses and records what it is asked for. It
        // has to be registered before the click, and the test keeps its own pointer to read the
        // list afterwards.
        auto opener = std::make_shared<test::RecordingUrlOpener>();
        context.platform().registerService<UrlOpener>(QStringLiteral("url_launcher"), opener);
        test::NavigatorHost host(context, QSize(800, 600));
        const std::optional<QString> unitIp = address.isEmpty() ? std::nullopt : std::optional<QString>(address);
        // The gate lines depend on a run that waits for a unit, so these rows need a page and a
        // started run. The card under test is a second one on the same controller, shown in the
        // host's window; the other rows are built from plain values.
        if (line.startsWith(QLatin1String("gate"))) {
            m_page = m_fixture->pageAt(QSize(800, 600), test::runStepJob(false));
            QVERIFY(m_page);
            startRun();
            QTRY_VERIFY(controller().run().gateExpectedIp());
            host.add(new SwitchFactoryDetectCard(controller(), false, {}));
        } else if (line.startsWith(QLatin1String("portRecord"))) {
            PortLedgerEntry entry;
            entry.port = 1;
            entry.assignedIp = unitIp;
            entry.status = PortLedgerStatus::provisioned;
            host.add(new PortRecordStrip({entry, true, true, {}}));
        } else {
            DeviceJourneyTile::Inputs in;
            in.journey.port = 1;
            in.journey.assignedIp = unitIp;
            in.journey.assignedMac = QStringLiteral("00:0b:78:00:60:01");
            // The line is worked out from the journey's fields, so they must be filled in before
            // it, and all of it before the inputs are moved into the tile.
            in.networkLine = in.journey.networkSubtitle(test::runStepJob(false));
            host.add(new DeviceJourneyTile(std::move(in)));
        }
        host.finish();
        // The click further down needs a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&host.window()));
        QTRY_COMPARE(lineText(host.page(), line), reads);
        test::saveScreenshot(&host.window(), QStringLiteral("provisioning_wizard_run_links_") +
                                                 QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("_")));
        AvIpLink *link = test::linkIn(host.page(), line);
        // Covers both directions: a row with an address must have a link that carries it, and a
        // row without one must have no link, since a missing link compares as the empty string.
        QCOMPARE(link ? link->address() : QString(), address);
        if (!link)
            return;
        // The tile's own link carries the open icon; links inside a text do not.
        QCOMPARE(link->showsIcon(), line == QLatin1String("journeyNetwork") && opens);
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(opener->asked, opens ? QStringList{QStringLiteral("http://") + address} : QStringList());
    }

    void previewDisablesTheSwitchButtons()
    {
        m_page = m_fixture->pageAt(QSize(1920, 1080), test::runStepJob(true));
        QVERIFY(m_page);
        auto *card = test::shownIn<PortIsolationControlsCard>(test::runStepOf(m_page.get())->sidePanel(),
                                                              QStringLiteral("portIsolationControlsCard"));
        QVERIFY(card);
        // With a focus port set, a missing choice can't be the reason that "isolateFocus" and
        // "openFocus" are off; what remains is the preview.
        controller().isolation().setIsolationFocusPort(1);
        QTRY_COMPARE(test::shownIn<QComboBox>(card, QStringLiteral("isolationFocus"))->currentText(),
                     QStringLiteral("Port 1 · Unknown"));
        for (const char *name : {"isolateAll", "restoreAll", "refreshIsolation", "isolateFocus", "openFocus"})
            QVERIFY2(!buttonEnabled(card, QLatin1String(name)), name);
        // "Open port" is drawn as the disabled button it is, not in the accent colour of one that can be pressed.
        auto *open = test::shownIn<QPushButton>(card, QStringLiteral("openFocus"));
        QVERIFY(!open->property("accent").toBool());
        // Samples the button's face at mid width, three pixels below its top edge, clear of the
        // centred label whose colour would spoil the comparison.
        const QColor face = open->grab().toImage().pixelColor(open->width() / 2, 3);
        QVERIFY2(face != colorScheme().primary, qPrintable(face.name()));
        test::saveScreenshot(card, QStringLiteral("wizard_isolation_card_preview"));
        // Nor does a preview's gate card offer them.
        m_run.emplace(controller().run().startProvisioning());
        QTRY_VERIFY(controller().run().awaitingFactoryDetect());
        // Waits for the countdown chip, which proves that the gate card has been drawn; otherwise
        // the missing button would be found missing simply because there was no card yet.
        QTRY_VERIFY(labelText(m_page.get(), QStringLiteral("gateChip")).startsWith(QStringLiteral("Auto ")));
        QVERIFY(!test::shownNow<QPushButton>(m_page.get(), QStringLiteral("gateIsolate")));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestProvisioningWizardRunCards)
#include "tst_provisioning_wizard_run_cards.moc"
