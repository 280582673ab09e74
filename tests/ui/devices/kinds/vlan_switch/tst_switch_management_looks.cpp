// The VLAN-switch kit's switch list page under each of its looks, over a
// switch list that only records what it is handed: the marks each look sets
// while typing, the refusal each look gives first, the save that closes and
// the one that stays open and hands over the id moves, and the layout.
#include "core/devices/framework/device_object.h"
#include "core/devices/kinds/vlan_switch/switch_list.h"
#include "support/sandbox.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/vlan_switch/switch_management_page.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

using namespace kelzo;
using namespace kelzo::vlanswitch;
using kelzo::test::retype;

namespace {

// Two switches, 1 and 2, of two models; keeps what a save hands it.
class ListedSwitches : public DeviceObject, public SwitchList
{
public:
    using DeviceObject::DeviceObject;
    // Succeeds at once without any connection; the co_return is what makes this a coroutine
    // returning the task.
    QCoro::Task<ConnResult> login(DeviceItem) override { co_return ConnResult::success; }

    QString switchModel() const override { return QStringLiteral("KIT-8"); }
    int switchPortCount() const override { return 8; }
    QList<SwitchEntry> switchEntries() const override { return entries; }
    // The way taken by a save that closes the page. It has no result to give, so the counter is
    // how a test sees that this way was used and how often.
    void applySwitchEntries(const QList<SwitchEntry> &list) override
    {
        entries = list;
        ++applied;
    }
    bool hasSwitchAddress() const override { return true; }
    QList<SwitchModelChoice> switchModelChoices() const override
    {
        return {{QStringLiteral("KIT-8"), QStringLiteral("KIT-8 (eight)"), 8},
                {QStringLiteral("KIT-16"), QStringLiteral("KIT-16 (sixteen)"), 16}};
    }
    // The way taken by a save that stays open. The list and the moves are kept before the answer
    // is given, so a false answer means that a switch was silent, not that the list was refused.
    QCoro::Task<bool> keepSwitchEntries(QList<SwitchEntry> list, QList<QPair<int, int>> idMoves) override
    {
        entries = list;
        moves = idMoves;
        ++kept;
        co_return everySwitchAnswers;
    }

    // The two models differ in port count, 8 against 16, so a test can tell whether an entry kept
    // its own model's count or took that of switchModel().
    QList<SwitchEntry> entries{{1, QStringLiteral("A"), QStringLiteral("10.0.0.1"), QStringLiteral("KIT-8"), 8, {}},
                               {2, QStringLiteral("B"), QStringLiteral("10.0.0.2"), QStringLiteral("KIT-16"), 16, {}}};
    // Overwritten by each keepSwitchEntries() call, not added to, so saves() can check the second
    // save on its own.
    QList<QPair<int, int>> moves;
    // Calls of applySwitchEntries() and, below, of keepSwitchEntries(). A refused save must leave
    // the sum of both at 0.
    int applied = 0;
    int kept = 0;
    bool everySwitchAnswers = true;
};

using LookChange = std::function<void(SwitchManagementLook &)>;

// Searches from the page's window and skips hidden dialogs, because a closed dialog can still
// exist as a child object. Returns null when none is on screen, which is what ends the loop in
// closeDialogs().
QDialog *shownLookDialog(QWidget *page)
{
    for (QDialog *dialog : page->window()->findChildren<QDialog *>(QStringLiteral("messageDialog")))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// Joins title and text into one string, such as "Invalid Input: Correct the marks.", so a row can
// state both in one column. It gives an empty string while no dialog is shown, which lets
// QTRY_COMPARE poll it until the dialog appears.
QString lookDialogText(QWidget *page)
{
    QDialog *dialog = shownLookDialog(page);
    if (!dialog)
        return QString();
    const QLabel *text = dialog->findChild<QLabel *>(QStringLiteral("messageText"));
    return dialog->windowTitle() + QStringLiteral(": ") + (text ? text->text() : QString());
}

// Matches the whole text of a visible label. A label reading "Switch Alias" therefore does not
// count as "Alias", which cards() relies on when it tells the two captions apart.
bool lookLabelShown(QWidget *page, const QString &text)
{
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [&](QLabel *label) { return label->isVisible() && label->text() == text; });
}

} // namespace

