// The pages of a layout managed from its device page in edit mode: the
// navigation item's menu (right click, context-menu key, long press) and
// each of its operations with Discard afterwards, the last page kept, and
// the page configuration page saved and cancelled, with pages added there
// from a template and from a kit.
#include "core/layout/document/layout_documents.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "support/ui/device_page_fixture.h"
#include "support/wait_task.h"
#include "ui/layout/design/page_template_catalog_page.h"
#include "ui/layout/kits/layout_kit_catalog_page.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/pages/configure_pages_page.h"
#include "ui/layout/shared/layout_color_picker_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include "support/ui/layout_records.h"
#include "support/ui/widget_steps.h"
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::shownWindow;
using test::waitTask;

namespace {


// A layout device's record holding `layoutText`.
DeviceItem pagesRecord(qint64 id, const QString &layoutText)
{
    return test::layoutRecord(id, QStringLiteral("Pages"), layoutText);
}

// Lobby (two buttons), Stage (one), Bar (empty).
QString threePages(int pages = 3)
{
    // At most three pages can be asked for, one per name. Ids count from 1, so Lobby is p1, Stage
    // p2 and Bar p3, and the tests use these ids directly.
    LayoutModel layout;
    layout.canvasWidth = 600;
    layout.canvasHeight = 300;
    const QStringList names{"Lobby", "Stage", "Bar"};
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_shared<OperationPage>(QStringLiteral("p%1").arg(i + 1), names.at(i));
        page->canvasWidth = 600;
        page->canvasHeight = 300;
        // The count 2 - i falls from 2 to 0. Lobby gets b00 and b01 at x = 10 and 160, Stage gets
        // b10, and for Bar the loop never runs.
        for (int b = 0; b < 2 - i; ++b)
            page->components << std::make_shared<ButtonComponent>(QStringLiteral("b%1%2").arg(i).arg(b),
                                                                   QStringLiteral("Go"), 10 + b * 150, 10, 140, 48);
        layout.pages << page;
    }
    // A fixed time keeps the stored text the same on every run.
    layout.lastModifiedEpochMs = 1000;
    return toJsonText(layout.toJson());
}

// Stores the layout as a device, opens its page and enters edit mode. Returns null if the page
// doesn't open, finish loading or accept edit mode, so callers verify the pointer before using it.
LayoutDevicePage *openEditingLayout(DevicePageFixture &f, qint64 id, const QString &text)
{
    DeviceItem record = pagesRecord(id, text);
    waitTask(f.devices().insertDevice(record));
    // The devices are read again after the insert and before f.stored(id) is asked for the new
    // record.
    waitTask(f.devices().getAllDevice());
    auto *page = f.open<LayoutDevicePage>(f.stored(id), test::kLayoutRoute);
    // The end of loading alone is not enough: the tests use pageView() straight away, so its
    // existence is part of the condition.
    if (!page || !QTest::qWaitFor([page] { return !page->isLoading() && page->pageView(); }))
        return nullptr;
    if (!waitTask(page->setEditMode(true)))
        return nullptr;
    return page;
}

// Reads the document's pages in order, hidden ones included. This differs from tabLabels(), which
// leaves out pages hidden from the navigation and adds the Commands, Macros and Variables tabs.
QStringList pageNames(LayoutDevicePage *page)
{
    QStringList names;
    for (const PagePtr &each : page->document()->layout().pages)
        names << each->name;
    return names;
}

// The layout as text for comparing before and after. The modification time is taken out, so two
// layouts with the same content compare equal even if an edit and its Discard touched the time.
QString json(LayoutDevicePage *page)
{
    Json object = page->document()->layout().toJson();
    object.erase("lastModifiedEpochMs");
    return toJsonText(object);
}

// Only direct children count as items, so a tool button nested deeper in the bar cannot shift the
// positions. An index past the end gives null, as does a missing bar.
QToolButton *navItem(LayoutDevicePage *page, int index)
{
    auto *nav = page->findChild<QWidget *>(QStringLiteral("bottomNavigation"));
    const auto items = nav ? nav->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly) : QList<QToolButton *>();
    return items.value(index);
}

