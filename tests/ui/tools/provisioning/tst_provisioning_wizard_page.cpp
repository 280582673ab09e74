// The wizard page over a real job registry and a switch in memory: opening
// from the tools hub and from the scanner, the resume question, the steps
// of each mode, each refused move with its hint, the results question, the
// guarded exit and Back while work runs, and one rebuild however often the
// controller notifies.
#include "ui/tools/provisioning/wizard_page_fixture.h"

#include "ui/app/main_window.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/scanner_navigation.h"
#include "ui/tools/provisioning/av_wizard_chrome.h"
#include "ui/tools/provisioning/av_wizard_expandable_section.h"
#include "ui/tools/provisioning/av_wizard_port_grid.h"
#include "ui/tools/provisioning/job_setup_step.h"
#include "ui/tools/provisioning/provision_ports_step.h"
#include "ui/tools/provisioning/switch_ip_field.h"
#include "ui/tools/provisioning/wizard_step_header.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/selectable_chip.h"
#include "ui/widgets/toggle_switch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::provisioning;
using Access = kelzo::provisioning::AvBulkProvisionControllerTestAccess;
using test::WizardPageFixture;

namespace {

const QString kSwitchIp = QStringLiteral("192.168.1.10");

// The first argument is the job's id, which resumeQuestionWide looks for to see whether the saved
// job was replaced. Model and address are both filled in, so Setup lets the job continue; tests
// that want a refusal take one of them away.
ProvisionJob savedSwitchJob()
{
    return test::switchIsolatedJob(QStringLiteral("saved"), SwitchModel::kv735, 24, {23, 24}, kSwitchIp);
}

// With planTemplate the job gets a port plan sized to its own port count and gains step 2, giving
// four steps instead of three. portCount must therefore be settled before the plan is made.
ProvisionJob manualJob(bool planTemplate)
{
    ProvisionJob job = ProvisionJob::create();
    job.portIsolationMode = PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = planTemplate;
    if (planTemplate)
        job.portPlan = PortPlan::defaultPortPlan(job.portCount);
    return job;
}


// Returns an empty string when the label does not exist, so a comparison fails with a readable
// message instead of crashing. The label is looked up anew on each call, which lets QTRY_COMPARE
// follow a header that is redrawn in between.
QString header(AvBulkProvisionWizardPage *page, const QString &name)
{
    auto *label = page->chrome()->header()->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// The shown texts that speak of touch gestures, which a mouse does not make.
QStringList touchWordsShown(QWidget *root)
{
    // The word boundaries keep words such as "tape" from matching, while the case option still
    // catches "Tap" at the start of a sentence. Being static, the pattern is compiled once for the
    // whole run.
    static const QRegularExpression touch(QStringLiteral("\\b(tap|taps|tapped|long-press|long press|swipe)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    // isVisibleTo(root) leaves out widgets hidden inside the page, so text that belongs to another
    // mode and is not on screen does not count.
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && touch.match(label->text()).hasMatch())
            found << label->text();
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(root) && touch.match(button->text()).hasMatch())
            found << button->text();
    return found;
}

} // namespace

// Most tests follow one pattern: build a WizardPageFixture, open a page, wait for wizardReady, put
// a job in with setJob and then wait with QTRY macros, because the page redraws later than the
// controller changes. Access sets controller flags directly, without real work behind them; where
// a test needs the page to react, it calls notifyThrottled after setting the flag.
class TestProvisioningWizardPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void opensFromTheToolsHub()
    {
        WizardPageFixture fixture;
        MainWindow window(fixture.context());
        window.resize(800, 600);
        window.show();
        // The hub is opened by its route first, so the wizard ends up above "/tools" and leaving
        // it can be checked against that route.
        window.navigator()->pushNamed(QStringLiteral("/tools"));
        auto *card = window.findChild<QWidget *>(QStringLiteral("toolCard_av_bulk_provision"));
        QVERIFY(card);
        // The click goes to the card's own position, so it has to wait until the card is on
        // screen.
        QTRY_VERIFY(card->isVisible());
        QTest::mouseClick(card, Qt::LeftButton);
        AvBulkProvisionWizardPage *page = test::wizardOn(window.navigator());
        QVERIFY(page);
        QCOMPARE(window.navigator()->topRouteName(), QStringLiteral("/tools/av-bulk-provision"));
        QVERIFY(test::wizardReady(page));
        QCOMPARE(page->title(), QStringLiteral("AV Bulk Provisioning"));
        QVERIFY(qobject_cast<JobSetupStep *>(page->stepWidget()));
        // Setup is the first step, so there is nothing to go back to.
        QVERIFY(!page->backButton()->isEnabled());
        // Nothing runs: the page leaves at once.
        QVERIFY(window.navigator()->maybePop());
        QCOMPARE(window.navigator()->topRouteName(), QStringLiteral("/tools"));
    }

