// The kit manage page opened from the catalog of a layout device page, on a
// local kit with packs: ticking packs, importing to the page with and
// without the question about the kit's controls already there, and bringing
// only the library in line when the layout still uses commands.
#include "core/layout/document/layout_document.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "layout_kit_screen_steps.h"
#include "support/test_env.h"
#include "ui/layout/kits/layout_kit_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using namespace kelzo::test;

namespace {

// Keeps what a test needs to go from the layout page to the manage page, and to do so again after
// an import. It is filled by position, as in {f, openKitLayout(...)}, so the order of the fields
// matters.
struct ManageSteps
{
    // A reference: the fixture must outlive this struct, so tests declare it first.
    DevicePageFixture &f;
    LayoutDevicePage *page = nullptr;
    LayoutKitCatalogPage *catalog = nullptr;

    // Goes through the catalog and its row for packkit to the manage page. Null means that a step
    // on the way failed. The kit must be written before the call, or its row is not there.
    LayoutKitManagePage *open()
    {
        catalog = openCatalog(f, page);
        if (!catalog || !kitRowOf(catalog, "packkit"))
            return nullptr;
        kitRowOf(catalog, "packkit")->click();
        // The wait's own result is dropped, because manage is still null if the page did not come
        // up in time.
        LayoutKitManagePage *manage = nullptr;
        (void)QTest::qWaitFor([&] { return (manage = topPage<LayoutKitManagePage>(f.navigator())) != nullptr; });
        return manage;
    }
};

// Null when the pack has no box on the page, which a test uses to see that a pack is hidden.
QCheckBox *packBox(QWidget *manage, const QString &pack)
{
    return manage->findChild<QCheckBox *>(QStringLiteral("packBox_") + pack);
}

// Clicks the pack's box until it shows `state` (a click on a mixed box unticks it).
bool clickPackTo(QWidget *manage, const QString &pack, Qt::CheckState state)
{
    // A mixed box asked for Checked takes two clicks, one to untick and one to tick. The box is
    // looked up anew on each turn, so no pointer is kept across a click.
    for (int i = 0; i < 3; ++i) {
        QCheckBox *box = packBox(manage, pack);
        if (!box)
            return false;
        if (box->checkState() == state)
            return true;
        // The point is half the height in from the left edge, so a box 20 high is clicked at (10,
        // 10), at its left end and not in the middle of its text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    }
    return packBox(manage, pack)->checkState() == state;
}

// Ticks or unticks the command's row inside its pack card.
void tickCommand(QWidget *manage, const QString &id, bool on)
{
    auto *box = manage->findChild<QCheckBox *>(QStringLiteral("command_") + id);
    // A failure here leaves this helper and not the test that called it, which goes on with the
    // failure recorded.
    QVERIFY2(box, qPrintable(id));
    // Clicks only if the state differs, as a second click would undo the first.
    if (box->isChecked() != on)
        box->click();
}

// A command without a row counts as not ticked.
bool ticked(QWidget *manage, const QString &id)
{
    auto *box = manage->findChild<QCheckBox *>(QStringLiteral("command_") + id);
    return box && box->isChecked();
}

// The imports in these tests go to the first page, so this is the number to compare before and
// after.
qsizetype controlsOnFirstPage(LayoutDevicePage *page)
{
    return page->document()->layout().pages.first()->components.size();
}

} // namespace

// Each test writes packkit into its own fixture and works on its own layout, 11 to 13. Command c3
// belongs to both the daily and the extra pack, and several checks turn on that.
class TestLayoutKitManagePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and data row, so no snackbar is carried over into the next.
    void cleanup() { closeAllSnackbars(); }