// The menu of the navigation item, opened by a right click.
QMenu *openMenu(LayoutDevicePage *page, int index, QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse)
{
    QToolButton *item = navItem(page, index);
    if (!item)
        return nullptr;
    // The event carries the point twice, local for the item and global for the screen. It is sent
    // synchronously, so the local event object outlives its handling.
    const QPoint at = item->rect().center();
    QContextMenuEvent event(reason, at, item->mapToGlobal(at));
    QApplication::sendEvent(item, &event);
    return shownWindow<QMenu>(QStringLiteral("pageMenu"));
}

// Gives an empty string while no message bar or text label exists, which lets callers poll it
// until the expected words turn up.
QString pageMessage(QWidget *context)
{
    QWidget *bar = pageMessageBar(context);
    auto *text = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
    return text ? text->text() : QString();
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Picks an entry as a user would, by clicking where it is drawn, so the menu closes and acts
// through its normal path. A missing or disabled entry gives false, and the caller's QVERIFY then
// fails at that line.
bool choose(QMenu *menu, const QString &text)
{
    QAction *action = menuAction(menu, text);
    if (!action || !action->isEnabled())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return true;
}

// Sends a real press and release and doesn't call click(), so the control handles the same mouse
// events it gets from a user.
void clickCentre(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

} // namespace

// Tests work on Lobby, Stage and Bar unless they need another layout, with Lobby shown first. Row
// and item numbers are positions at that moment, so after a move or removal the same number means
// a different page.
class TestLayoutPageManagement : public QObject
{
    Q_OBJECT

private slots:
    void menuOperations_data()
    {
        // The item is the position of the page whose menu is opened, which need not be the page
        // shown. The last column names the page that must be shown after the operation.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("shownName");
        QTest::newRow("rename") << 1 << "Rename Page" << QStringList{"Lobby", "Backstage", "Bar"} << "Lobby";
        // The new page takes its number from the count, three pages plus one. Lobby slides from
        // place 0 to 1 and must stay shown, so the shown page has to be followed by id and not by
        // position.
        QTest::newRow("insert before the shown page") << 0 << "Insert Page Before"
                                                      << QStringList{"Page 4", "Lobby", "Stage", "Bar"} << "Lobby";
        QTest::newRow("insert after") << 2 << "Insert Page After" << QStringList{"Lobby", "Stage", "Bar", "Page 4"}
                                      << "Lobby";
        // The copy goes directly behind its original, ahead of Bar, and is the one operation here
        // that moves the user to another page.
        QTest::newRow("duplicate shows the copy") << 1 << "Duplicate Page"
                                                  << QStringList{"Lobby", "Stage", "Stage copy", "Bar"} << "Stage copy";
        QTest::newRow("move the shown page to the end") << 0 << "Move to end" << QStringList{"Stage", "Bar", "Lobby"}
                                                        << "Lobby";
        QTest::newRow("move another across it") << 2 << "Move to start" << QStringList{"Bar", "Lobby", "Stage"}
                                                << "Lobby";
        QTest::newRow("move right") << 1 << "Move Right" << QStringList{"Lobby", "Bar", "Stage"} << "Lobby";
        QTest::newRow("move left") << 1 << "Move Left" << QStringList{"Stage", "Lobby", "Bar"} << "Lobby";
        // The shown page itself disappears, so the one that takes its place, Stage, must be shown
        // next.
        QTest::newRow("delete the shown first page") << 0 << "Delete Page" << QStringList{"Stage", "Bar"} << "Stage";
        QTest::newRow("delete another") << 2 << "Delete Page" << QStringList{"Lobby", "Stage"} << "Lobby";
    }
    // Each operation changes the live layout, marks it unsaved and keeps the
    // right page shown; Discard brings the layout back as it was.
    void menuOperations()
    {
        QFETCH(int, item);
        QFETCH(QString, action);
        QFETCH(QStringList, names);
        QFETCH(QString, shownName);
        DevicePageFixture f;
        auto *page = openEditingLayout(f, 60, threePages());
        QVERIFY(page);
        // Taken once edit mode is on and before any operation, so it is the state that Discard has
        // to restore.
        const QString before = json(page);
        QVERIFY(!page->saveButton()->isVisible());

        QMenu *menu = openMenu(page, item);
        QVERIFY(menu);
        if (QTest::currentDataTag() == QLatin1String("rename"))
            test::saveScreenshot(menu, QStringLiteral("layout_page_menu"));
        QVERIFY(choose(menu, action));
        // Only rename, insert and delete ask something first. Moves and Duplicate open no dialog,
        // so those rows pass straight on to the checks.
        if (action == "Rename Page") {
            auto *dialog = shownWindow(QStringLiteral("pageRenameDialog"));
            QVERIFY(dialog);
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("pageNameField"));
            // The field must start with the name of the page whose menu was opened, Stage, and not
            // with the shown page's name, Lobby.
            QCOMPARE(field->text(), QStringLiteral("Stage"));
            field->selectAll();
            // The spaces typed around the name are trimmed: the table expects plain "Backstage".
            QTest::keyClicks(field, QStringLiteral("  Backstage "));
            QTest::keyClick(field, Qt::Key_Return);
        } else if (action.startsWith("Insert")) {
            auto *chooser = shownWindow<PageTemplateChooser>(QString());
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Add page"));
            QVERIFY(chooser->choiceButton(PageTemplateChoice::kit)->isEnabled());
            clickCentre(chooser->blankButton());
        } else if (action == "Delete Page") {
            auto *dialog = shownWindow(QStringLiteral("pageDeleteDialog"));
            QVERIFY(dialog);
            const QString name = item == 0 ? "Lobby" : "Bar";
            // The delete rows use places 0 and 2. Lobby's question includes its two controls,
            // while Bar is empty and gets the shorter text without a count.
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                     item == 0 ? QStringLiteral("Delete \"Lobby\"? This page has 2 controls. This cannot be undone.")
                               : QStringLiteral("Delete \"Bar\"? This cannot be undone."));
            clickCentre(dialog->findChild<QPushButton *>(QStringLiteral("deleteButton")));
        }
        QTRY_COMPARE(pageNames(page), names);
        // The tabs are the page names followed by three that are there for every layout, so the
        // navigation must be rebuilt along with the document.
        QTRY_COMPARE(page->tabLabels(), (names + QStringList{"Commands", "Macros", "Variables"}));
        // The view can be replaced when the pages change. It is awaited here because the next line
        // reads its page id on every try.
        QTRY_VERIFY(page->pageView());
        QTRY_COMPARE(page->document()->layout().getPageById(page->pageView()->pageId())->name, shownName);
        QVERIFY(page->document()->isDirty());
        QVERIFY(page->saveButton()->isVisible());

        // Leaving edit mode with unsaved changes waits for an answer. The task is therefore kept
        // and not awaited yet; waiting for it here would block before the dialog below could be
        // answered.
        auto leaving = page->setEditMode(false);
        auto *dialog = shownWindow<UnsavedLayoutDialog>(QString());
        QVERIFY(dialog);
        clickCentre(dialog->button(UnsavedLayoutChoice::discard));
        QVERIFY(waitTask(std::move(leaving)));
        // After Discard the whole layout must match, not just the names, so contents lost by
        // deleting Lobby have to be back as well.
        QCOMPARE(json(page), before);
        QTRY_COMPARE(page->tabLabels(), (QStringList{"Lobby", "Stage", "Bar", "Commands", "Macros", "Variables"}));
        QVERIFY(!page->saveButton()->isVisible());
    }

    // Cancelling a dialog, a blank new name and the menu outside edit mode change nothing.
    void dismissedOperationsChangeNothing()
    {
        DevicePageFixture f;
        auto *page = openEditingLayout(f, 61, threePages());
        QVERIFY(page);
        const QString before = json(page);
        // This menu is opened with the keyboard reason, which covers the context-menu key; the
        // others in this test use a right click.
        QVERIFY(choose(openMenu(page, 1, QContextMenuEvent::Keyboard), "Rename Page"));
        auto *rename = shownWindow(QStringLiteral("pageRenameDialog"));
        QVERIFY(rename);
        // Only spaces are left after trimming to nothing, so the Rename button must not store a
        // blank name even though the user confirmed.
        rename->findChild<QLineEdit *>(QStringLiteral("pageNameField"))->setText(QStringLiteral("   "));
        clickCentre(rename->findChild<QPushButton *>(QStringLiteral("renameButton")));
        QVERIFY(choose(openMenu(page, 1), "Delete Page"));
        auto *remove = shownWindow(QStringLiteral("pageDeleteDialog"));
        QVERIFY(remove);
        clickCentre(remove->findChild<QPushButton *>(QStringLiteral("cancelButton")));
        QVERIFY(choose(openMenu(page, 1), "Insert Page After"));
        auto *chooser = shownWindow<PageTemplateChooser>(QString());
        QVERIFY(chooser);
        clickCentre(chooser->findChild<QPushButton *>(QStringLiteral("cancelButton")));
        // Waits until the last dialog is gone before comparing, so a change made while closing
        // would still be caught.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(json(page), before);
        QVERIFY(!page->document()->isDirty());

        // A long press opens the menu too; outside edit mode nothing opens.
        QToolButton *item = navItem(page, 2);
        // The button is held down without a release. shownWindow waits for the menu, which gives
        // the long press the time it needs, and the release follows only after the menu is up.
        QTest::mousePress(item, Qt::LeftButton, {}, item->rect().center());
        QMenu *menu = shownWindow<QMenu>(QStringLiteral("pageMenu"));
        QVERIFY(menu);
        QTest::mouseRelease(item, Qt::LeftButton, {}, item->rect().center());
        menu->close();
        // Nothing was changed, so leaving edit mode finishes without the question about unsaved
        // changes.
        QVERIFY(waitTask(page->setEditMode(false)));
        QVERIFY(!page->showPageContextMenu(0, QPoint(10, 10)));
    }

    void pageMenuClosesWhenThePagesChange_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QStringList>("names");
        // No copy of any page appears in this list, so it also proves that no entry of the menu
        // took effect.
        QTest::newRow("Lobby taken out: the menu closes") << true << QStringList{"Stage", "Bar"};
        // The pick made after the rename adds "Stage copy" right behind Stage, while Bar already
        // carries its new name.
        QTest::newRow("Bar renamed: the menu stays") << false << QStringList{"Lobby", "Stage", "Stage copy", "Pub"};
    }
    // Another editor of the layout (the agent, a second window) changes the
    // pages while Stage's menu is open. Its entries name pages by their place:
    // when Lobby is taken out it closes with a word rather than let a pick
    // land on Bar; a rename moves no page, and the pick goes on.
    void pageMenuClosesWhenThePagesChange()
    {
        QFETCH(bool, removed);
        QFETCH(QStringList, names);
        DevicePageFixture f;
        auto *page = openEditingLayout(f, 64, threePages());
        QVERIFY(page);
        // The menu may be deleted when it closes, so it is held in a QPointer and checked for null
        // before each later use.
        QPointer<QMenu> menu = openMenu(page, 1);
        QVERIFY(menu);
        // The change goes directly into the document, the way an edit from elsewhere reaches this
        // page, and not through the open menu.
        if (removed)
            QVERIFY(page->document()->removePage(QStringLiteral("p1")));
        else
            QVERIFY(page->document()->renamePage(QStringLiteral("p3"), QStringLiteral("Pub")));
        // Had the menu stayed open after Lobby's removal, this pick would run with place 1, which
        // is now Bar. The result would be Stage, Bar and "Bar copy", and the comparison of names
        // would fail.
        if (menu && menu->isVisible())
            QVERIFY(choose(menu, "Duplicate Page"));
        QTRY_VERIFY(!menu || !menu->isVisible());
        QTRY_COMPARE(pageNames(page), names);
        if (removed) {
            QTRY_VERIFY(pageMessage(page).contains(QStringLiteral("The pages changed while the menu was open")));
            f.screenshot(QStringLiteral("layout_page_menu_closed_on_change"));
        } else {
            QVERIFY(!pageMessage(page).contains(QStringLiteral("The pages changed")));
        }
    }

    void insertLandsBesideItsPage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("removeLobby");
        QTest::addColumn<QStringList>("names");
        // With Lobby gone Stage is at place 0, so the new page belongs at 1. Using the old place 1
        // would put it behind Bar instead. Its number is 3 because two pages are left when it is
        // made.
        QTest::newRow("after Stage, Lobby taken out") << "Insert Page After" << true << QStringList{"Stage", "Page 3", "Bar"};
        // Stage moves from place 1 to 2, and the new page takes 2. Inserting at the remembered
        // place 1 would give Bar, Page 4, Lobby, Stage.
        QTest::newRow("before Stage, Bar moved to the start")
            << "Insert Page Before" << false << QStringList{"Bar", "Lobby", "Page 4", "Stage"};
    }
    // Another editor changes the pages while the page chooser is open: the new
    // page goes beside the page (Stage) its menu was opened for, wherever that
    // is now.
    void insertLandsBesideItsPage()
    {
        QFETCH(QString, action);
        QFETCH(bool, removeLobby);
        QFETCH(QStringList, names);
        DevicePageFixture f;
        auto *page = openEditingLayout(f, 67, threePages());
        QVERIFY(page);
        QMenu *menu = openMenu(page, 1);
        QVERIFY(menu);
        QVERIFY(choose(menu, action));
        auto *chooser = shownWindow<PageTemplateChooser>(QString());
        QVERIFY(chooser);
        // The change must come after the entry was picked and before the chooser is answered. That
        // is the interval in which a remembered position can go out of date.
        if (removeLobby)
            QVERIFY(page->document()->removePage(QStringLiteral("p1")));
        else
            QVERIFY(page->document()->reorderPages({QStringLiteral("p3"), QStringLiteral("p1"), QStringLiteral("p2")}));
        clickCentre(chooser->blankButton());
        QTRY_COMPARE(pageNames(page), names);
        QTRY_COMPARE(page->tabLabels(), (names + QStringList{"Commands", "Macros", "Variables"}));
    }

    // With one page the menu offers neither moves nor Delete, and deleting is refused.
    void lastPageStays()
    {
        DevicePageFixture f;
        auto *page = openEditingLayout(f, 62, threePages(1));
        QVERIFY(page);
        // The menu is asked for directly, as its entries matter here and not how it was opened.
        QMenu *menu = page->showPageContextMenu(0, page->mapToGlobal(QPoint(50, 500)));
        QVERIFY(menu);
        // Separators are skipped, so the list compares only what a user can pick.
        QStringList texts;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        QCOMPARE(texts, (QStringList{"Rename Page", "Insert Page Before", "Insert Page After", "Duplicate Page"}));
        menu->close();
        // Both ways to delete are called past the menu, since leaving out the entry alone would
        // not protect the last page from another caller. The second one's task ends without any
        // dialog being answered here.
        page->deletePage(QStringLiteral("p1"));
        waitTask(page->confirmPageDelete(QStringLiteral("p1")));
        QCOMPARE(pageNames(page), QStringList{"Lobby"});
        QVERIFY(!page->document()->isDirty());
    }

    // A stored layout no reader accepts refuses every edit: a menu action and
    // a change in HTTP Sessions say why and what to do, the program goes on,
    // and the stored text stays as it was.
    void unreadableLayoutRefusesEditsAndSaysWhy()
    {
        DevicePageFixture f;
        const QString stored = QStringLiteral(R"({"version":"9.0.0","pages":[{"id":"p1","name":"Main"}]})");
        auto *page = openEditingLayout(f, 63, stored);
        // Opening and even edit mode succeed for such a layout. The refusal comes only with the
        // first edit, so the user still gets a page on which the reason can be shown.
        QVERIFY(page);
        QVERIFY(page->document()->isUnreadable());

        QVERIFY(choose(openMenu(page, 0), "Duplicate Page"));
        QTRY_VERIFY(pageMessage(page).startsWith(QStringLiteral("Duplicating the page failed: The stored layout could not be read")));
        QVERIFY(pageMessage(page).contains(QStringLiteral("Layout recovery")));
        QCOMPARE(pageNames(page).size(), 1);

        QDialog *sessions = page->openHttpSessions();
        QVERIFY(sessions);
        // Both dialogs have a control named addButton. The one here is a tool button that opens
        // the second dialog, the one there a push button that confirms the entry, so the types
        // keep them apart.
        clickCentre(sessions->findChild<QToolButton *>(QStringLiteral("addButton")));
        auto *adding = shownWindow(QStringLiteral("addConnectionDialog"));
        QVERIFY(adding);
        adding->findChild<QLineEdit *>(QStringLiteral("hostField"))->setText(QStringLiteral("10.0.0.9"));
        clickCentre(adding->findChild<QPushButton *>(QStringLiteral("addButton")));
        // This message is looked up from the window and not from the page, unlike the one for the
        // failed duplicate above.
        QTRY_VERIFY(pageMessage(page->window()).startsWith(QStringLiteral("The HTTP sessions were not saved into the layout")));
        f.screenshot(QStringLiteral("layout_unreadable_http_sessions"));
        sessions->close();

        QVERIFY(page->document()->isUnreadable());
        // The devices are read again first, so the comparison is with the text as stored and not
        // with a record fetched before the refused edits. It must match character for character.
        waitTask(f.devices().getAllDevice());
        QCOMPARE(f.stored(63).layoutData.get(), stored);
    }

    void configurePages_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("cancel") << false;
        QTest::newRow("save") << true;
    }
    // Rename, reorder by drag and keys, hide, recolour, remove and add on the
    // copy: nothing reaches the layout before Save; Cancel leaves it as it was.
    void configurePages()
    {
        QFETCH(bool, save);
        DevicePageFixture f(QSize(1024, 700));
        auto *page = openEditingLayout(f, 63, threePages());
        QVERIFY(page);
        // The full text including the modification time is kept here, unlike in json(), because
        // editing the copy or cancelling must not touch the live layout at all.
        const QString before = toJsonText(page->document()->layout().toJson());
        QVERIFY(page->configurePagesButton()->isVisible());
        clickCentre(page->configurePagesButton());
        ConfigurePagesPage *config = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (config = page->window()->findChild<ConfigurePagesPage *>()) && config->isVisible(); }));
        QCOMPARE(config->orderedIds(), (QStringList{"p1", "p2", "p3"}));
        // The three rows cover the three wordings of the count: plural, singular, and "Empty" for
        // none.
        QCOMPARE(config->rowPart<QLabel>(0, "controlCount")->text(), QStringLiteral("2 controls"));
        QCOMPARE(config->rowPart<QLabel>(1, "controlCount")->text(), QStringLiteral("1 control"));
        QCOMPARE(config->rowPart<QLabel>(2, "controlCount")->text(), QStringLiteral("Empty"));

        // Drag Lobby's handle down past Stage's middle: one place down.
        QLabel *handle = config->rowPart<QLabel>(0, "dragHandle");
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        QFrame *target = config->row(1);
        // The handle receives the press and the release, so the drop point on the other row has to
        // be expressed in the handle's own coordinates. Three quarters of the row's height is
        // clearly past its middle, which is where the order changes.
        const QPoint over = handle->mapFromGlobal(target->mapToGlobal(QPoint(20, target->height() * 3 / 4)));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, over);
        QTRY_COMPARE(config->orderedIds(), (QStringList{"p2", "p1", "p3"}));
        // Alt+Up in Bar's name field moves it up one place.
        QLineEdit *barName = config->rowPart<QLineEdit>(2, "nameField");
        barName->setFocus();
        QTest::keyClick(barName, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(config->orderedIds(), (QStringList{"p2", "p3", "p1"}));

        // Rows are looked up again after each reorder: place 0 is now Stage, 1 is Bar and 2 is
        // Lobby. The trailing space typed here must be gone after Save.
        QLineEdit *stageName = config->rowPart<QLineEdit>(0, "nameField");
        stageName->selectAll();
        QTest::keyClicks(stageName, QStringLiteral("Main stage "));
        clickCentre(config->rowPart<QToolButton>(1, "visibilityButton"));
        // The tooltip names what the next click would do, so a page that has just been hidden
        // offers to be shown.
        QCOMPARE(config->rowPart<QToolButton>(1, "visibilityButton")->toolTip(), QStringLiteral("Show in bottom nav"));

        // A colour for Stage from the picker.
        clickCentre(config->rowPart<QPushButton>(0, "colorButton"));
        auto *picker = shownWindow<LayoutColorPickerDialog>(QString());
        QVERIFY(picker);
        // Stage has no colour of its own yet, so the picker must start from the scheme's primary
        // colour.
        QCOMPARE(picker->selectedColor(), colorScheme().primary);
        clickCentre(picker->presetSwatches().at(4));
        clickCentre(picker->okButton());
        QTRY_COMPARE(config->draft()->getPageById("p2")->navColor, std::optional<qint64>(0xFFF44336));

        // An icon for Bar; Cancel keeps it, Default takes it away again.
        const auto pickIcon = [&](const QString &button) {
            clickCentre(config->rowPart<QPushButton>(1, "iconButton"));
            auto *picker = shownWindow(QStringLiteral("pageIconPicker"));
            QVERIFY(picker);
            clickCentre(picker->findChild<QAbstractButton *>(button));
            QTRY_VERIFY(!QApplication::activeModalWidget());
        };
        const LayoutIcon star = layoutIconConstants().at(1);
        pickIcon(QStringLiteral("icon_") + star.name);
        QTRY_COMPARE(config->draft()->getPageById("p3")->navIcon, std::optional<qint64>(star.codePoint));
        pickIcon(QStringLiteral("cancelButton"));
        // Compared at once, since pickIcon returns only after the dialog has closed; a Cancel that
        // cleared the icon would show here.
        QCOMPARE(config->draft()->getPageById("p3")->navIcon, std::optional<qint64>(star.codePoint));
        pickIcon(QStringLiteral("defaultButton"));
        // Default must remove the value altogether, so that the page has no icon set, and not
        // store some standard icon in its place.
        QTRY_COMPARE(config->draft()->getPageById("p3")->navIcon, std::optional<qint64>());

        // Remove Lobby (asking first), then add a page from the chooser.
        clickCentre(config->rowPart<QToolButton>(2, "removeButton"));
        auto *confirm = shownWindow(QStringLiteral("pageDeleteDialog"));
        QVERIFY(confirm);
        clickCentre(confirm->findChild<QPushButton *>(QStringLiteral("deleteButton")));
        QTRY_COMPARE(config->orderedIds(), (QStringList{"p2", "p3"}));
        clickCentre(config->addButton());
        auto *chooser = shownWindow<PageTemplateChooser>(QString());
        QVERIFY(chooser);
        test::saveScreenshot(chooser, QStringLiteral("layout_page_add_chooser"));
        clickCentre(chooser->blankButton());
        QTRY_COMPARE(config->orderedIds().size(), 3);
        // The id is remembered so that the check after Save can tell the same page from one made
        // anew under another id.
        const QString added = config->orderedIds().last();
        // The new id can be in the list before its row exists, so the row is awaited before its
        // name field is read.
        QTRY_VERIFY(config->row(2));
        QCOMPARE(config->rowPart<QLineEdit>(2, "nameField")->text(), QStringLiteral("Page 3"));
        f.screenshot(QStringLiteral("layout_configure_pages"));
        QCOMPARE(toJsonText(page->document()->layout().toJson()), before);

        clickCentre(save ? config->saveButton() : config->cancelButton());
        // Either the page is gone or it is hidden. The search comes first, and config is touched
        // only if a page was found, because the pointer must not be used after the page was
        // deleted.
        QTRY_VERIFY(!page->window()->findChild<ConfigurePagesPage *>() || !config->isVisible());
        // After Cancel the text must equal the one from the start, and the document must not be
        // dirty, or the user would be asked about changes that were thrown away.
        if (!save) {
            QTRY_COMPARE(toJsonText(page->document()->layout().toJson()), before);
            QVERIFY(!page->document()->isDirty());
            QCOMPARE(page->tabLabels(), (QStringList{"Lobby", "Stage", "Bar", "Commands", "Macros", "Variables"}));
            return;
        }
        QTRY_COMPARE(pageNames(page), (QStringList{"Main stage", "Bar", "Page 3"}));
        const LayoutModel &live = page->document()->layout();
        QCOMPARE(live.pages.at(2)->id, added);
        QCOMPARE(live.getPageById("p2")->navColor, std::optional<qint64>(0xFFF44336));
        QVERIFY(!live.getPageById("p3")->navVisible);
        QVERIFY(page->document()->isDirty());
        // Bar is hidden from the navigation; the new page shows in it.
        QTRY_COMPARE(page->tabLabels(), (QStringList{"Main stage", "Page 3", "Commands", "Macros", "Variables"}));
    }

    // "Add page" offers the page templates and the layout kits; each fills
    // its new page of the copy only, and Save brings both pages, with the
    // kit's commands, into the layout.
    void configurePagesAddsFromTemplateAndKit()
    {
        DevicePageFixture f(QSize(1280, 800));
        auto *page = openEditingLayout(f, 64, threePages());
        QVERIFY(page);
        // The text shows whether anything reached the live layout early; the number of commands
        // shows later whether the kit brought its own along.
        const QString before = toJsonText(page->document()->layout().toJson());
        const qsizetype commandsBefore = page->document()->layout().commands.size();
        clickCentre(page->configurePagesButton());
        ConfigurePagesPage *config = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (config = page->window()->findChild<ConfigurePagesPage *>()) && config->isVisible(); }));

        clickCentre(config->addButton());
        auto *chooser = shownWindow<PageTemplateChooser>(QString());
        QVERIFY(chooser);
        QVERIFY(chooser->choiceButton(PageTemplateChoice::pageTemplate)->isEnabled());
        QVERIFY(chooser->choiceButton(PageTemplateChoice::kit)->isEnabled());
        test::saveScreenshot(chooser, QStringLiteral("layout_configure_pages_add_chooser"));
        clickCentre(chooser->choiceButton(PageTemplateChoice::pageTemplate));
        PageTemplateCatalogPage *templates = nullptr;
        // The assignment sits inside the condition, so the lookup is repeated on each try until
        // the catalogue is on top.
        QTRY_VERIFY((templates = test::topPage<PageTemplateCatalogPage>(f.navigator())));
        QTRY_VERIFY(templates->canApply());
        waitTask(templates->select(QStringLiteral("nvr_ipad_air")));
        // Applying was already possible for the earlier selection, so canApply() alone would pass
        // too soon. The selected id has to match as well, or another template might be used.
        QTRY_VERIFY(templates->canApply() && templates->selectedId() == QStringLiteral("nvr_ipad_air"));
        clickCentre(templates->useButton());
        // The pointers are compared to make sure the same configuration page returns, with its
        // copy and the changes made so far.
        QTRY_COMPARE(test::topPage<ConfigurePagesPage>(f.navigator()), config);
        QTRY_COMPARE(config->orderedIds().size(), 4);
        const QString fromTemplate = config->orderedIds().at(3);
        // The number of components isn't written into the test but read from the copy. The row's
        // text and the saved page are then both held against it.
        const qsizetype placed = config->draft()->getPageById(fromTemplate)->components.size();
        QVERIFY(placed > 0);
        QTRY_VERIFY(config->row(3));
        QCOMPARE(config->rowPart<QLabel>(3, "controlCount")->text(), QStringLiteral("%1 controls").arg(placed));

        clickCentre(config->addButton());
        chooser = shownWindow<PageTemplateChooser>(QString());
        QVERIFY(chooser);
        clickCentre(chooser->choiceButton(PageTemplateChoice::kit));
        LayoutKitCatalogPage *kits = nullptr;
        // The loading state is read only once the page was found, since the lookup gives null
        // until then.
        QTRY_VERIFY((kits = test::topPage<LayoutKitCatalogPage>(f.navigator())) && !kits->controller().loading());
        QVERIFY(kits->controller().seedMode());
        QAbstractButton *kit = kits->findChild<QAbstractButton *>(QStringLiteral("kit_demo_panel"));
        QVERIFY(kit);
        // The kit is opened with the keyboard, focus and then Return, so this path is covered
        // beside the mouse clicks used elsewhere.
        kit->setFocus();
        QTest::keyClick(kit, Qt::Key_Return);
        QTRY_COMPARE(test::topPage<ConfigurePagesPage>(f.navigator()), config);
        QTRY_COMPARE(config->orderedIds().size(), 5);
        const QString fromKit = config->orderedIds().at(4);
        QVERIFY(!config->draft()->getPageById(fromKit)->components.isEmpty());
        // The kit's commands belong to the layout and not to its page, so the copy must gain them
        // together with the components that use them.
        QVERIFY(config->draft()->commands.size() > commandsBefore);
        f.screenshot(QStringLiteral("layout_configure_pages_from_template_and_kit"));
        // Nothing reached the layout yet.
        QCOMPARE(toJsonText(page->document()->layout().toJson()), before);

        clickCentre(config->saveButton());
        // Once all five names are there, the other parts are compared without waiting: Save must
        // bring pages, components and commands in as one change.
        QTRY_COMPARE(pageNames(page).size(), 5);
        const LayoutModel &live = page->document()->layout();
        QCOMPARE(live.getPageById(fromTemplate)->components.size(), placed);
        QVERIFY(!live.getPageById(fromKit)->components.isEmpty());
        QVERIFY(live.commands.size() > commandsBefore);
        // Save here puts the copy into the open layout, which still has to be saved itself, so the
        // document must report unsaved changes.
        QVERIFY(page->document()->isDirty());
    }
};

QTEST_MAIN(TestLayoutPageManagement)
#include "tst_layout_page_management.moc"