    // The scanner hands over a switch address; a resumed job keeps its own.
    void switchIpFromTheScanner_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("switchIp");
        QTest::newRow("no saved job") << QVariant(QStringLiteral("  10.0.0.5 ")) << false << QString() << "10.0.0.5";
        // Resuming wins over the argument: the job keeps 192.168.1.10. Declining, in the next row,
        // starts a new job that does take 10.0.0.5.
        QTest::newRow("saved job resumed") << QVariant(QStringLiteral(" 10.0.0.5")) << true << "resumeButton" << kSwitchIp;
        QTest::newRow("saved job declined") << QVariant(QStringLiteral("10.0.0.5 ")) << true << "startNewButton" << "10.0.0.5";
        // A number, blank text and no argument at all must leave the address empty and still open
        // the wizard.
        QTest::newRow("not text") << QVariant(5) << false << QString() << QString();
        QTest::newRow("blank") << QVariant(QStringLiteral("   ")) << false << QString() << QString();
        QTest::newRow("no argument") << QVariant() << false << QString() << QString();
    }
    void switchIpFromTheScanner()
    {
        QFETCH(QVariant, argument);
        QFETCH(bool, saved);
        QFETCH(QString, answer);
        QFETCH(QString, switchIp);
        WizardPageFixture fixture;
        // The job is saved before the window exists, so the wizard finds it when it loads and asks
        // its question.
        if (saved)
            test::waitTask(fixture.registry().saveJob(std::make_shared<ProvisionJob>(savedSwitchJob())));
        MainWindow window(fixture.context());
        window.resize(800, 600);
        window.show();
        auto *home = window.navigator()->top();
        // Text goes through the scanner's own call. The number has to go through pushNamed, since
        // openAvBulkProvision is given a string here, and the invalid variant stands for a route
        // opened with no arguments.
        if (argument.typeId() == QMetaType::QString)
            scanner::ScannerNavigation::openAvBulkProvision(home, argument.toString());
        else if (argument.isValid())
            window.navigator()->pushNamed(scanner::ScannerNavigation::kAvBulkProvisionRoute,
                                          {{QStringLiteral("switchIp"), argument}});
        else
            window.navigator()->pushNamed(scanner::ScannerNavigation::kAvBulkProvisionRoute);
        AvBulkProvisionWizardPage *page = test::wizardOn(window.navigator());
        QVERIFY(page);
        if (saved) {
            QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("resumeDialog"));
            QVERIFY(dialog);
            // While the question is open the controller reports it as pending and Continue is
            // disabled, so no step can be taken on a job that may still be swapped for the saved
            // one.
            QVERIFY(page->controller().resumePending());
            QTRY_VERIFY(!page->forwardButton()->isEnabled());
            const QString text = dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text();
            QVERIFY2(text.endsWith(QStringLiteral("Continue at \u201cRun\u201d, or start fresh.")), qPrintable(text));
            if (answer == QLatin1String("resumeButton"))
                test::saveScreenshot(dialog, QStringLiteral("provisioning_wizard_resume_dialog_800x600"));
            // Escape does not answer it.
            QTest::keyClick(dialog, Qt::Key_Escape);
            // The question needs one of its two buttons; closing it on Escape would leave
            // resumePending() set with no way to answer.
            QVERIFY(dialog->isVisible());
            test::click(dialog, answer);
        }
        // Both conditions are needed: resumePending() alone could also be false before loading has
        // got as far as the question.
        QTRY_VERIFY(page->controller().isInitialized() && !page->controller().resumePending());
        // Waits for the value, since the address may reach the job after initialization ends.
        QTRY_COMPARE(page->controller().job().switchIp, switchIp);
        if (saved && answer == QLatin1String("resumeButton"))
            QTRY_COMPARE(page->shownStep(), 3);
    }

    // Covers the dialog over a large window and the answer "start new" without a scanner address.
    // The only trace of the saved job checked is its id.
    void resumeQuestionWide()
    {
        WizardPageFixture fixture;
        test::waitTask(fixture.registry().saveJob(std::make_shared<ProvisionJob>(savedSwitchJob())));
        auto page = fixture.page(QSize(1920, 1080));
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("resumeDialog"));
        QVERIFY(dialog);
        test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_resume_page_1920x1080"));
        test::saveScreenshot(dialog, QStringLiteral("provisioning_wizard_resume_dialog_1920x1080"));
        test::click(dialog, QStringLiteral("startNewButton"));
        QTRY_VERIFY(!page->controller().resumePending());
        // A different id shows that a new job took the place of the saved one, and not that the
        // saved one was merely emptied.
        QTRY_VERIFY(page->controller().job().id != QStringLiteral("saved"));
    }

    void loadingView_data()
    {
        test::addWindowRows();
    }
    void loadingView()
    {
        QFETCH(QSize, window);
        WizardPageFixture fixture;
        // Holds the job load back for as long as the test likes, so the loading view can be looked
        // at without racing a fast load. The latch is shared because the load function in the
        // services keeps its own reference to it.
        auto gate = std::make_shared<SignalLatch>();
        AvBulkProvisionServices services = fixture.services();
        // The lambda keeps a plain pointer, which relies on the fixture outliving the page. It
        // does here: the fixture is declared first and so destroyed last.
        JobRegistry *registry = &fixture.registry();
        // Only the load is replaced; the other services are those of the fixture. They must be
        // changed before the page is created, since the page gets them at that point.
        services.jobs.load = [gate, registry] { return test::gatedLoad(gate, registry); };
        auto page = fixture.page(window, services);
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QVERIFY(page->isLoadingShown());
        // Menu and Back act on a job, so they stay hidden until there is one.
        QVERIFY(!page->menuButton()->isVisible());
        QVERIFY(!page->backButton()->isVisible());
        // The picture is taken with grab() while the load is still held. It goes to the directory
        // named by KELZO_TEST_OUTPUT, or to the temporary directory when that is not set.
        page->grab().save(qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath()) +
                          QStringLiteral("/provisioning_wizard_loading_%1x%2.png").arg(window.width()).arg(window.height()));
        gate->release();
        QVERIFY(test::wizardReady(page.get()));
        QVERIFY(page->menuButton()->isVisible());
    }

    // The setup step of each isolation mode at both window sizes.
    void setupScreens_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("switchControl");
        // Three sizes and two modes give six rows, with names such as "switch 800x600".
        for (const QSize size : {QSize(800, 600), QSize(1280, 800), QSize(1920, 1080)}) {
            const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(QStringLiteral("switch ") + name)) << size << true;
            QTest::newRow(qPrintable(QStringLiteral("manual ") + name)) << size << false;
        }
    }
    void setupScreens()
    {
        QFETCH(QSize, window);
        QFETCH(bool, switchControl);
        WizardPageFixture fixture;
        auto page = fixture.page(window);
        QVERIFY(test::wizardReady(page.get()));
        AvBulkProvisionController &c = page->controller();
        // The wizard is already open on a fresh job here, so this replaces the job under a visible
        // page. The checks below start with a QTRY, since the step shows the new job only after
        // its next redraw.
        WizardPageFixture::setJob(c, switchControl ? savedSwitchJob() : manualJob(false));
        auto *setup = qobject_cast<JobSetupStep *>(page->stepWidget());
        QVERIFY(setup);
        QTRY_COMPARE(setup->switchBlock()->isVisible(), switchControl);
        // The switch block and the cabling guide exclude each other. The first is awaited, and
        // after that redraw the guide must already be in its matching state.
        QCOMPARE(setup->cablingGuideSection()->isVisible(), !switchControl);
        QCOMPARE(setup->switchChoice()->isChecked(), switchControl);
        QCOMPARE(setup->manualChoice()->isChecked(), !switchControl);
        const QString hint = setup->findChild<QLabel *>(QStringLiteral("isolationModeHint"))->text();
        QCOMPARE(hint, switchControl ? QStringLiteral("Switch enables one endpoint port at a time.")
                                     : QStringLiteral("Units at factory IP — Start auto bench on Run."));
        if (switchControl) {
            QCOMPARE(setup->switchIpField()->edit()->text(), QStringLiteral("192.168.1.10"));
            QCOMPARE(setup->findChild<QLabel *>(QStringLiteral("bannerText"))->text(),
                     QStringLiteral("VLAN and save available. Use switch port control when supported, or manual cabling."));
            QVERIFY(setup->findChild<QWidget *>(QStringLiteral("jobSummaryCard")));
            QVERIFY(setup->findChild<QWidget *>(QStringLiteral("liveBadge")));
            // The switches go by the names the catalogue and the device list give them.
            auto *models = setup->findChild<QComboBox *>(QStringLiteral("switchModelBox"));
            QStringList names;
            for (int i = 0; i < models->count(); ++i)
                names << models->itemText(i);
            // Index 0 is the placeholder for "no model", so the six models start at index 1. The
            // list is compared whole, which fixes the order too.
            QCOMPARE(names, (QStringList{"Select switch model…", "KV-612", "KV-613", "KV-652", "KV-653", "KV-735", "KV-736"}));
            QCOMPARE(models->currentText(), QStringLiteral("KV-735"));
            // The hint under an empty choice speaks of the models of this list, each of them.
            QCOMPARE(setup->findChild<QLabel *>(QStringLiteral("noModelNote"))->text(),
                     QStringLiteral("Choose KV-735 or KV-736 for automated port isolation; with KV-612, KV-613, KV-652 "
                                    "or KV-653 use manual cabling."));
            QCOMPARE(setup->findChild<QLabel *>(QStringLiteral("switchChip"))->text(), QStringLiteral("KV-735"));
            // Its list shows every entry whole.
            models->showPopup();
            QAbstractItemView *list = models->view();
            QTRY_VERIFY(list->isVisible());
            for (int i = 0; i < models->count(); ++i) {
                const QRect row = list->visualRect(list->model()->index(i, 0));
                // visualRect gives positions relative to the viewport, so a row scrolled out of
                // view has a negative top or a bottom past its height. Passing for all seven
                // entries means the list needs no scrolling.
                QVERIFY2(row.top() >= 0 && row.bottom() < list->viewport()->height(), qPrintable(models->itemText(i)));
            }
            test::saveScreenshot(list->window(), QStringLiteral("provisioning_wizard_setup_models_%1x%2")
                                                     .arg(window.width())
                                                     .arg(window.height()));
            // The popup is closed before the page is captured and before the mode choices are
            // clicked, as an open popup would take the input.
            models->hidePopup();
        }
        test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_setup_%1_%2x%3")
                                             .arg(switchControl ? QStringLiteral("switch") : QStringLiteral("manual"))
                                             .arg(window.width())
                                             .arg(window.height()));
        // Back to the other mode and again: the switch model chosen before stays.
        (switchControl ? setup->manualChoice() : setup->switchChoice())->click();
        QTRY_COMPARE(setup->switchBlock()->isVisible(), !switchControl);
        (switchControl ? setup->switchChoice() : setup->manualChoice())->click();
        QTRY_COMPARE(setup->switchBlock()->isVisible(), switchControl);
        // Switching to manual cabling and back must not clear the model, or users who only look at
        // the other mode would have to choose it again.
        if (switchControl)
            QCOMPARE(c.job().switchModel, std::optional(SwitchModel::kv735));
    }

    // Typing in the switch address field: trimmed into the job, a trailing blank left in the field.
    void switchIpField()
    {
        WizardPageFixture fixture;
        auto page = fixture.page(QSize(800, 600));
        QVERIFY(test::wizardReady(page.get()));
        AvBulkProvisionController &c = page->controller();
        ProvisionJob job = savedSwitchJob();
        // Starts with an empty address, so whatever ends up in the job comes from the typing
        // below.
        job.switchIp.clear();
        // Read before setJob, because the redraw that setJob causes is the one waited for. Read
        // afterwards, the count could already include it and the wait would run into its timeout.
        const int beforeJob = page->rebuildCount();
        WizardPageFixture::setJob(c, job);
        auto *setup = qobject_cast<JobSetupStep *>(page->stepWidget());
        // The new job's own redraw comes first: typed before it, the text would
        // meet the job's value as a value from elsewhere.
        QTRY_VERIFY(page->rebuildCount() > beforeJob);
        QTRY_VERIFY(setup->switchIpField()->isVisible());
        QLineEdit *edit = setup->switchIpField()->edit();
        // Taken after the first redraw has been seen, so the wait below is met by a redraw that
        // follows the typing.
        const int beforeTyping = page->rebuildCount();
        test::retype(edit, QStringLiteral("10.0.0.7 "));
        QTRY_COMPARE(c.job().switchIp, QStringLiteral("10.0.0.7"));
        // The redraw after the typing gives the field the value its text made:
        // the text stays as typed.
        QTRY_VERIFY(page->rebuildCount() > beforeTyping);
        QCOMPARE(edit->text(), QStringLiteral("10.0.0.7 "));
        // A value from elsewhere replaces the text, cursor at its end.
        c.setup().setSwitchIp(QStringLiteral("10.0.0.9"));
        QTRY_COMPARE(edit->text(), QStringLiteral("10.0.0.9"));
        QCOMPARE(edit->cursorPosition(), 8);
    }

    // Preview and strict mode cannot change while a run uses the job.
    void modeSwitchesLockedDuringARun()
    {
        WizardPageFixture fixture;
        auto page = fixture.pageAt(QSize(800, 600), savedSwitchJob(), 0);
        QVERIFY(page);
        AvBulkProvisionController &c = page->controller();
        auto *setup = qobject_cast<JobSetupStep *>(page->stepWidget());
        QVERIFY(setup);
        QVERIFY(setup->previewSwitch()->isEnabled());
        // Sets the flag without starting any work and without telling the page, which is why
        // notifyThrottled follows. The same pair after the first check ends the run and must
        // unlock the switches again.
        Access::setRunning(c, true);
        Access::notifyThrottled(c);
        QTRY_VERIFY(!setup->previewSwitch()->isEnabled());
        QVERIFY(!setup->strictSwitch()->isEnabled());
        Access::setRunning(c, false);
        Access::notifyThrottled(c);
        QTRY_VERIFY(setup->previewSwitch()->isEnabled());
        setup->strictSwitch()->click();
        // The strict switch is stored inverted: turning it on makes fastMode false.
        QTRY_VERIFY(!c.job().fastMode);
        // Preview is stored as dryRun. Both clicks come after the unlock, so they also show that
        // the switches work again and are not just drawn as enabled.
        setup->previewSwitch()->click();
        QTRY_VERIFY(c.job().dryRun);
    }

    // Continue walks the steps a job of each mode includes.
    void stepsOfEachMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("steps");
        // The numbers are step ids, which keep their value in every mode; skipped steps leave
        // gaps. The lists end at Run (3), while the counts checked in the test include the steps
        // after it: 6, 3 and 4.
        QTest::newRow("switch") << "switch" << QList<int>{0, 1, 2, 3};
        QTest::newRow("manual") << "manual" << QList<int>{0, 3};
        QTest::newRow("template") << "template" << QList<int>{0, 2, 3};
    }
    void stepsOfEachMode()
    {
        QFETCH(QString, mode);
        QFETCH(QList<int>, steps);
        WizardPageFixture fixture;
        auto page = fixture.page(QSize(800, 600));
        QVERIFY(test::wizardReady(page.get()));
        AvBulkProvisionController &c = page->controller();
        WizardPageFixture::setJob(c, mode == QLatin1String("switch") ? savedSwitchJob()
                                                                    : manualJob(mode == QLatin1String("template")));
        // The expected count comes from the job itself and is then checked against a fixed number,
        // so header checks further down cannot pass with a count that is wrong in both places.
        const int count = AvBulkProvisionController::includedWizardStepCount(c.job());
        QCOMPARE(count, mode == QLatin1String("switch") ? 6 : (mode == QLatin1String("manual") ? 3 : 4));
        for (int i = 0; i < steps.size(); ++i) {
            QVERIFY(test::wizardShows(page.get(), steps[i]));
            // The header counts positions among the included steps, not step ids. In manual mode
            // Run has id 3 but is the second of three, so it reads "2/3" and 67%.
            QTRY_COMPARE(header(page.get(), QStringLiteral("stepPosition")), QStringLiteral("%1/%2").arg(i + 1).arg(count));
            QCOMPARE(header(page.get(), QStringLiteral("stepPercent")),
                     QStringLiteral("%1%").arg(WizardStepHeader::percent(i, count)));
            // Runs on each step reached, so the wording of all the steps on the walk is covered,
            // not just that of Setup.
            QVERIFY2(touchWordsShown(page.get()).isEmpty(), qPrintable(touchWordsShown(page.get()).join(u'|')));
            if (mode == QLatin1String("switch") && steps[i] == 0) {
                auto *setup = qobject_cast<JobSetupStep *>(page->stepWidget());
                QVERIFY(setup && setup->switchBlock()->isVisible());
                test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_setup_switch_800x600"));
            }
            if (mode == QLatin1String("manual") && steps[i] == 0) {
                auto *setup = qobject_cast<JobSetupStep *>(page->stepWidget());
                QVERIFY(setup && !setup->switchBlock()->isVisible() && setup->cablingGuideSection()->isVisible());
                test::saveScreenshot(page.get(), QStringLiteral("provisioning_wizard_setup_manual_800x600"));
            }
            if (i + 1 < steps.size()) {
                // A click on a disabled button is dropped without a trace, and the button may
                // still be disabled right after a step change, so the test waits for it first.
                QTRY_VERIFY(page->forwardButton()->isEnabled());
                QTest::mouseClick(page->forwardButton(), Qt::LeftButton);
            }
        }
        // Back returns to the previous included step without validating
        // (once the sweep the Run step starts by itself has ended).
        QTRY_VERIFY(!c.sweep().isPoolSweepRunning());
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        // The second last entry is the step before Run: 2 for the switch and template modes, and 0
        // for manual, where steps 1 and 2 are skipped.
        QVERIFY(test::wizardShows(page.get(), steps[steps.size() - 2]));
        // A tap on the first step of the header goes there.
        if (page->controller().step() >= 1) {
            // In manual mode Back has already reached step 0, so this part runs for the other two
            // modes only. The taps are awaited since the header may be redrawn after the step
            // change.
            QTRY_VERIFY(!page->chrome()->header()->stepTaps().isEmpty());
            qobject_cast<QAbstractButton *>(page->chrome()->header()->stepTaps().first())->click();
            QVERIFY(test::wizardShows(page.get(), 0));
        }
    }

    // Each refused Continue says why and stays.
    void refusedMovesShowTheirHint_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("hint");
        // The setup text selects how the job is spoiled: what follows "ip:" is used as the
        // address, so this row tests an empty one. The other words are names that the test
        // compares with.
        QTest::newRow("no switch address") << "ip:" << 0 << "Enter the switch IP to continue.";
        QTest::newRow("not an address") << "ip:abc" << 0 << "Enter the switch IP to continue.";
        // Four numbers in range are not enough: an address written with leading zeros is refused
        // like one that is no address at all.
        QTest::newRow("leading zeros") << "ip:010.000.000.001" << 0 << "Enter the switch IP to continue.";
        QTest::newRow("no switch model") << "nomodel" << 0 << "Choose the switch model to continue.";
        QTest::newRow("manual, bad pools") << "pools" << 0 << "Finish Setup before continuing.";
        QTest::newRow("no ports") << "noports" << 1 << "Select at least one port to provision.";
        QTest::newRow("nothing provisioned") << "manual" << 3 << "Provision a device before Verify.";
        QTest::newRow("not verified") << "verify" << 4 << "Finish verification first.";
        QTest::newRow("run in progress") << "running" << 0 << "Stop auto bench, provisioning, or scan first.";
    }
    void refusedMovesShowTheirHint()
    {
        QFETCH(QString, setup);
        QFETCH(int, step);
        QFETCH(QString, hint);
        WizardPageFixture fixture;
        auto page = fixture.page(QSize(800, 600));
        QVERIFY(test::wizardReady(page.get()));
        AvBulkProvisionController &c = page->controller();
        // The rows about the switch, its ports, a run or verification start from the complete
        // switch job, so that the one thing changed below is what causes the refusal. The others
        // use manual cabling, where switch address and model are not asked for.
        ProvisionJob job = setup.startsWith(QLatin1String("ip:")) || setup == QLatin1String("noports") ||
                                   setup == QLatin1String("nomodel") ||
                                   setup == QLatin1String("running") || setup == QLatin1String("verify")
                               ? savedSwitchJob()
                               : manualJob(false);
        // mid(3) drops the "ip:" prefix: "ip:abc" leaves "abc", and "ip:" leaves an empty address.
        if (setup.startsWith(QLatin1String("ip:")))
            job.switchIp = setup.mid(3);
        if (setup == QLatin1String("nomodel"))
            job.switchModel.reset();
        // The first pair runs backwards, from .50 down to .10, while the second runs upwards. One
        // such pair is enough for Setup to be refused.
        if (setup == QLatin1String("pools"))
            job.ipPools = IpPoolConfig::of({QStringLiteral("10.0.0.50"), QStringLiteral("10.0.0.10"),
                                            QStringLiteral("10.0.1.10"), QStringLiteral("10.0.1.50")});
        // Critical ports are kept out of provisioning. Marking all of them, 1 to portCount, leaves
        // nothing to provision, which is the case the hint describes.
        if (setup == QLatin1String("noports")) {
            job.criticalPorts.clear();
            for (int p = 1; p <= job.portCount; ++p)
                job.criticalPorts << p;
        }
        // A device that is provisioned but not yet verified is enough to have something on Verify,
        // but not enough to leave it.
        if (setup == QLatin1String("verify"))
            job.registry << test::registryEntry(3, DeviceRole::encoder, ProvisioningStatus::provisioned);
        WizardPageFixture::setJob(c, job);
        // Jumps straight to the step under test. Walking there with Continue would already be
        // stopped by the job's missing parts.
        c.goToStep(step);
        QVERIFY(test::wizardShows(page.get(), step));
        // The flag is set only after the step is showing, so the jump above happens on an idle
        // controller.
        if (setup == QLatin1String("running"))
            Access::setRunning(c, true);
        if (setup == QLatin1String("running")) {
            Access::notifyThrottled(c);
            QTRY_VERIFY(!page->forwardButton()->isEnabled());
        }
        // The move reaches the page however the button looks.
        test::waitTask(page->continueFromStep());
        QTRY_VERIFY2(test::shownMessages(page.get()).contains(hint), qPrintable(test::shownMessages(page.get()).join('|')));
        // Saying why is half of it; the step must also be the one the row started on.
        QCOMPARE(c.step(), step);
        // The message stands above Back and Continue.
        QWidget *bar = pageMessageBar(page.get());
        QVERIFY(bar);
        // Bar and buttons have different parents, so their positions are mapped into the page's
        // coordinates before the areas are compared.
        const QRect barArea(bar->mapTo(page.get(), QPoint(0, 0)), bar->size());
        for (QWidget *button : {static_cast<QWidget *>(page->forwardButton()), static_cast<QWidget *>(page->backButton())})
            QVERIFY(!barArea.intersects(QRect(button->mapTo(page.get(), QPoint(0, 0)), button->size())));
        if (QTest::currentDataTag() == QByteArray("no switch model"))
            test::saveScreenshot(page.get(), QStringLiteral("wizard_setup_hint_no_model_800x600"));
        Access::setRunning(c, false);
    }

    // On the preview Run step Continue stays offered while a sweep runs, and
    // pressing it stops the sweep on the way to Verify instead of refusing.
    void continueOnThePreviewRunStepStopsASweep()
    {
        WizardPageFixture fixture;
        auto page = fixture.page(QSize(800, 600));
        QVERIFY(test::wizardReady(page.get()));
        AvBulkProvisionController &c = page->controller();
        WizardPageFixture::setJob(c, manualJob(false));
        c.goToStep(3);
        QVERIFY(test::wizardShows(page.get(), 3));
        Access::setSweepRunning(c, true);
        Access::notifyThrottled(c);
        // A sweep differs from a run here: with setRunning the forward button becomes disabled,
        // with a sweep alone it has to stay enabled.
        QTRY_VERIFY(page->forwardButton()->isEnabled());
        test::waitTask(page->continueFromStep());
        QVERIFY(!c.sweep().isPoolSweepRunning());
        QVERIFY(!test::shownMessages(page.get()).contains(QStringLiteral("Stop auto bench, provisioning, or scan first.")));
    }

    // "Looks right?" before leaving Verify forwards; "Back" keeps Verify.
    void resultsQuestionBeforeCommit()
    {
        WizardPageFixture fixture;
        auto page = fixture.page(QSize(800, 600));
        QVERIFY(test::wizardReady(page.get()));
        AvBulkProvisionController &c = page->controller();
        ProvisionJob job = savedSwitchJob();
        job.registry << test::registryEntry(3, DeviceRole::encoder, ProvisioningStatus::verified);
        // With the one device verified and the check passed, Verify has no reason of its own to
        // refuse, so the question is all that stands between the click and step 5.
        job.verificationPassed = true;
        WizardPageFixture::setJob(c, job);
        int acknowledged = 0;
        // Works on a copy of the page's actions and replaces three of them, so the others keep
        // doing what they did. Nothing changes on the page until setRunActions hands the copy
        // back.
        AvWizardRunActions run = page->runActions();
        run.shouldConfirmProvisionResults = [] { return true; };
        run.provisionResultsSummary = [] { return QStringLiteral("1 of 1 verified"); };
        // Counts its calls. It never suspends, so the count is already raised when the page goes
        // on after awaiting it.
        run.acknowledgeProvisionResults = [&acknowledged]() -> QCoro::Task<void> {
            ++acknowledged;
            co_return;
        };
        page->setRunActions(run);
        c.goToStep(4);
        QVERIFY(test::wizardShows(page.get(), 4));
        QTest::mouseClick(page->forwardButton(), Qt::LeftButton);
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("resultsDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(), QStringLiteral("1 of 1 verified"));
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->text(), QStringLiteral("Continue"));
        test::click(dialog, QStringLiteral("cancelButton"));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(c.step(), 4);
        // Going back from the question must not count as accepting the results.
        QCOMPARE(acknowledged, 0);
        // shouldConfirmProvisionResults still returns true, so a second click has to ask again;
        // the refusal before must not block it or be remembered as an answer.
        QTest::mouseClick(page->forwardButton(), Qt::LeftButton);
        dialog = test::shownWindow<QDialog>(QStringLiteral("resultsDialog"));
        QVERIFY(dialog);
        test::click(dialog, QStringLiteral("okButton"));
        QVERIFY(test::wizardShows(page.get(), 5));
        // Exactly one call over both rounds: the acknowledgement belongs to the accepted answer.
        QCOMPARE(acknowledged, 1);
    }

    // A manual job ends on Verify: "Confirm results", "Finish", and the wizard closes.
    void confirmResultsOnTheLastStep()
    {
        WizardPageFixture fixture;
        auto window = test::mainWindow(fixture.context());
        AvBulkProvisionWizardPage *page = test::openWizard(*window);
        QVERIFY(page);
        // Turns null when the page is deleted, which is how the test sees that the wizard has
        // closed. The plain pointer must not be used after that point.
        QPointer<AvBulkProvisionWizardPage> alive(page);
        AvBulkProvisionController &c = page->controller();
        ProvisionJob job = manualJob(false);
        job.registry << test::registryEntry(1, DeviceRole::encoder, ProvisioningStatus::verified);
        job.verificationPassed = true;
        WizardPageFixture::setJob(c, job);
        int finished = 0;
        AvWizardRunActions run = page->runActions();
        run.shouldConfirmProvisionResults = [] { return true; };
        run.provisionResultsSummary = [] { return QStringLiteral("1 verified"); };
        // Stands in for the finishing work of a job that has no commit step; the count shows that
        // it ran once.
        run.finishVerifiedJobWithoutCommit = [&finished]() -> QCoro::Task<void> {
            ++finished;
            co_return;
        };
        page->setRunActions(run);
        c.goToStep(4);
        QVERIFY(test::wizardShows(page, 4));
        QTRY_COMPARE(page->forwardButton()->text(), QStringLiteral("Confirm results"));
        QTest::mouseClick(page->forwardButton(), Qt::LeftButton);
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("resultsDialog"));
        QVERIFY(dialog);
        // The same dialog labels its button "Continue" in resultsQuestionBeforeCommit, where a
        // step follows; here Verify is the last of the three steps.
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->text(), QStringLiteral("Finish"));
        test::click(dialog, QStringLiteral("okButton"));
        QTRY_VERIFY(!alive);
        QCOMPARE(finished, 1);
        // The top page is now the one the wizard was opened from, so the message has outlived the
        // page that caused it.
        QVERIFY(test::shownMessages(window->navigator()->top()).contains(QStringLiteral("Job complete\nVerification confirmed.")));
    }

    // While a run holds, leaving and Back ask first; "Cancel" leaves it running.
    void exitQuestionWhileARunIsInProgress_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer");
        // The first word says how the user tries to get away, the second which button answers the
        // dialog. Leaving, Escape and Back must all lead to the same question.
        QTest::newRow("leave, cancel") << "leave" << "cancelButton";
        QTest::newRow("leave, continue") << "leave" << "continueButton";
        QTest::newRow("escape, continue") << "escape" << "continueButton";
        QTest::newRow("back, cancel") << "back" << "cancelButton";
        QTest::newRow("back, continue") << "back" << "continueButton";
    }
    void exitQuestionWhileARunIsInProgress()
    {
        QFETCH(QString, how);
        QFETCH(QString, answer);
        WizardPageFixture fixture;
        auto window = test::mainWindow(fixture.context());
        AvBulkProvisionWizardPage *page = test::openWizard(*window);
        QVERIFY(page);
        QPointer<AvBulkProvisionWizardPage> alive(page);
        AvBulkProvisionController &c = page->controller();
        WizardPageFixture::setJob(c, manualJob(false));
        c.goToStep(3);
        QVERIFY(test::wizardShows(page, 3));
        // Set after step 3 is showing, so the run begins on an idle page, and before the attempt
        // to leave.
        Access::setRunning(c, true);
        int aborted = 0;
        AvWizardRunActions run = page->runActions();
        // Clears the running flag, as the end of a real abort would. If it stayed set, the page
        // would still see work in progress after the user agreed to stop it.
        run.abortProvisioningAndWait = [&aborted, &c]() -> QCoro::Task<void> {
            ++aborted;
            Access::setRunning(c, false);
            co_return;
        };
        // Has to come before the attempt to leave, so that the page awaits the counting version of
        // the abort.
        page->setRunActions(run);
        if (how == QLatin1String("leave"))
            QVERIFY(!window->navigator()->maybePop());
        else if (how == QLatin1String("escape"))
            QTest::keyClick(page, Qt::Key_Escape);
        else
            QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("confirmationDialog"));
        QVERIFY(dialog);
        const QString text = dialog->findChild<QLabel *>(QStringLiteral("confirmationMessage"))->text();
        // The wording depends on the way out: Back stays in the wizard and asks to go back, while
        // leaving and Escape both ask to stop and leave.
        QCOMPARE(text, how == QLatin1String("back")
                           ? QStringLiteral("Provisioning, bench automation, or subnet sweep is active. Go back anyway?")
                           : QStringLiteral("Provisioning, bench automation, or subnet sweep is active. Stop and leave the wizard?"));
        test::click(dialog, answer);
        if (answer == QLatin1String("cancelButton")) {
            QTRY_VERIFY(!dialog->isVisible());
            QVERIFY(alive);
            QCOMPARE(c.step(), 3);
            QVERIFY(c.isRunning());
            // Cancelling must not touch the run: the flag is still set and no abort was requested.
            // The test then clears the flag itself, as nothing else will.
            QCOMPARE(aborted, 0);
            Access::setRunning(c, false);
            return;
        }
        if (how == QLatin1String("back")) {
            // In a manual job the step before Run is Setup, so Back lands on 0. The run is aborted
            // in this case too, although the wizard stays open.
            QVERIFY(test::wizardShows(page, 0));
            QCOMPARE(aborted, 1);
            return;
        }
        QTRY_VERIFY(!alive);
        QCOMPARE(aborted, 1);
        // The wizard was opened directly over the home route, so that is what remains.
        QCOMPARE(window->navigator()->topRouteName(), QStringLiteral("/"));
    }

    // Menu: "Start new job" asks, then clears the job and says so.
    void startNewJobFromTheMenu()
    {
        WizardPageFixture fixture;
        auto page = fixture.page(QSize(800, 600));
        QVERIFY(test::wizardReady(page.get()));
        WizardPageFixture::setJob(page->controller(), savedSwitchJob());
        // Starts on a later step, so the return to step 0 below is a visible effect of the new
        // job.
        page->controller().goToStep(2);
        QVERIFY(test::wizardShows(page.get(), 2));
        QStringList values;
        QAction *newJob = nullptr;
        for (QAction *a : page->menuItems()) {
            values << a->objectName();
            if (a->objectName() == QLatin1String("new_job"))
                newJob = a;
        }
        // Compares the whole list in order, so an item that appears, vanishes or moves in the menu
        // of this step fails the test.
        QCOMPARE(values, (QStringList{QStringLiteral("new_job"), QStringLiteral("isolation"), QStringLiteral("pipeline")}));
        QVERIFY(newJob);
        // Triggering the action does what choosing it in the menu would do, without having to open
        // a popup.
        newJob->trigger();
        QDialog *dialog = test::shownWindow<QDialog>(QStringLiteral("startNewJobDialog"));
        QVERIFY(dialog);
        test::click(dialog, QStringLiteral("okButton"));
        QTRY_VERIFY(test::shownMessages(page.get()).contains(QStringLiteral("New job started")));
        QVERIFY(test::wizardShows(page.get(), 0));
        QVERIFY(page->controller().job().switchIp.isEmpty());
        // While work runs the item is not offered.
        Access::setBenchAutoActive(page->controller(), true);
        // No notification is sent after setting the flag, so menuItems() has to look at the state
        // when it is called and cannot hand out a list built earlier.
        for (QAction *a : page->menuItems())
            QVERIFY(a->objectName() != QLatin1String("new_job"));
        Access::setBenchAutoActive(page->controller(), false);
    }

    // Tab: step header, the step's controls, Back, Continue; Enter presses Continue.
    void keyboard()
    {
        WizardPageFixture fixture;
        auto page = fixture.pageAt(QSize(800, 600), savedSwitchJob(), 1);
        QVERIFY(page);
        AvBulkProvisionController &c = page->controller();
        auto *step = qobject_cast<ProvisionPortsStep *>(page->stepWidget());
        QVERIFY(step);
        // A switch job has six steps. Waiting for the full number makes sure the header is drawn
        // before one of its taps is picked by index.
        QTRY_COMPARE(page->chrome()->header()->stepTaps().size(), 6);
        QWidget *current = page->chrome()->header()->stepTaps()[1];
        page->activateWindow();
        // Keyboard focus belongs to the active window. Without this wait
        // QApplication::focusWidget() could be null and the comparisons below would fail for a
        // reason unrelated to tab order.
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        // Gives the focus to one widget, presses Tab there and returns whoever has the focus next,
        // so each comparison checks one link of the chain.
        const auto tabFrom = [](QWidget *from) {
            from->setFocus(Qt::TabFocusReason);
            QTest::keyClick(from, Qt::Key_Tab);
            return QApplication::focusWidget();
        };
        // The taps of later steps are disabled and Tab passes over them, so the widget after the
        // current step's tap is the first control of the step.
        QCOMPARE(tabFrom(current), step->findChild<QWidget *>(QStringLiteral("selectAllPorts")));
        // Port 24 is the last cell of the 24-port grid, so Tab leaves the step from here.
        QCOMPARE(tabFrom(step->grid()->cell(24)), page->backButton());
        QCOMPARE(tabFrom(page->backButton()), page->forwardButton());
        // Enter on a port cell answers the cell; elsewhere it continues.
        step->grid()->cell(5)->setFocus();
        QTest::keyClick(step->grid()->cell(5), Qt::Key_Return);
        // Return on a cell toggles the port: 5 is now among the critical ports and the wizard is
        // still on step 1.
        QTRY_VERIFY(c.job().criticalPorts.contains(5));
        page->forwardButton()->setFocus();
        // The focus must be off the cell before Return is pressed again, or the cell would take
        // the key and the wizard would not move on.
        page->setFocus();
        QTest::keyClick(page.get(), Qt::Key_Return);
        QVERIFY(test::wizardShows(page.get(), 2));
    }

    // However often the controller notifies between two frames, one rebuild.
    void oneRebuildPerFrame()
    {
        WizardPageFixture fixture;
        auto page = fixture.page(QSize(800, 600));
        QVERIFY(test::wizardReady(page.get()));
        QTRY_VERIFY(!page->isLoadingShown());
        // Lets pending redraws from opening finish first; one that arrived later would be counted
        // as a second rebuild.
        test::settle(page.get());
        const int before = page->rebuildCount();
        for (int i = 0; i < 200; ++i) {
            // The loop never returns to the event loop, so no frame can pass between its 200
            // rounds. Each round changes the job and flips the sidebar setting, so up to 400
            // changes from two sources have to end in one rebuild.
            Access::batchEdit(page->controller(), [i](ProvisionJob &job) { job.logLines << QString::number(i); });
            page->panelController().setSidebarAvailable(i % 2 == 0);
        }
        QTRY_VERIFY(page->rebuildCount() > before);
        // The wait above ends at the first rebuild. Settling afterwards gives a surplus one the
        // time to happen, so that the exact count below can catch it.
        test::settle(page.get());
        QCOMPARE(page->rebuildCount(), before + 1);
    }
};

// As in the layout test, the .moc include must follow the class, because Q_OBJECT is used inside a
// .cpp file.
QTEST_MAIN(TestProvisioningWizardPage)
#include "tst_provisioning_wizard_page.moc"
