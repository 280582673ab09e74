// The group editor of the audio matrix page (on the demo address: nothing
// goes on the network): groups added, renamed, given ports, deleted, saved
// and reset, what survives reopening, and the checks of the names.
#include "core/data/device_data.h"
#include "core/devices/kv746/device.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/device_page_fixture.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv746/group_edit_page.h"
#include "ui/devices/kv746/main_page.h"
#include "ui/widgets/message_bars.h"
#include "core/common/detach.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv746;

namespace {

// Finds a visible dialog by its object name and gives null when there is none. Callers use it both
// to wait for a dialog and to wait until it has gone.
QDialog *shownDialog(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == objectName)
            return d;
    return nullptr;
}

// The text of the message dialog showing now, else empty.
QString shownMessage()
{
    // Joins title and text, as in "Success: Group configuration saved successfully.", so one
    // comparison checks both. The empty string without a dialog lets QTRY_COMPARE keep trying
    // until the message appears.
    QDialog *dialog = shownDialog(QStringLiteral("messageDialog"));
    return dialog ? dialog->windowTitle() + QStringLiteral(": ")
                        + dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text()
                  : QString();
}

// Accepts the message if one is showing, then waits until it is hidden, so that the next
// shownMessage() cannot read the old one.
void closeMessage()
{
    if (QDialog *dialog = shownDialog(QStringLiteral("messageDialog")))
        dialog->accept();
    QTRY_VERIFY(!shownDialog(QStringLiteral("messageDialog")));
}

// A KV-746 page on the demo address whose editor can be opened from the menu.
struct EditRig
{
    // The order of the members matters: the window is destroyed before the sandbox whose context
    // it was given.
    test::Sandbox sandbox;
    std::unique_ptr<MainWindow> window;
    QPointer<MainPage> page;

    // Builds the window and pushes the page. It answers false when the window is not exposed, the
    // page is not found or its menu lacks "Group", so the caller's QVERIFY stops the test.
    bool open(QSize size = QSize(1000, 700))
    {
        applyTheme(*qApp);
        test::waitTask(sandbox.context().devices().initDatabase());
        window = std::make_unique<MainWindow>(sandbox.context());
        window->resize(size);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        QWidget *top = window->navigator()->pushNamed(
            QStringLiteral("/MainPageKV746"),
            {{QStringLiteral("deviceItem"), QVariant::fromValue(test::audioMatrixRecord(QStringLiteral("746"), kDemoAddress))}});
        page = qobject_cast<MainPage *>(top) ? qobject_cast<MainPage *>(top) : top->findChild<MainPage *>();
        return page && page->menuLabels().contains(QStringLiteral("Group"));
    }
    // Not a plain getter: each call runs the menu entry again and waits for a new editor on top of
    // the navigator. It gives null if none comes in time. The entry is not waited for, so the test
    // can go on and work the editor while it is open.
    GroupEditPage *editor()
    {
        detach(page->runMenuEntry(QStringLiteral("Group")), QStringLiteral("group edit"));
        if (!QTest::qWaitFor([this] { return qobject_cast<GroupEditPage *>(window->navigator()->top()); }))
            return nullptr;
        return qobject_cast<GroupEditPage *>(window->navigator()->top());
    }
    // Only asks for the pop. Callers then wait until the editor is no longer on top.
    void back() { window->navigator()->maybePop(); }
    // A reference into the device's live settings. Tests write through it before opening the
    // editor, and must copy it to compare with a later state.
    Json &groups() const { return page->device()->settings["groups"]; }
};

// Reads the name fields in card order, so text typed but not yet saved is included.
QStringList names(GroupEditPage *editor)
{
    QStringList list;
    for (GroupEditCard *card : editor->cards())
        list << card->nameField()->text();
    return list;
}

} // namespace

