// The KV-612/613 page opened on a record the way the home list opens it,
// against the fake switch on loopback: each tab changes the switch with the
// bodies the switch expects, the menu follows the privilege, and what the
// record keeps (ports shown, mode names) is there when the page opens again.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv612/device.h"
#include "peers/kv612/fake_kv612_switch.h"
#include "peers/kv612/kv612_records.h"
#include "peers/matrix/editor_fixture.h"
#include "core/common/json_read.h"
#include "peers/matrix/preset_names_cases.h"
#include "support/peer_write.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/drawn_text.h"
#include "support/ui/widget_steps.h"
#include "ui/devices/framework/account_dialogs.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/devices/framework/preset_aliases_dialog.h"
#include "ui/devices/kv612/main_page.h"
#include "ui/widgets/matrix/port_name_change_modal_switch.h"
#include "ui/widgets/matrix/presets_row.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using kelzo::test::chipNamed;
using kelzo::test::DevicePageFixture;
using kelzo::test::FakeKv612Switch;

namespace {

// Both are request targets as the fake switch records them. The command sits in the query string,
// so the whole text tells a routing write from a write of port roles, and postsTo is handed the
// full string.
const QString kRoutingEdit = QStringLiteral("/cgi/set.cgi?cmd=port_hdmiportVlanEdit");
const QString kPortEdit = QStringLiteral("/cgi/set.cgi?cmd=port_hdmiportEdit");

// Finds the dialog of that class once it shows.
template <typename Dialog>
Dialog *shown()
{
    // Stays null when no such dialog shows within three seconds, so callers verify the result
    // before using it. The wait turns the event loop, which lets a dialog opened by a running menu
    // task come up.
    Dialog *found = nullptr;
    (void)QTest::qWaitFor([&found] {
        // The list also holds hidden windows. The visibility check keeps a dialog that was closed
        // but not yet deleted from being taken for the one opened after it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Dialog *>(w); d && d->isVisible())
                found = d;
        return found != nullptr;
    }, 3000);
    // With several visible dialogs of the class, the last in the list is returned.
    return found;
}

} // namespace

// QtTest runs all the test functions on one object, so the switch and the page fixture live in
// members and cleanup() drops them after each. A test either lets open() make the switch or
// prepares one first, then acts through the widgets and compares the bodies the fake received.
// Ports count from zero in the routing bodies and in the fake's setters but from one in labels: on
// 24 ports, inputs are 0 to 10 (P1 to P11), outputs 11 to 21 (P12 to P22), and 22 and 23 are
// management.
class TestKv612Pages : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeKv612Switch> m_switch;
    // Declared after the switch so that it is destroyed before it, the same order cleanup() keeps.
    std::unique_ptr<DevicePageFixture> m_env;

    // Returns null when the fake cannot listen or the page does not open. The port count also
    // picks the record and the route: 48 gives 613, any other count 612.
    kv612::MainPage *open(const QString &user = QStringLiteral("admin"), QSize size = QSize(800, 600), int ports = 24)
    {
        // A switch the test already made is kept with its routes, names and mode, which must be in
        // place before the page first reads them. The ports argument then no longer reaches the
        // switch, so it has to agree with the count the test used.
        if (!m_switch) {
            m_switch = std::make_unique<FakeKv612Switch>(ports);
            if (!m_switch->listen())
                return nullptr;
        }
        m_env = std::make_unique<DevicePageFixture>(size);
        const QString kvId = ports == 48 ? QStringLiteral("613") : QStringLiteral("612");
        auto *page = m_env->open<kv612::MainPage>(test::kv612Record(m_switch->address(), kvId, user, user),
                                                  QStringLiteral("/MainPageKV") + kvId);
        // The outcome of the wait is dropped: after eight seconds the page is returned even if it
        // is not loaded, and the test's own checks have to catch that.
        if (page)
            (void)QTest::qWaitFor([page] { return page->device()->loaded(); }, 8000);
        return page;
    }

    // Closes the page as the back button does and opens it again on the record it left.
    kv612::MainPage *reopen()
    {
        // Leaving the page starts a write of its state into the record. Reading the record before
        // that write has ended could return the old one, and the test would then reopen the page
        // without the change it looks for. Page pointers taken before this call must not be used
        // after it.
        m_env->navigator()->pop();
        test::waitTask(awaitPendingStandardDisposeWrite(m_env->context()));
        const DeviceItem record = m_env->stored(12);
        // The route is fixed, so this helper serves the 24 port record only.
        auto *page = m_env->open<kv612::MainPage>(record, QStringLiteral("/MainPageKV612"));
        if (page)
            (void)QTest::qWaitFor([page] { return page->device()->loaded(); }, 8000);
        return page;
    }

    // The routing bodies posted since the requests were last cleared, as text, so that a failed
    // comparison prints them readably.
    QStringList routingPosts() const
    {
        QStringList bodies;
        for (const QByteArray &body : m_switch->postsTo(kRoutingEdit))
            bodies << QString::fromUtf8(body);
        return bodies;
    }