// Lets a std::function travel through a QTest data column. The macro must stand at global scope,
// so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(LookChange)

class TestSwitchManagementLooks : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::Sandbox> m_sandbox;
    // Declared after the sandbox and before the page: members are destroyed in reverse order, so
    // the page goes before the list it points to, and the list before the context it was built on.
    std::unique_ptr<ListedSwitches> m_switches;
    std::unique_ptr<SwitchManagementPage> m_page;

    // Builds a new list and a new page for one look. The returned pointer belongs to m_page and is
    // valid only until the next open() or cleanup(). It is null when the window was not exposed in
    // time, so callers check it first.
    SwitchManagementPage *open(const LookChange &change, QSize size = {800, 600})
    {
        // The old page holds plain pointers to the old list, so it must go before the next line
        // replaces that list.
        m_page.reset();
        m_switches = std::make_unique<ListedSwitches>(m_sandbox->context());
        SwitchManagementLook look;
        // An empty function leaves the look at its defaults; calling it would throw
        // std::bad_function_call.
        if (change)
            change(look);
        // One object fills both roles, first as the device and then as its switch list.
        m_page = std::make_unique<SwitchManagementPage>(m_switches.get(), m_switches.get(), look);
        m_page->resize(size);
        m_page->show();
        if (!QTest::qWaitForWindowExposed(m_page.get()))
            return nullptr;
        return m_page.get();
    }

    void closeDialogs()
    {
        if (!m_page)
            return;
        // accept() hides the dialog, so the next search finds another one or none, and dialogs
        // lying on top of each other are all closed.
        while (QDialog *dialog = shownLookDialog(m_page.get()))
            dialog->accept();
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    // Runs after each data row, also after a failed one, and takes things down in the reverse
    // order of their making. Dialogs are closed first, while the page they are searched from still
    // exists.
    void cleanup()
    {
        closeDialogs();
        m_page.reset();
        m_switches.reset();
        m_sandbox.reset();
    }

    // What one typed text marks on the second card, by look.
    void typedMarks_data()
    {
        QTest::addColumn<LookChange>("change");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("invalid");
        QTest::addColumn<QString>("mark");
        const QStringList none;
        // Empty on purpose: open() then keeps the default look.
        const LookChange standard;
        QTest::newRow("address above 255") << standard << "address" << "10.0.0.300" << QStringList{"ipaddr"} << "Invalid: ipaddr";
        QTest::newRow("leading zeros pass") << standard << "address" << "010.0.0.1" << none << "";
        QTest::newRow("plainIpv4: leading zeros") << LookChange([](SwitchManagementLook &l) { l.plainIpv4 = true; })
                                                  << "address" << "010.0.0.1" << QStringList{"ipaddr"}
                                                  << "Invalid: ipaddr. The switch is reached only at a plain IPv4 address such "
                                                     "as 192.168.1.20, without \"http://\", a port or leading zeros.";
        QTest::newRow("plainIpv4: empty waits for the save")
            << LookChange([](SwitchManagementLook &l) { l.plainIpv4 = true; }) << "address" << "" << none << "";
        QTest::newRow("any alias") << standard << "alias" << "Bad!" << none << "";
        QTest::newRow("checksAliases") << LookChange([](SwitchManagementLook &l) { l.checksAliases = true; }) << "alias"
                                       << "Bad!" << QStringList{"alias"} << "Invalid: alias";
        // Without checksTypedIdRange a 0 is accepted while typing. The next row sets that flag
        // together with lowestId 1, and the same 0 is marked.
        QTest::newRow("id 0 is digits") << standard << "switchId" << "0" << none << "";
        QTest::newRow("checksTypedIdRange") << LookChange([](SwitchManagementLook &l) {
            l.checksTypedIdRange = true;
            l.lowestId = 1;
        }) << "switchId" << "0" << QStringList{"switchId"} << "Invalid: switchId";
        QTest::newRow("namesMarkedFields") << LookChange([](SwitchManagementLook &l) { l.namesMarkedFields = true; })
                                           << "switchId" << "" << QStringList{"switchId"} << "Invalid: Switch ID";
    }
    void typedMarks()
    {
        QFETCH(LookChange, change);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, invalid);
        QFETCH(QString, mark);
        SwitchManagementPage *page = open(change);
        QVERIFY(page);
        // The card holds pointers to the live widgets, so reading it after the typing shows the
        // new state.
        const SwitchManagementPage::Card card = page->card(1);
        // Any field name other than "address" and "alias" ends up at the id, so a misspelt name in
        // a row would type into the wrong field.
        retype(field == QLatin1String("address") ? card.address : field == QLatin1String("alias") ? card.alias : card.switchId, text);
        QCOMPARE(page->invalidFields(1), invalid);
        QCOMPARE(card.error->isVisible(), !invalid.isEmpty());
        QCOMPARE(card.errorIcon->isVisible(), !invalid.isEmpty());
        // A row with no invalid field never has its mark compared, which is why those rows leave
        // it empty.
        if (!invalid.isEmpty())
            QCOMPARE(card.error->text(), mark);
        // Typing on the second card must not mark the first.
        QVERIFY(page->invalidFields(0).isEmpty());
    }

    // The first refusal that applies; nothing reaches the list.
    void refusals_data()
    {
        QTest::addColumn<LookChange>("change");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("message");
        const LookChange lowestOne = [](SwitchManagementLook &l) { l.lowestId = 1; };
        // Item 2 repeats id 1 and item 3 has 0, below the lowest id. Going card by card the
        // duplicate is met first; with idFormsFirst, in the next row, the forms of all items are
        // looked at before any duplicate, so item 3 is named.
        QTest::newRow("card by card: the duplicate first")
            << lowestOne << QStringList{"1", "1", "0"} << "Invalid Input: Duplicate Switch ID (1) found. Switch IDs must be unique.";
        QTest::newRow("idFormsFirst: the form first") << LookChange([](SwitchManagementLook &l) {
            l.lowestId = 1;
            l.idFormsFirst = true;
        }) << QStringList{"1", "1", "0"} << "Invalid Input: Invalid Switch ID format for item 3.";
        // The empty third id is already marked while typing, so the save is refused with the
        // general text and no item is named.
        QTest::newRow("marked") << LookChange() << QStringList{"1", "2", ""}
                                << "Validation Error: Please fix all validation errors before saving.";
        QTest::newRow("markedTitle and markedText") << LookChange([](SwitchManagementLook &l) {
            l.markedTitle = QStringLiteral("Invalid Input");
            l.markedText = QStringLiteral("Correct the marks.");
        }) << QStringList{"1", "2", ""} << "Invalid Input: Correct the marks.";
    }
    void refusals()
    {
        QFETCH(LookChange, change);
        QFETCH(QStringList, ids);
        QFETCH(QString, message);
        SwitchManagementPage *page = open(change);
        QVERIFY(page);
        page->addSwitch();
        // The added card gets a well-formed address, so that the ids are what the refusal is
        // about.
        retype(page->card(2).address, QStringLiteral("10.0.0.3"));
        for (int i = 0; i < ids.size(); ++i)
            retype(page->card(i).switchId, ids.at(i));
        const QList<SwitchEntry> before = m_switches->entries;
        // Both ways into a save must refuse: the direct one and the one that goes on to read the
        // switches.
        QVERIFY(!page->save());
        QVERIFY(!test::waitTask(page->saveAndRead()));
        QTRY_COMPARE(lookDialogText(page), message);
        QCOMPARE(m_switches->applied + m_switches->kept, 0);
        QCOMPARE(m_switches->entries.size(), before.size());
    }

    // A save that closes hands the list over at once; one that stays open
    // hands over the id moves too, keeps the saved list and says whether
    // every switch was read.
    void saves_data()
    {
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<bool>("everySwitchAnswers");
        QTest::addColumn<QString>("message");
        // The message stays empty because the closing branch of saves() never compares it.
        QTest::newRow("closes") << false << true << "";
        QTest::newRow("staysOpen, all read") << true << true << "Success: Switch configuration saved successfully.";
        QTest::newRow("staysOpen, one silent")
            << true << false << "Saved with errors: Switch list was saved, but one or more switches could not be reached.";
    }
    void saves()
    {
        QFETCH(bool, staysOpen);
        QFETCH(bool, everySwitchAnswers);
        QFETCH(QString, message);
        SwitchManagementPage *page = open([staysOpen](SwitchManagementLook &l) { l.staysOpen = staysOpen; });
        QVERIFY(page);
        // Set before the click, because the list reads it while the save is running.
        m_switches->everySwitchAnswers = everySwitchAnswers;
        // The two switches exchange their ids.
        retype(page->card(0).switchId, QStringLiteral("2"));
        // Between the two edits both cards read 2. The duplicate is gone again by the time the
        // save looks at the ids.
        retype(page->card(1).switchId, QStringLiteral("1"));
        // The spies must listen before the click, since a save that closes sends its signal while
        // click() is still running.
        QSignalSpy saved(page, &SwitchManagementPage::saved);
        QSignalSpy kept(page, &SwitchManagementPage::kept);
        page->saveButton()->click();
        if (!staysOpen) {
            // Checked without waiting: this save is complete when click() returns. The other
            // branch waits, because kept() may come later.
            QCOMPARE(saved.size(), 1);
            QCOMPARE(m_switches->applied, 1);
            QCOMPARE(m_switches->kept, 0);
        } else {
            QTRY_COMPARE(kept.size(), 1);
            // The signal's first argument passes on the list's answer, so it is false in the row
            // with a silent switch.
            QCOMPARE(kept.first().first().toBool(), everySwitchAnswers);
            QCOMPARE(saved.size(), 0);
            QCOMPARE(m_switches->applied, 0);
            // Each pair is the id before and the id after the save: 1 became 2 and 2 became 1.
            QCOMPARE(m_switches->moves, (QList<QPair<int, int>>{{1, 2}, {2, 1}}));
            QTRY_COMPARE(lookDialogText(page), message);
            // The page keeps what it saved: a second save moves nothing.
            closeDialogs();
            // True is expected in the row with a silent switch as well, so the result means that
            // the list was saved, not that every switch was read.
            QVERIFY(test::waitTask(page->saveAndRead()));
            // Unchanged ids are still handed over, as pairs with equal halves. The pair of 1 comes
            // first although the first card now holds 2, so the pairs do not follow the order of
            // the cards.
            QCOMPARE(m_switches->moves, (QList<QPair<int, int>>{{1, 1}, {2, 2}}));
        }
        // Holds for both kinds of save, and after the second save too: the entries stay in card
        // order and only their ids are exchanged.
        QCOMPARE(m_switches->entries.at(0).switchId, std::optional<int>(2));
        QCOMPARE(m_switches->entries.at(0).alias, QStringLiteral("A"));
        QCOMPARE(m_switches->entries.at(1).switchId, std::optional<int>(1));
        // Each entry carries its own model's port count.
        QCOMPARE(m_switches->entries.at(1).portCount, 16);
    }

    // The cards a look draws: who may go, what the heading follows, what a
    // new switch is given, how the cards stand and what the add button is.
    void cards()
    {
        SwitchManagementPage *standard = open({});
        QVERIFY(standard);
        // A card that may not go has no remove button at all, so the pointer itself is tested.
        QVERIFY(!standard->card(0).remove && standard->card(1).remove);
        QVERIFY(!standard->card(0).ports);
        // By default the heading counts cards: the second one stays "Switch 2" with id 9.
        retype(standard->card(1).switchId, QStringLiteral("9"));
        QCOMPARE(standard->card(1).heading->text(), QStringLiteral("Switch 2"));
        standard->addSwitch();
        // With ids 1 and 9 on the cards the new switch gets 3, its place in the list. The look
        // opened further down gives 10 for the same two ids, one past the highest.
        QCOMPARE(standard->card(2).switchId->text(), QStringLiteral("3"));
        QCOMPARE(standard->card(2).alias->text(), QString());
        QCOMPARE(standard->card(1).model->currentText(), QStringLiteral("KIT-16 (sixteen)"));
        QVERIFY(qobject_cast<QToolButton *>(standard->addButton()));
        QCOMPARE(standard->columns(), 1);
        QVERIFY(lookLabelShown(standard, QStringLiteral("Switch Management")));
        QVERIFY(lookLabelShown(standard, QStringLiteral("Switch Alias")));
        // A click into the id places the cursor; nothing is selected.
        standard->activateWindow();
        // Only a field in the active window gets the keyboard focus, so the wait for hasFocus()
        // below depends on this.
        QVERIFY(QTest::qWaitForWindowActive(standard));
        QTest::mouseClick(standard->card(0).switchId, Qt::LeftButton);
        QTRY_VERIFY(standard->card(0).switchId->hasFocus());
        QCOMPARE(standard->card(0).switchId->selectedText(), QString());

        // This second open() destroys the first page, so "standard" must not be used from here on.
        SwitchManagementPage *page = open(
            [](SwitchManagementLook &l) {
                l.firstRemovable = true;
                l.headingFollowsId = true;
                l.namesNewSwitches = true;
                l.stackedCards = true;
                l.columnWidth = 600;
                // Chosen between the two widths tried: 1920 gives two columns, and the later
                // resize to 800 gives one.
                l.twoColumnsFrom = 1400;
                l.addLabel = QStringLiteral("Add Switch");
                l.title = QStringLiteral("Switch Setup");
                l.aliasCaption = QStringLiteral("Alias");
                l.idClickSelectsAll = true;
            },
            {1920, 1080});
        QVERIFY(page);
        QVERIFY(page->card(0).remove && page->card(1).remove);
        QCOMPARE(page->card(1).ports->text(), QStringLiteral("16 ports"));
        retype(page->card(1).switchId, QStringLiteral("9"));
        QCOMPARE(page->card(1).heading->text(), QStringLiteral("<b>Switch 9</b>"));
        page->addSwitch();
        QCOMPARE(page->card(2).switchId->text(), QStringLiteral("10"));
        // The alias is made from the new id without a space, unlike the heading.
        QCOMPARE(page->card(2).alias->text(), QStringLiteral("Switch10"));
        // A new switch starts with the list's own model, KIT-8, not with that of the card before
        // it.
        QCOMPARE(page->card(2).ports->text(), QStringLiteral("8 ports"));
        auto *add = qobject_cast<QPushButton *>(page->addButton());
        QVERIFY(add);
        QCOMPARE(add->text(), QStringLiteral("Add Switch"));
        // The columns follow the window's size with some delay, so the count is waited for, here
        // and after the resize.
        QTRY_COMPARE(page->columns(), 2);
        QVERIFY(lookLabelShown(page, QStringLiteral("Switch Setup")));
        QVERIFY(lookLabelShown(page, QStringLiteral("Alias")));
        QVERIFY(!lookLabelShown(page, QStringLiteral("Switch Alias")));
        // idClickSelectsAll: a click selects the whole id, so a new one replaces it.
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        QTest::mouseClick(page->card(1).switchId, Qt::LeftButton);
        QTRY_COMPARE(page->card(1).switchId->selectedText(), QStringLiteral("9"));
        test::saveScreenshot(page, QStringLiteral("switch_management_stacked_1920x1080"));
        page->resize(800, 600);
        QTRY_COMPARE(page->columns(), 1);
        // The last card goes first, so index 0 still means the same card in the next call. The one
        // left is the former second card.
        page->removeSwitch(2);
        page->removeSwitch(0);
        QCOMPARE(page->switchCount(), 1);
        // The only switch left cannot be removed, even with firstRemovable set.
        QVERIFY(!page->card(0).remove);
        test::saveScreenshot(page, QStringLiteral("switch_management_stacked_800x600"));
    }
};

QTEST_MAIN(TestSwitchManagementLooks)
#include "tst_switch_management_looks.moc"