// Each test, and each data row, builds its own EditRig, so groups saved in one do not reach
// another.
class TestKv746GroupEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groupsAreAddedEditedSavedAndReset()
    {
        EditRig rig;
        QVERIFY(rig.open());
        GroupEditPage *editor = rig.editor();
        QVERIFY(editor);
        // The device's polling is held while the editor is open; the check after going back shows
        // it released.
        QVERIFY(rig.page->device()->pollingHeld());
        QCOMPARE(names(editor), QStringList{"All"});
        QVERIFY(!editor->saveAction()->isEnabled());
        // The first group keeps its ports and stays.
        QVERIFY(!editor->cards().at(0)->deleteButton() && !editor->cards().at(0)->editPortsButton());

        // The smallest free id each time, so a deleted one comes back.
        for (int i = 0; i < 3; ++i)
            editor->addButton()->click();
        QCOMPARE(names(editor), (QStringList{"All", "New Group 1", "New Group 2", "New Group 3"}));
        // Index 2 is the card with id 2. Ids 0, 1, 2, 3 become 0, 1, 3, and the next group takes
        // the free id 2 but goes to the end, giving 0, 1, 3, 2.
        editor->cards().at(2)->deleteButton()->click();
        editor->addAction()->click();
        QCOMPARE(names(editor), (QStringList{"All", "New Group 1", "New Group 3", "New Group 2"}));
        QCOMPARE(editor->groups().at(3).id, std::optional<int>(2));
        QVERIFY(editor->saveAction()->isEnabled());

        // Ports of group 1: "None" then two inputs, and every output.
        GroupEditCard *lobby = editor->cards().at(1);
        // The blanks around the name are dropped by the save, which stores "Lobby". Until then the
        // port dialog's title still carries the earlier name.
        lobby->nameField()->setText(QStringLiteral(" Lobby "));
        lobby->editPortsButton()->click();
        QTRY_VERIFY(shownDialog(QStringLiteral("editGroupPortsModal")));
        auto *ports = qobject_cast<EditGroupPortsModal *>(shownDialog(QStringLiteral("editGroupPortsModal")));
        QCOMPARE(ports->windowTitle(), QStringLiteral("Edit Ports for Group: New Group 1"));
        // Input 3 is clicked before input 1 on purpose: the group must hold them sorted, as 1, 3.
        ports->box(QStringLiteral("inputs"), 3)->click();
        ports->box(QStringLiteral("inputs"), 1)->click();
        ports->allButton(QStringLiteral("outputs"))->click();
        QVERIFY(ports->box(QStringLiteral("outputs"), 16)->isChecked());
        test::saveScreenshot(ports, QStringLiteral("kv746_group_ports"));
        ports->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(!shownDialog(QStringLiteral("editGroupPortsModal")));
        // The choice reaches the group after the dialog has closed, so it is waited for.
        QTRY_COMPARE(editor->groups().at(1).inputs, (QList<int>{1, 3}));
        QCOMPARE(editor->groups().at(1).outputs.size(), 16);
        QCOMPARE(lobby->inputsLabel()->toolTip(), QStringLiteral("Inputs: Input1, Input3"));
        QCOMPARE(editor->cards().at(2)->outputsLabel()->toolTip(), QStringLiteral("Outputs: None"));
        test::saveScreenshot(rig.window.get(), QStringLiteral("kv746_group_edit"));

        editor->saveAction()->click();
        QTRY_COMPARE(shownMessage(), QStringLiteral("Success: Group configuration saved successfully."));
        closeMessage();
        QVERIFY(!editor->saveAction()->isEnabled());
        const Json &saved = rig.groups();
        QCOMPARE(saved.size(), size_t(4));
        // The id of "All" is still the string "0" after the save. JSON comparison tells it from
        // the number 0, so a change of type would fail here.
        QCOMPARE(saved["0"]["id"], Json("0"));
        QCOMPARE(saved["1"]["name"], Json("Lobby"));
        QCOMPARE(saved["1"]["inputs"], Json::array({1, 3}));
        QCOMPARE(saved["2"]["name"], Json("New Group 2"));

        // A reset drops what was not saved.
        editor->cards().at(1)->nameField()->setText(QStringLiteral("Foyer"));
        editor->cards().at(3)->deleteButton()->click();
        editor->resetAction()->click();
        // The cards are rebuilt from the saved groups and stand in id order, so "New Group 2" is
        // now before "New Group 3", unlike before the save.
        QCOMPARE(names(editor), (QStringList{"All", "Lobby", "New Group 2", "New Group 3"}));
        QVERIFY(!editor->saveAction()->isEnabled());
        QVERIFY(test::DevicePageFixture::overlayMessages().contains(QStringLiteral("Fields reset to last saved state.")));

        // Reopened, the editor and the group pages show what was saved.
        rig.back();
        QTRY_VERIFY(!qobject_cast<GroupEditPage *>(rig.window->navigator()->top()));
        QTRY_VERIFY(!rig.page->device()->pollingHeld());
        // The page's own tabs follow the saved groups too, with "Matrix" in front of them.
        QCOMPARE(rig.page->tabLabels(), (QStringList{"Matrix", "All", "Lobby", "New Group 2", "New Group 3"}));
        // The earlier editor has been left, so the pointer is replaced before it is used again.
        editor = rig.editor();
        QVERIFY(editor);
        QCOMPARE(names(editor), (QStringList{"All", "Lobby", "New Group 2", "New Group 3"}));
        QCOMPARE(editor->groups().at(1).inputs, (QList<int>{1, 3}));
    }

    // The entry at position i in "typed" goes into card i, and the one in "marks" is the error
    // expected there; an empty mark means the name is accepted.
    void namesAreCheckedOnSave_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("marks");
        // Names are compared trimmed and without regard to case: " lobby " equals "Lobby", and
        // both cards are marked, not just the later one.
        QTest::newRow("the same name but for case and blanks")
            << QStringList{"All", "Lobby", " lobby "} << QStringList{"", "Name must be unique", "Name must be unique"};
        // Both names are empty once trimmed and so equal too, but the check for empty names wins
        // over the one for duplicates.
        QTest::newRow("blanks only, then the same blanks")
            << QStringList{"All", "   ", ""} << QStringList{"", "Name cannot be empty", "Name cannot be empty"};
        // The "#" is what is refused: names with letters, digits and spaces, such as "New Group
        // 1", do get saved.
        QTest::newRow("a character outside the rule")
            << QStringList{"All", "Stage #1", "Bar"} << QStringList{"", "Invalid characters in name", ""};
        // "a.b" and "A.B" differ only in case, yet the mark for invalid characters takes
        // precedence over the one for duplicates.
        QTest::newRow("malformed and duplicated")
            << QStringList{"All", "a.b", "A.B"} << QStringList{"", "Invalid characters in name", "Invalid characters in name"};
    }

    void namesAreCheckedOnSave()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, marks);
        EditRig rig;
        QVERIFY(rig.open());
        // A copy, not a reference, or the comparison after the refused save would compare the
        // groups with themselves.
        const Json before = rig.groups();
        GroupEditPage *editor = rig.editor();
        QVERIFY(editor);
        // The editor opens with the one card "All", so three typed names need two clicks.
        while (editor->cards().size() < typed.size())
            editor->addButton()->click();
        for (qsizetype i = 0; i < typed.size(); ++i)
            editor->cards().at(i)->nameField()->setText(typed.at(i));
        editor->saveAction()->click();
        QTRY_COMPARE(shownMessage(),
                     QStringLiteral("Invalid Input: Please correct the invalid inputs marked in red before saving."));
        closeMessage();
        QStringList shown;
        for (GroupEditCard *card : editor->cards())
            shown << card->errorText();
        QCOMPARE(shown, marks);
        // One bad name refuses the whole save: even groups with accepted names are not written,
        // and the changes stay pending.
        QCOMPARE(rig.groups(), before);
        QVERIFY(editor->saveAction()->isEnabled());
        if (QTest::currentDataTag() != QByteArray("the same name but for case and blanks"))
            return;
        test::saveScreenshot(rig.window.get(), QStringLiteral("kv746_group_edit_marked"));
        // Typing in a marked card clears its mark; the other of the pair keeps its own.
        QTest::keyClick(editor->cards().at(2)->nameField(), Qt::Key_A);
        QCOMPARE(editor->cards().at(2)->errorText(), QString());
        // The names no longer match after the key press, yet this mark stays: typing clears only
        // the card's own mark and does not check the other cards again.
        QCOMPARE(editor->cards().at(1)->errorText(), QStringLiteral("Name must be unique"));
    }

    void groupsThatAreMissingOrWithoutId()
    {
        EditRig rig;
        QVERIFY(rig.open());
        // No groups map: an empty one is put in place, and the first group added is "All" with every port.
        rig.page->device()->settings["groups"] = "none";
        GroupEditPage *editor = rig.editor();
        QVERIFY(editor);
        QVERIFY(editor->cards().isEmpty());
        // The unusable value is replaced as soon as the editor opens, before anything is saved.
        QCOMPARE(rig.groups(), Json::object());
        editor->addButton()->click();
        QCOMPARE(editor->groups().at(0).id, std::optional<int>(0));
        QCOMPARE(editor->groups().at(0).name, QStringLiteral("All"));
        QCOMPARE(editor->groups().at(0).inputs.size(), 16);
        QCOMPARE(editor->groups().at(0).outputs.size(), 16);
        editor->saveAction()->click();
        QTRY_COMPARE(shownMessage(), QStringLiteral("Success: Group configuration saved successfully."));
        closeMessage();
        QCOMPARE(rig.groups()["0"]["name"], Json("All"));
        rig.back();
        QTRY_VERIFY(!qobject_cast<GroupEditPage *>(rig.window->navigator()->top()));

        // A group without a readable id stops the save and names the group.
        rig.groups()["x"] = Json{{"name", "Odd"}, {"inputs", Json::array({1})}};
        const Json before = rig.groups();
        editor = rig.editor();
        QVERIFY(editor);
        // A group without an id comes before id 0, so "Odd" is card 0 and "All" is card 1.
        QCOMPARE(names(editor), (QStringList{"Odd", "All"}));
        // Renaming "All" gives the editor something to save. The new name is valid, but it must
        // not be stored either, because the save stops as a whole.
        editor->cards().at(1)->nameField()->setText(QStringLiteral("Everything"));
        editor->saveAction()->click();
        QTRY_COMPARE(shownMessage(), QStringLiteral("Save Error: Failed to save group \"Odd\": Invalid ID found."));
        closeMessage();
        QCOMPARE(rig.groups(), before);
        QVERIFY(editor->saveAction()->isEnabled());
    }

    void portDialogKeepsOrDropsUnknownPorts()
    {
        EditRig rig;
        QVERIFY(rig.open(QSize(420, 700)));
        // Three kinds of entry on a matrix with 16 inputs: the string "2" is read as port 2, 20 is
        // a number beyond the ports, and "x" cannot be read as a number.
        rig.groups()["5"] = Json{{"id", 5}, {"name", "Far"}, {"inputs", Json::array({"2", 20, "x"})}, {"outputs", Json::array()}};
        GroupEditPage *editor = rig.editor();
        QVERIFY(editor);
        GroupEditCard *far = editor->cards().at(1);
        // Port 20 is kept and shown with a question mark, while "x" is left out.
        QCOMPARE(far->inputsLabel()->toolTip(), QStringLiteral("Inputs: Input2, ID 20?"));

        // Saved without a change: nothing changes.
        far->editPortsButton()->click();
        QTRY_VERIFY(shownDialog(QStringLiteral("editGroupPortsModal")));
        test::saveScreenshot(shownDialog(QStringLiteral("editGroupPortsModal")), QStringLiteral("kv746_group_ports_narrow"));
        shownDialog(QStringLiteral("editGroupPortsModal"))->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(!shownDialog(QStringLiteral("editGroupPortsModal")));
        // That nothing changes cannot be waited for as a condition, so the page is given time to
        // settle before the check.
        test::settle(editor);
        QVERIFY(!editor->hasChanges());
        QCOMPARE(editor->groups().at(1).inputs, (QList<int>{2, 20}));
        // The stored array still has its string and its "x", although the editor's own list reads
        // 2, 20: opening the editor and confirming the dialog do not rewrite it.
        QCOMPARE(rig.groups()["5"]["inputs"], Json::array({"2", 20, "x"}));

        // "All" replaces the choice: the port the matrix does not have goes.
        far->editPortsButton()->click();
        QTRY_VERIFY(shownDialog(QStringLiteral("editGroupPortsModal")));
        auto *ports = qobject_cast<EditGroupPortsModal *>(shownDialog(QStringLiteral("editGroupPortsModal")));
        // The button selects the matrix's own inputs 1 to 16, which is a real change from 2, 20.
        ports->allButton(QStringLiteral("inputs"))->click();
        ports->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
        QTRY_VERIFY(editor->hasChanges());
        QCOMPARE(editor->groups().at(1).inputs.size(), 16);
        QVERIFY(!editor->groups().at(1).inputs.contains(20));
    }
};

QTEST_MAIN(TestKv746GroupEdit)
#include "tst_kv746_group_edit.moc"