    void sharedCommandStaysTickedWithTheOtherPack_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void sharedCommandStaysTickedWithTheOtherPack()
    {
        QFETCH(QSize, window);
        DevicePageFixture f(window);
        ManageSteps steps{f, openKitLayout(f, 11, kitLayoutText())};
        QVERIFY(steps.page);
        QVERIFY(writeLocalKit(f, QStringLiteral("packkit"), packKitText()));
        LayoutKitManagePage *manage = steps.open();
        QVERIFY(manage);
        QVERIFY(labelText(manage, "kitFacts").contains(QStringLiteral("4 packs")));
        QVERIFY(manage->findChild<QPushButton *>(QStringLiteral("importToPageButton")));
        // The expansion pack hides until asked for.
        QVERIFY(!packBox(manage, "balloon_zone"));

        // Ticks c1, c2 and the shared c3. The extra pack then lacks c4 alone, which is why one
        // more command is enough to fill it.
        QVERIFY(clickPackTo(manage, "daily", Qt::Checked));
        // A mixed box unticks; the last command ticks the pack.
        tickCommand(manage, "c4", true);
        QCOMPARE(packBox(manage, "extra")->checkState(), Qt::Checked);
        QVERIFY(ticked(manage, "c3") && ticked(manage, "c4"));
        // Unticking one of the two packs keeps their shared command, so the box shows mixed.
        QVERIFY(clickPackTo(manage, "daily", Qt::PartiallyChecked));
        // c1 and c2 belong to daily alone and go with it. c3 stays because the extra pack is still
        // ticked, and that pack must remain whole.
        QVERIFY(!ticked(manage, "c1") && !ticked(manage, "c2"));
        QVERIFY(ticked(manage, "c3"));
        QCOMPARE(packBox(manage, "extra")->checkState(), Qt::Checked);
        // One of the big pack's commands makes it mixed.
        QVERIFY(clickPackTo(manage, "big", Qt::Unchecked));
        // The big pack was emptied just before, so c6 is its one ticked command.
        manage->findChild<QCheckBox *>(QStringLiteral("command_c6"))->click();
        QTRY_COMPARE(packBox(manage, "big")->checkState(), Qt::PartiallyChecked);
        f.screenshot(QStringLiteral("layout_kit_manage_packs_%1").arg(window.width()));

        // A search replaces the pack cards by one flat list; both the heading and the page's state
        // must show the change.
        QTest::keyClicks(manage->findChild<QLineEdit *>(QStringLiteral("manageSearch")), QStringLiteral("command 1"));
        QTRY_VERIFY(manage->findChild<QWidget *>(QStringLiteral("flatHeading")));
        QVERIFY(manage->state().showsFlatList());
        f.screenshot(QStringLiteral("layout_kit_manage_flat_%1").arg(window.width()));
        // Escape leaves as Discard does: the catalog stays open.
        QTest::keyClick(manage->findChild<QLineEdit *>(QStringLiteral("manageSearch")), Qt::Key_Escape);
        QTRY_VERIFY(topPage<LayoutKitCatalogPage>(f.navigator()));
        // Ticking and leaving changes nothing in the layout.
        QCOMPARE(controlsOnFirstPage(steps.page), 0);
    }

    // Imports the same kit twice. The first import has nothing to ask; the second finds the kit's
    // controls on the page and is answered first with Cancel, then with the choice that adds
    // another set.
    void importToPageAsksAboutTheKitOnThePage()
    {
        DevicePageFixture f;
        ManageSteps steps{f, openKitLayout(f, 12, kitLayoutText())};
        QVERIFY(steps.page);
        QVERIFY(writeLocalKit(f, QStringLiteral("packkit"), packKitText()));
        LayoutKitManagePage *manage = steps.open();
        QVERIFY(manage);
        // Nothing was ticked by hand, so this imports the selection the page opens with.
        manage->findChild<QPushButton *>(QStringLiteral("importToPageButton"))->click();
        QTRY_VERIFY(!topPage<LayoutKitManagePage>(f.navigator()));
        QTRY_VERIFY(!topPage<LayoutKitCatalogPage>(f.navigator()));
        // The number is taken from the result and serves as the measure for the rest of the test.
        const qsizetype once = controlsOnFirstPage(steps.page);
        QVERIFY(once > 0);
        QTRY_VERIFY(f.message().startsWith(QStringLiteral("Layout kit applied: ")));
        // The import changes the open document; it is the save button further down that stores it.
        QVERIFY(steps.page->document()->isDirty());

        // Again: the question; Cancel keeps the layout and the page as they were.
        manage = steps.open();
        QVERIFY(manage);
        auto *import = manage->findChild<QPushButton *>(QStringLiteral("importToPageButton"));
        import->click();
        QDialog *question = shownWindow(QStringLiteral("existingKitControlsDialog"));
        QVERIFY(question);
        QVERIFY(labelText(question, "messageText").startsWith(QStringLiteral("Found %1 controls from this kit.").arg(once)));
        saveScreenshot(question, QStringLiteral("layout_kit_existing_controls_dialog"));
        // button0 cancels. The pointer comparison below shows that the very same manage page is
        // still on top.
        click(question, QStringLiteral("button0"));
        QTRY_VERIFY(!question->isVisible());
        QCOMPARE(topPage<LayoutKitManagePage>(f.navigator()), manage);
        // A click on a disabled button does nothing, so the second try waits until the button can
        // be pressed again.
        QTRY_VERIFY(import->isEnabled());
        QCOMPARE(controlsOnFirstPage(steps.page), once);

        import->click();
        question = shownWindow(QStringLiteral("existingKitControlsDialog"));
        QVERIFY(question);
        // button2 keeps the controls that are there and adds the kit's once more: five controls
        // would become ten.
        click(question, QStringLiteral("button2"));
        QTRY_VERIFY(!topPage<LayoutKitCatalogPage>(f.navigator()));
        QTRY_VERIFY(!f.message().isEmpty());
        QVERIFY2(controlsOnFirstPage(steps.page) == 2 * once, qPrintable(f.message()));

        // The page shows the controls and saves them.
        QTRY_VERIFY(steps.page->pageView());
        auto *save = steps.page->findChild<QToolButton *>(QStringLiteral("saveLayoutButton"));
        QTRY_VERIFY(save->isVisible());
        save->click();
        // The quotes are part of the text looked for, so it matches the whole JSON string packkit
        // and not a part of a longer one.
        QTRY_VERIFY(f.stored(12).layoutData.isSet()
                    && f.stored(12).layoutData.get().contains(QStringLiteral("\"packkit\"")));
        f.screenshot(QStringLiteral("layout_kit_page_after_import"));
    }