private Q_SLOTS:
    // QtTest calls this after a failed test too, so the next one starts with neither a page nor a
    // switch left over.
    void cleanup()
    {
        // The page goes first because it may still talk to the switch while it closes.
        m_env.reset();
        m_switch.reset();
    }

    // Picked outputs go to the pressed input in one post of the whole mode.
    void operationCommitsTheWholeMode()
    {
        m_switch = std::make_unique<FakeKv612Switch>(24);
        QVERIFY(m_switch->listen());
        // Input 0 to output 11, which is P1 to P12. This route must survive the change made below.
        m_switch->setRoutes({{0, {11}}});
        kv612::MainPage *page = open();
        QVERIFY(page);
        QCOMPARE(page->tabLabels(), (QStringList{"Operation", "Inputs", "Outputs", "Status"}));
        auto *tab = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(tab);
        QTRY_VERIFY(chipNamed(tab->outputs(), "P14"));
        QCOMPARE(chipNamed(tab->outputs(), "P12")->source(), QStringLiteral("P1"));
        // Drops what login and loading sent, leaving the posts caused by the taps.
        m_switch->clearRequests();
        chipNamed(tab->outputs(), "P14")->tap();
        chipNamed(tab->outputs(), "P15")->tap();
        // The disconnect button is on show while outputs are picked.
        QVERIFY(!tab->disconnectButton()->isHidden());
        chipNamed(tab->inputs(), "P5")->tap();
        // P5 is input 4, and P14 and P15 are outputs 13 and 14. The old route 0_11 has to be in
        // the body as well, since the post states the whole mode. The list holding a single entry
        // proves that two picks made one post and not two.
        QTRY_COMPARE(routingPosts(), QStringList{"_ds=1&mode=1&outport0_11=on&outport4_13=on&outport4_14=on&_de=1"});
        QCOMPARE(m_switch->routes().value(4), (QList<int>{13, 14}));
        // Routing uses up the picks, so the next press on an input does not move these outputs
        // again.
        QVERIFY(tab->picked().isEmpty());
        m_env->screenshot(QStringLiteral("kv612_operation_800x600"));

        // Picks are the tab's: another tab and back starts with none.
        chipNamed(tab->outputs(), "P14")->tap();
        page->selectTab(3);
        page->selectTab(0);
        // The tab is asked for again instead of using the old pointer, so the check holds whether
        // the page keeps its tabs or builds them anew.
        tab = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(tab && tab->picked().isEmpty());
    }

    // A plain user always writes mode 1, which is then the mode in force.
    void aUserWritesModeOne()
    {
        m_switch = std::make_unique<FakeKv612Switch>(24);
        QVERIFY(m_switch->listen());
        // Mode 3 is in force before the page opens, so a body with mode=1 can only come from the
        // user's privilege and not from the mode that happened to be active.
        m_switch->setActiveMode(3);
        kv612::MainPage *page = open(QStringLiteral("user"));
        QVERIFY(page);
        QVERIFY(!page->device()->isAdmin());
        auto *tab = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QTRY_VERIFY(chipNamed(tab->outputs(), "P14"));
        m_switch->clearRequests();
        chipNamed(tab->outputs(), "P14")->tap();
        chipNamed(tab->inputs(), "P2")->tap();
        // P2 is input 1 and P14 is output 13.
        QTRY_COMPARE(routingPosts(), QStringList{"_ds=1&mode=1&outport1_13=on&_de=1"});
        // The device learns of the new mode some time after the post, hence the retry. The number
        // counts from one.
        QTRY_COMPARE(page->device()->presetList().active, 1);
        QVERIFY(tab->presetsRow());
        // For a plain user the first button of the row reads Custom and cannot be pressed.
        QCOMPARE(tab->presetsRow()->buttons().first()->text(), QStringLiteral("Custom"));
        QVERIFY(!tab->presetsRow()->buttons().first()->isEnabled());
    }

    // One set of routes is carried through both tabs: P2 starts with P14 and P15, the dialog takes
    // P14 away, the Outputs tab gives P12 to P6, and the last step sends all the outputs to P3.
    // Each expected body builds on the step before, so the order of the steps matters.
    void inputsAndOutputsTabs()
    {
        m_switch = std::make_unique<FakeKv612Switch>(24);
        QVERIFY(m_switch->listen());
        m_switch->setRoutes({{1, {13, 14}}});
        m_switch->setPortName(13, QStringLiteral("Left"));
        kv612::MainPage *page = open();
        QVERIFY(page);
        page->selectTab(1);
        auto *inputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(inputs);
        // The first row button belongs to P2. It lists output 13 by its name, Left, and output 14,
        // which has none, by its label P15. The list can still be empty while the rows load, so
        // the retry reads it through value() and compares an empty text until then.
        QTRY_COMPARE(inputs->rowButtons().value(0) ? inputs->rowButtons().at(0)->text() : QString(), QStringLiteral("Left, P15"));
        m_env->screenshot(QStringLiteral("kv612_inputs_800x600"));
        m_switch->clearRequests();
        inputs->rowButtons().at(0)->click();
        auto *dialog = shown<SelectOutputsDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->outputButtons().size(), 11); // every output, linked or not
        test::saveScreenshot(dialog, QStringLiteral("kv612_select_outputs"));
        // The buttons start at P12, so index 2 is output 11 + 2 = 13, the one named Left. It was
        // linked, so the click unlinks it and only 1_14 is left in the body.
        dialog->outputButtons().at(2)->click(); // Left leaves P2
        QTRY_COMPARE(routingPosts(), QStringList{"_ds=1&mode=1&outport1_14=on&_de=1"});
        // Return closes the dialog even with an output button as its target. The count of one post
        // below shows that it did not press that button as well.
        QTest::keyClick(dialog->outputButtons().at(0), Qt::Key_Return);
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(routingPosts().size(), 1);

        page->selectTab(2);
        auto *outputs = qobject_cast<MatrixPortListTab *>(page->currentTab());
        QVERIFY(outputs);
        QTRY_VERIFY(!outputs->rowChoices().isEmpty());
        QComboBox *choice = outputs->rowChoices().at(0); // P12
        // P12 has no source yet, which the box shows as no selection. Its 11 entries are the
        // inputs, with none that stands for disconnected.
        QCOMPARE(choice->currentIndex(), -1);
        QCOMPARE(choice->count(), 11);
        m_env->screenshot(QStringLiteral("kv612_outputs_800x600"));
        m_switch->clearRequests();
        choice->setCurrentIndex(5);
        // Setting the index from code does not emit activated, which Qt keeps for a choice made by
        // the user, so the test emits it itself. Index 5 is P6, sent as outport5_11. The body runs
        // in order of outputs, which puts 5_11 before 1_14.
        Q_EMIT choice->activated(5);
        QTRY_COMPARE(routingPosts(), QStringList{"_ds=1&mode=1&outport5_11=on&outport1_14=on&_de=1"});

        m_switch->clearRequests();
        // Entry 2 of the menu is input P3, so each output is sent as outport2.
        outputs->routeAllButton()->menu()->actions().at(2)->trigger();
        QTRY_COMPARE(routingPosts().size(), 1);
        // Outputs 11 to 21, that is P12 to P22, in one body. The routes made earlier from P6 and
        // P2 are gone from it.
        QString every = QStringLiteral("_ds=1&mode=1");
        for (int out = 11; out <= 21; ++out)
            every += QStringLiteral("&outport2_%1=on").arg(out);
        QCOMPARE(routingPosts().first(), every + QStringLiteral("&_de=1"));
    }

    void statusTab()
    {
        kv612::MainPage *page = open();
        QVERIFY(page);
        page->selectTab(3);
        auto *status = qobject_cast<MatrixStatusTab *>(page->currentTab());
        QVERIFY(status);
        QTRY_VERIFY(!status->rowPorts().isEmpty());
        // Entry 3 of the filter is the management role, and the button then takes that entry's
        // text.
        status->filterButton()->menu()->actions().at(3)->trigger();
        QCOMPARE(status->filterButton()->text(), QStringLiteral("Mgmt"));
        // The last two of the 24 ports. A management port has no partner, so its row ends after
        // the arrow and the space.
        QCOMPARE(status->rowTexts(), (QStringList{QStringLiteral("P23 \u21D0 "), QStringLiteral("P24 \u21D0 ")}));
        QCOMPARE(status->rowIcons().at(0)->role(), PortRole::management);
        m_env->screenshot(QStringLiteral("kv612_status_800x600"));
    }

    // The lists are compared in full, so order counts too. A plain user lacks the setup, the
    // accounts and the reboot but keeps the mode aliases, which are local to this program.
    void menuFollowsThePrivilege_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("admin") << "admin"
                               << QStringList{"About", "Product Manual", "Input/Output Setup", "Edit Mode Aliases (local)",
                                              "Manage Users", "Show All Ports", "Reboot"};
        QTest::newRow("user") << "user" << QStringList{"About", "Product Manual", "Edit Mode Aliases (local)", "Show All Ports"};
    }
    void menuFollowsThePrivilege()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, entries);
        kv612::MainPage *page = open(user);
        QVERIFY(page);
        QCOMPARE(page->menuLabels(), entries);
    }

    // Show all ports is kept in the record and there when the page opens again.
    void showAllSurvivesReopening()
    {
        kv612::MainPage *page = open();
        QVERIFY(page);
        auto *tab = qobject_cast<MatrixOperationTab *>(page->currentTab());
        // Before the switch of view only 7 of the 11 outputs are drawn. The 11 below is compared
        // without a retry, so the tab must be redrawn by the time the menu task ends.
        QTRY_COMPARE(tab->outputs()->chips().size(), 7);
        test::waitTask(page->runMenuEntry(QStringLiteral("Show All Ports")));
        QCOMPARE(tab->outputs()->chips().size(), 11);
        QVERIFY(page->menuLabels().contains(QStringLiteral("Show Active Ports")));
        page = reopen();
        QVERIFY(page);
        // The flag comes from the record and the label from the flag, so both are checked: a
        // record that lost the option would offer Show All Ports again.
        QVERIFY(page->device()->viewOptions().showAll);
        QVERIFY(page->menuLabels().contains(QStringLiteral("Show Active Ports")));
    }

    // The page stays open and the switch untouched until the question is answered with yes.
    void rebootAsksFirst()
    {
        kv612::MainPage *page = open();
        QVERIFY(page);
        m_switch->clearRequests();
        // The task cannot be waited for yet, because it ends only after the question is answered.
        // Waiting for it here would hang the step that answers.
        auto cancelled = page->runMenuEntry(QStringLiteral("Reboot"));
        QVERIFY(test::matrix::answerConfirmation(false));
        test::waitTask(std::move(cancelled));
        QCOMPARE(m_switch->reboots, 0);
        // Stricter than the reboot counter: any request at all since the clearing, a plain read
        // included, fails the test.
        QVERIFY(m_switch->requests.isEmpty());
        auto confirmed = page->runMenuEntry(QStringLiteral("Reboot"));
        QVERIFY(test::matrix::answerConfirmation(true));
        test::waitTask(std::move(confirmed));
        QTRY_COMPARE(m_switch->reboots, 1);
        // After a confirmed reboot the page leaves the navigator by itself.
        QTRY_COMPARE(m_env->navigator()->depth(), 1);
        QVERIFY(DevicePageFixture::overlayMessages().contains(QStringLiteral("Rebooting Matrix")));
    }

    // Mode names are this program's: kept in the record, shown on the row.
    void modeAliasesSurviveReopening()
    {
        kv612::MainPage *page = open();
        QVERIFY(page);
        auto opening = page->runMenuEntry(QStringLiteral("Edit Mode Aliases (local)"));
        auto *dialog = shown<PresetAliasesDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->fields().size(), 4);
        // Polling is held from the opening of the dialog until its task ends. The check after the
        // wait makes sure it is released again, since a hold left behind would stop the page from
        // refreshing.
        QVERIFY(page->device()->pollingHeld());
        dialog->fields().at(1)->setText(QStringLiteral("Lecture"));
        // Typing an alias sends the switch no routing write.
        QVERIFY(m_switch->postsTo(kRoutingEdit).isEmpty());
        test::saveScreenshot(dialog, QStringLiteral("kv612_mode_aliases"));
        dialog->saveButton()->click();
        test::waitTask(std::move(opening));
        QVERIFY(!page->device()->pollingHeld());
        page = reopen();
        QVERIFY(page);
        auto *tab = qobject_cast<MatrixOperationTab *>(page->currentTab());
        // Button 1 is the second mode, the field edited above. The row may be empty just after the
        // reopening, so a missing button counts as an empty text and is tried again.
        QTRY_COMPARE(tab->presetsRow()->buttons().value(1) ? tab->presetsRow()->buttons().at(1)->text() : QString(),
                     QStringLiteral("Lecture"));
    }

    // The aliases are one list in the record's pages: another writer's alias
    // of another mode, stored while the dialog is open, stays beside the
    // user's, and where both named one mode the later write stands. The
    // switch is sent nothing.
    void modeAliasesBesideAPeer_data() { test::matrix::addPresetWriterCases(); }
    void modeAliasesBesideAPeer()
    {
        // The rows and the steps in them come from the shared preset cases. This test supplies the
        // page, the store and the other writer they act on.
        QFETCH(test::matrix::PresetWriterCase, row);
        m_switch = std::make_unique<FakeKv612Switch>(24);
        QVERIFY(m_switch->listen());
        m_env = std::make_unique<DevicePageFixture>();
        // A record used before, its pages stored, opened as the home list opens it.
        DeviceItem record = test::kv612Record(m_switch->address());
        // The other writer below sets an entry of options.modeNames by its index, so the record
        // needs pages with that list before the page opens.
        record.portnamelist = jsonEncode(kv612::Pages::defaults(24));
        QVERIFY(test::waitTask(m_env->devices().insertDevice(record)));
        auto *page = m_env->open<kv612::MainPage>(m_env->stored(12), QStringLiteral("/MainPageKV612"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->device()->loaded(), 8000);
        m_switch->clearRequests();
        DeviceData &store = m_env->devices();
        // The shared case sees this device only through these three functions: one opens the
        // dialog, one reads the names in the store and one reads the names the device holds. The
        // last two are kept apart so that a save reaching just one of them is noticed.
        test::matrix::PresetNamesHost host;
        // The menu task is not waited for, since it cannot end before the dialog is answered.
        host.open = [page]() -> PresetAliasesDialog * {
            page->runMenuEntry(QStringLiteral("Edit Mode Aliases (local)"));
            return shown<PresetAliasesDialog>();
        };
        host.stored = [&store] {
            const Json pages = test::storedMap(store, 12, "portnamelist");
            QStringList names;
            for (const Json &name : json::arrayAt(pages, {"options", "modeNames"}))
                names << QString::fromStdString(name.get<std::string>());
            return names;
        };
        host.shown = [page] {
            QStringList names;
            for (const PresetAliases::Alias &alias : page->device()->presetAliases())
                names << alias.alias;
            return names;
        };
        // Stands for a second writer: it changes one name in the stored pages without going
        // through the page or its device. Modes count from one and the list from zero, so mode 3
        // is entry 2.
        const auto peer = [&store](int number, const QString &name) {
            return test::peerChangesStoredMap(store, 12, "portnamelist", [number, name](Json &pages) {
                pages["options"]["modeNames"][size_t(number - 1)] = name.toStdString();
            });
        };
        test::matrix::runPresetWriterCase(host, row, peer);
        // Reads are let through because the page may go on polling. Any POST fails, and its path
        // is printed.
        for (const auto &request : std::as_const(m_switch->requests))
            QVERIFY2(request.method != "POST", qPrintable(request.path));
        // The row of mode buttons shows the names as stored.
        auto *tab = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(tab);
        // Only a case whose last step is a save is checked on the row, where button 2 stands for
        // mode 3. Its text is compared with the store and not with a fixed name, as the winner
        // differs from case to case.
        if (row.steps.last().kind == test::matrix::PresetWriterStep::save)
            QTRY_COMPARE(tab->presetsRow()->buttons().value(2) ? tab->presetsRow()->buttons().at(2)->text() : QString(),
                         host.stored().value(2));
    }

    // A record whose pages were never stored, or that stored fewer aliases
    // than the switch has modes: the alias saved is stored and shown.
    void modeAliasesOfARecordThatHoldsFew_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("pages never stored") << QString();
        Json pages = kv612::Pages::defaults(24);
        // One alias for a switch with four modes, so the save has to fill in the rest.
        pages["options"]["modeNames"] = Json::array({"Morning"});
        QTest::newRow("one alias stored") << jsonEncode(pages);
    }
    void modeAliasesOfARecordThatHoldsFew()
    {
        QFETCH(QString, stored);
        m_switch = std::make_unique<FakeKv612Switch>(24);
        QVERIFY(m_switch->listen());
        m_env = std::make_unique<DevicePageFixture>();
        DeviceItem record = test::kv612Record(m_switch->address());
        record.portnamelist = stored;
        QVERIFY(test::waitTask(m_env->devices().insertDevice(record)));
        auto *page = m_env->open<kv612::MainPage>(m_env->stored(12), QStringLiteral("/MainPageKV612"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->device()->loaded(), 8000);
        // Read from the device and not written out, because the two cases start with different
        // first names. It must be read before the save, which has to leave it alone.
        const QString first = page->device()->presetAliases().at(0).alias;
        page->runMenuEntry(QStringLiteral("Edit Mode Aliases (local)"));
        auto *dialog = shown<PresetAliasesDialog>();
        QVERIFY(dialog);
        dialog->fields().at(1)->setText(QStringLiteral("News 2"));
        // The save is waited for directly, and if it fails the dialog's own message is printed.
        QVERIFY2(test::waitTask(dialog->save()), qPrintable(dialog->problem()));
        QCOMPARE(page->device()->presetAliases().at(1).alias, QStringLiteral("News 2"));
        const Json pages = test::storedMap(m_env->devices(), 12, "portnamelist");
        // The edit was to the second mode only, yet four names are stored: the untouched first,
        // the new one, and mode3 and mode4 for the places the record did not fill.
        QCOMPARE(json::arrayAt(pages, {"options", "modeNames"}), Json::array({first.toStdString(), "News 2", "mode3", "mode4"}));
        // Pages never stored are stored as the switch showed them.
        page->device()->writeStateIntoRecord();
        // The pages were read from the store before the device wrote its state into the record, so
        // equality shows that the save stored the full state and not just the names. The other
        // case began with pages of its own and is not held to this.
        if (stored.isEmpty())
            QCOMPARE(pages, jsonDecode(page->device()->item.portnamelist.get()));
        // The dialog opened again shows the alias as stored.
        page->runMenuEntry(QStringLiteral("Edit Mode Aliases (local)"));
        dialog = shown<PresetAliasesDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->fields().at(1)->text(), QStringLiteral("News 2"));
        dialog->reject();
    }

    // Port and account names the switch holds are drawn as they stand,
    // never as rich text, on every tab and in the users' dialog.
    void namesAreDrawnAsTheyStand()
    {
        const QString camera = test::kNameWithScript;
        const QString bold = test::kNameInBold;
        m_switch = std::make_unique<FakeKv612Switch>(24);
        QVERIFY(m_switch->listen());
        m_switch->setPortName(0, camera);
        m_switch->setPortName(11, bold);
        // Joins the two named ports, input 0 and output 11, so that each name is also drawn where
        // the other port is listed.
        m_switch->setRoutes({{0, {11}}});
        // The Operation tab shows the ports whose link is up.
        m_switch->links[0] = true;
        m_switch->links[11] = true;
        // The account bears the same name as the output, which brings it into the users' dialog
        // too.
        m_switch->accounts.append({bold, 1, QStringLiteral("secret")});
        kv612::MainPage *page = open();
        QVERIFY(page);
        auto *operation = qobject_cast<MatrixOperationTab *>(page->currentTab());
        QVERIFY(operation);
        QTRY_VERIFY(chipNamed(operation->inputs(), camera));
        // An empty result means the name was drawn as it stands the given number of times. The
        // input's name is expected twice here: on its own chip and as the source on the chip of
        // output 11.
        QCOMPARE(test::drawnAsItStands(operation, camera, 2), QString());
        QCOMPARE(test::drawnAsItStands(operation, bold, 1), QString());
        m_env->screenshot(QStringLiteral("kv612_names_operation"));
        for (int tab = 1; tab <= 3; ++tab) {
            page->selectTab(tab);
            // The rows may appear some time after the tab is chosen, so the count is awaited
            // before the exact checks, which do not retry.
            QTRY_VERIFY(test::drawnCount(page->currentTab(), bold) >= 1);
            QCOMPARE(test::drawnAsItStands(page->currentTab(), camera, 1), QString());
            QCOMPARE(test::drawnAsItStands(page->currentTab(), bold, 1), QString());
            m_env->screenshot(QStringLiteral("kv612_names_tab%1").arg(tab));
        }
        auto opening = page->runMenuEntry(QStringLiteral("Manage Users"));
        auto *users = shown<ManageUsersDialog>();
        QVERIFY(users);
        QTRY_VERIFY(users->userNames().contains(bold));
        // A port name has no place among the accounts, hence zero.
        QCOMPARE(test::drawnAsItStands(users, camera, 0), QString());
        QCOMPARE(test::drawnAsItStands(users, bold, 1), QString());
        test::saveScreenshot(users, QStringLiteral("kv612_names_users"));
        // Closing the dialog lets the menu task end, and the wait sees it finished before
        // cleanup() takes the page away.
        users->accept();
        test::waitTask(std::move(opening));
    }

    // A new account goes to the switch as a plain user, its password sealed.
    void addAnAccount()
    {
        kv612::MainPage *page = open();
        QVERIFY(page);
        auto opening = page->runMenuEntry(QStringLiteral("Manage Users"));
        auto *users = shown<ManageUsersDialog>();
        QVERIFY(users);
        // The admin account is listed but cannot be deleted.
        QVERIFY(!users->deleteButton("admin")->isEnabled());
        test::saveScreenshot(users, QStringLiteral("kv612_manage_users"));
        users->addButton()->click();
        QTRY_VERIFY(users->details());
        users->details()->nameField()->setText(QStringLiteral("guest"));
        // The & and = would split a form body if the password were put in as plain text. The fake
        // must end up with the exact same characters.
        users->details()->passwordField()->setText(QStringLiteral("pa&ss=1"));
        QVERIFY(users->details()->submit());
        QTRY_VERIFY(users->userNames().contains(QStringLiteral("guest")));
        const auto added = std::find_if(m_switch->accounts.cbegin(), m_switch->accounts.cend(),
                                        [](const auto &a) { return a.user == QLatin1String("guest"); });
        QVERIFY(added != m_switch->accounts.cend());
        // Privilege 1 is the plain user's.
        QCOMPARE(added->priv, 1);
        QCOMPARE(added->password, QStringLiteral("pa&ss=1"));
        // The fake holds the right password, checked above, although these characters never
        // appeared in what was sent to it.
        QVERIFY(!m_switch->sawOnWire("pa&ss=1"));
        users->accept();
        test::waitTask(std::move(opening));
    }

    // The port settings' reset gives the switch its factory split of roles.
    void portSettingsReset_data()
    {
        // With 24 ports the split is 11 inputs, 11 outputs and 2 management ports; with 48 it is
        // 23, 23 and 2. These bodies name ports by label, counted from one, unlike the routing
        // bodies.
        QTest::addColumn<int>("ports");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("24") << 24
                            << QStringList{"_ds=1&portList=P1-P11&descp=&modetype=Input&_de=1",
                                           "_ds=1&portList=P12-P22&descp=&modetype=Output&_de=1",
                                           "_ds=1&portList=P23-P24&descp=&modetype=Mgmt&_de=1"};
        QTest::newRow("48") << 48
                            << QStringList{"_ds=1&portList=P1-P23&descp=&modetype=Input&_de=1",
                                           "_ds=1&portList=P24-P46&descp=&modetype=Output&_de=1",
                                           "_ds=1&portList=P47-P48&descp=&modetype=Mgmt&_de=1"};
    }
    void portSettingsReset()
    {
        QFETCH(int, ports);
        QFETCH(QStringList, sent);
        kv612::MainPage *page = open(QStringLiteral("admin"), QSize(800, 600), ports);
        QVERIFY(page);
        m_switch->clearRequests();
        auto opening = page->runMenuEntry(QStringLiteral("Input/Output Setup"));
        auto *dialog = shown<PortNameChangeModalSwitch>();
        QVERIFY(dialog);
        // Buttons count from zero, so this is the last port, P24 or P48.
        QCOMPARE(dialog->modeButton(ports - 1)->text(), QStringLiteral("Mgmt"));
        if (ports == 24)
            test::saveScreenshot(dialog, QStringLiteral("kv612_port_settings"));
        dialog->findChild<QPushButton *>(QStringLiteral("resetButton"))->click();
        QVERIFY(test::matrix::answerConfirmation(true));
        // The test does not close the dialog itself: a confirmed reset has to bring the menu task
        // to its end.
        test::waitTask(std::move(opening));
        QStringList bodies;
        for (const QByteArray &body : m_switch->postsTo(kPortEdit))
            bodies << QString::fromUtf8(body);
        // Compared as a list, so the three posts must come in the order inputs, outputs,
        // management, each exactly once.
        QCOMPARE(bodies, sent);
    }

    // Every tab at full HD, for a person to look at.
    void fullHd()
    {
        // The 48 port switch fills the page most, and its record is the 613, hence the names of
        // the pictures.
        kv612::MainPage *page = open(QStringLiteral("admin"), QSize(1920, 1080), 48);
        QVERIFY(page);
        // In the order of the tabs, since the same index picks both the tab and the name. Nothing
        // but the opening of the page is verified here.
        const QStringList names{"operation", "inputs", "outputs", "status"};
        for (int i = 0; i < 4; ++i) {
            page->selectTab(i);
            m_env->screenshot(QStringLiteral("kv613_%1_1920x1080").arg(names.at(i)));
        }
    }
};

// Creates the QApplication the widgets need. The moc file is included below because the class with
// Q_OBJECT is declared in this source file.
QTEST_MAIN(TestKv612Pages)
#include "tst_kv612_pages_peer.moc"