    // Imports fourteen commands, unticks them all and updates the library without touching the
    // page. Thirteen are still used by controls and stay; one goes.
    void libraryOnlyTellsOfCommandsStillUsed()
    {
        DevicePageFixture f;
        ManageSteps steps{f, openKitLayout(f, 13, kitLayoutText())};
        QVERIFY(steps.page);
        QVERIFY(writeLocalKit(f, QStringLiteral("packkit"), packKitText()));
        LayoutKitManagePage *manage = steps.open();
        QVERIFY(manage);
        // Brings the expansion packs into view; without it balloon_zone has no box to click.
        manage->findChild<QPushButton *>(QStringLiteral("hideExpansionsChip"))->click();
        for (const char *pack : {"daily", "big", "balloon_zone"})
            QVERIFY(clickPackTo(manage, pack, Qt::Checked));
        // c4 comes from the extra pack, which is not ticked as a whole in the loop above.
        tickCommand(manage, "c4", true);
        manage->findChild<QPushButton *>(QStringLiteral("importToPageButton"))->click();
        QTRY_VERIFY(!topPage<LayoutKitCatalogPage>(f.navigator()));
        QVERIFY(controlsOnFirstPage(steps.page) >= 13);

        // The page opens with the imported commands ticked, so clicks now untick. Daily goes first
        // and leaves c3 behind for the extra pack, whose click then takes it away.
        manage = steps.open();
        QVERIFY(manage);
        // Each box once: the shared c3 goes with the second of its packs.
        for (const char *pack : {"daily", "extra", "big"})
            QTest::mouseClick(packBox(manage, pack), Qt::LeftButton, {}, QPoint(8, 8));
        manage->findChild<QPushButton *>(QStringLiteral("clearExpansionsChip"))->click();
        QVERIFY(manage->state().selected.isEmpty());
        QCOMPARE(controlsOnFirstPage(steps.page), 13);
        // The footer counts library commands, not controls: all fourteen would go, though the page
        // has thirteen controls.
        QCOMPARE(labelText(manage, "manageFooter"),
                 QStringLiteral("0 selected · −14 remove · 0 forks · hand-rolled never removed"));
        manage->findChild<QPushButton *>(QStringLiteral("libraryOnlyButton"))->click();
        QDialog *told = shownWindow(QStringLiteral("commandsStayedDialog"));
        QVERIFY(told);
        const QStringList lines = labelText(told, "messageText").split(u'\n');
        QCOMPARE(lines.value(0), QStringLiteral("These are still used by the layout (canvas, groups, or macros) and "
                                                "were not removed:"));
        // Two lines come before the list, then twelve commands, then the line with the ellipsis:
        // 15 in all. With thirteen commands still used, the list is cut by one.
        QCOMPARE(lines.size(), 2 + 12 + 1);
        QCOMPARE(lines.last(), QStringLiteral("…"));
        saveScreenshot(told, QStringLiteral("layout_kit_commands_stayed_dialog"));
        click(told, QStringLiteral("button0"));
        QTRY_VERIFY(!topPage<LayoutKitCatalogPage>(f.navigator()));
        // The message counts all thirteen, including the one the dialog left out.
        QTRY_VERIFY(f.message().contains(QStringLiteral("13 still used")));
        // The command that no control uses went; the thirteen stayed.
        QCOMPARE(steps.page->document()->layout().commands.size(), 13);
    }
};

// Makes the test's main() with a QApplication; the moc file below holds the meta-object code of
// the class above.
QTEST_MAIN(TestLayoutKitManagePage)
#include "tst_layout_kit_manage_page.moc"
