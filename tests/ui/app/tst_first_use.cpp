// What a new user meets first, driven by keyboard and mouse over a real store:
// adding from the catalog, editing, going back, the focus ring and the marks
// of models without a control page.
#include "support/ui/home_rows.h"
#include "ui/add_edit/add_edit_fixture.h"
#include "support/test_env.h"
#include "ui/app/app_pages.h"
#include "ui/base/focus_ring.h"
#include "ui/catalog/catalog_pages.h"
#include "ui/demo/demo_home_page.h"
#include "ui/devices/add_edit/add_edit_page.h"
#include "ui/widgets/custom_card.h"
#include "ui/widgets/product_list_tile.h"

#include <QLabel>
#include <QToolButton>

using namespace kelzo;

namespace {

CustomCard *categoryCard(QWidget *page, const QString &title)
{
    CustomCard *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (CustomCard *card : page->findChildren<CustomCard *>())
            if (card->isVisible() && card->category().title == title)
                found = card;
        return found != nullptr;
    }, 3000);
    return shown ? found : nullptr;
}

ProductRow *productRow(ProductListPage *page, const QString &kvId)
{
    for (ProductRow *row : page->rows())
        if (row->product().kvId == kvId)
            return row;
    return nullptr;
}

bool activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace

class TestFirstUse : public QObject
{
    Q_OBJECT

    // Home, catalog, the category's models, then the add page of `kvId`, each
    // opened from the keyboard.
    AddEditPage *openAddPageByKeyboard(test::AddEditFixture &f, const QString &category, const QString &kvId)
    {
        MyHomePage *home = qobject_cast<MyHomePage *>(f.navigator()->top());
        if (!home)
            return nullptr;
        // The big button of the empty list, else the app bar's.
        QAbstractButton *add = home->findChild<QPushButton *>(QStringLiteral("addDeviceButton"));
        if (!add || !add->isVisible())
            add = home->findChild<QToolButton *>(QStringLiteral("addDeviceAction"));
        if (!add || !add->isVisible())
            return nullptr;
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
        auto *catalog = f.topAs<CategoryPage>();
        if (!catalog)
            return nullptr;
        CustomCard *card = categoryCard(catalog, category);
        if (!card)
            return nullptr;
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        auto *models = f.topAs<ProductListPage>();
        ProductRow *row = models ? productRow(models, kvId) : nullptr;
        if (!row)
            return nullptr;
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Return);
        return f.topAs<AddEditPage>();
    }

private Q_SLOTS:
    void cleanup() { closeAllSnackbars(); }

    // A device added from the catalog (saved by Enter in a field, by Enter on
    // the focused Save button, or by a click on Save) lands on the home list;
    // editing it and going back stores nothing; several pages closed in a row
    // leave the home list working.
    void addEditAndGoBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("kvId");
        // Enter in the password field saves; the other fields move on.
        QTest::newRow("Enter in the password field") << "enterInField" << "613";
        QTest::newRow("Enter on the focused Save button") << "enterOnSave" << "735";
        QTest::newRow("click on Save") << "clickSave" << "735";
    }
    void addEditAndGoBack()
    {
        QFETCH(QString, how);
        QFETCH(QString, kvId);
        test::AddEditFixture f;
        QVERIFY(f.showHome());
        QVERIFY(activate(f.window()));

        AddEditPage *page = openAddPageByKeyboard(f, QStringLiteral("Switch Matrix"), kvId);
        QVERIFY(page);
        QCOMPARE(f.navigator()->depth(), 4);
        test::type(page->nameField(), QStringLiteral("Rack A"));
        test::type(page->ipField(), QStringLiteral("127.0.0.1"));
        if (page->passwordField()) {
            test::type(page->userField(), QStringLiteral("admin"));
            test::type(page->passwordField(), QStringLiteral("secret"));
        }
        if (how == QLatin1String("enterInField")) {
            QTest::keyClick(page->passwordField()->edit(), Qt::Key_Return);
        } else if (how == QLatin1String("enterOnSave")) {
            page->saveButton()->setFocus(Qt::TabFocusReason);
            QCOMPARE(FocusRingTracker::install()->target(), page->saveButton());
            QTest::keyClick(page->saveButton(), Qt::Key_Return);
        } else {
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        }
        QTRY_VERIFY(f.atHome());
        const std::optional<DeviceItem> stored = f.storedByName(QStringLiteral("Rack A"));
        QVERIFY(stored);
        QCOMPARE(stored->ipaddr.get(), QStringLiteral("127.0.0.1"));

        // Edit it and leave with Escape: nothing is stored.
        auto *home = qobject_cast<MyHomePage *>(f.navigator()->top());
        QVERIFY(home);
        // The list view exists only once the home page has reloaded its records,
        // which on a loaded machine can take longer than the default wait.
        QTRY_COMPARE_WITH_TIMEOUT(test::homeRowCount(home), 1, 20000);
        HomeDeviceView *rows = test::homeRows(home);
        rows->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rows, Qt::Key_F2);
        auto *editPage = f.topAs<AddEditPage>();
        QVERIFY(editPage);
        QCOMPARE(editPage->mode(), EditMode::edit);
        test::type(editPage->nameField(), QStringLiteral("Not kept"));
        QTest::keyClick(editPage->nameField()->edit(), Qt::Key_Escape);
        QTRY_VERIFY(f.atHome());
        QCOMPARE(f.storedByName(QStringLiteral("Rack A"))->id.get(), stored->id.get());
        QVERIFY(!f.storedByName(QStringLiteral("Not kept")));

        // Several pages closed in a row, by keys and at once.
        QVERIFY(openAddPageByKeyboard(f, QStringLiteral("Switch Matrix"), QStringLiteral("719")));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(f.window(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(f.atHome());
        QVERIFY(openAddPageByKeyboard(f, QStringLiteral("Switch Matrix"), QStringLiteral("719")));
        f.navigator()->popUntilRoot();
        QTRY_VERIFY(f.atHome());
        home = qobject_cast<MyHomePage *>(f.navigator()->top());
        QVERIFY(home);
        QTRY_COMPARE_WITH_TIMEOUT(test::homeRowCount(home), 1, 20000);
        test::saveScreenshot(f.window(), QStringLiteral("first_use_home_after_add"));
    }

    // Keys on the home page: the focused button shows a ring and Enter or
    // Space presses it; Escape and Alt+Left come back; the root stays.
    void homeKeys_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("backKey");
        QTest::addColumn<QString>("route");
        QTest::newRow("Enter on Add Device, Escape") << "addDeviceButton" << int(Qt::Key_Return) << int(Qt::Key_Escape)
                                                     << "/CategoryPage";
        QTest::newRow("Space on Run Demo, Alt+Left") << "runDemoButton" << int(Qt::Key_Space) << int(Qt::Key_Left)
                                                     << "DemoHomePage";
    }
    void homeKeys()
    {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(int, backKey);
        QFETCH(QString, route);
        test::AddEditFixture f;
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        QVERIFY(activate(f.window()));
        auto *target = home->findChild<QPushButton *>(button);
        QVERIFY(target);
        QTest::keyClick(f.window(), Qt::Key_Escape);
        QCOMPARE(f.navigator()->depth(), 1);

        target->setFocus(Qt::TabFocusReason);
        FocusRingTracker *tracker = FocusRingTracker::install();
        QCOMPARE(tracker->target(), target);
        QVERIFY(tracker->ring()->isVisible());
        QVERIFY(tracker->ring()->geometry().contains(target->geometry()));
        if (key == Qt::Key_Return)
            test::saveScreenshot(f.window(), QStringLiteral("home_focus_ring"));
        QTest::keyClick(target, Qt::Key(key));
        QTRY_COMPARE(f.navigator()->topRouteName(), route);
        QTest::keyClick(f.window(), Qt::Key(backKey), backKey == Qt::Key_Left ? Qt::AltModifier : Qt::NoModifier);
        QTRY_VERIFY(f.atHome());
    }

    // Before a model is added, the catalog and the demo list say which ones
    // have no control page in this version.
    void modelsWithoutAPageAreMarked()
    {
        // A demo of a model in the catalog that no family offers.
        const Json product = {{"id", "9001"},           {"modelName", "KV-9001"},   {"kvid", "9001"},
                              {"kvidalt", ""},          {"displayName", "Unbuilt matrix"}, {"category", "HDMI Matrix"},
                              {"haspass", true},        {"totalportnum", 16},       {"totalmodenum", 8},
                              {"mainActivity", "MainPageKV9001"}, {"addActivity", "AddEditPage"},
                              {"editActivity", "AddEditPage"}, {"image", ""},      {"data", ""}};
        const Json demoRecord = {{"id", 9001},          {"tag", "Demo KV-9001"},    {"ipaddr", "999.999.999.999"},
                                 {"username", "admin"}, {"password", ""},           {"modelid", 9001},
                                 {"kvId", "9001"},      {"kvIdAlt", ""},            {"displayName", "Unbuilt matrix"},
                                 {"modenamelist", ""},  {"portnamelist", ""},       {"savemodelist", ""},
                                 {"data", ""},          {"layoutData", ""},         {"listorder", 90}};
        test::AddEditFixture f(QList<Json>{product}, QList<Json>{demoRecord});
        MyHomePage *home = f.showHome();
        QVERIFY(home);
        home->controller()->onPressAdd();
        auto *catalog = f.topAs<CategoryPage>();
        QVERIFY(catalog);
        QTest::mouseClick(categoryCard(catalog, QStringLiteral("Switch Matrix")), Qt::LeftButton, {}, QPoint(20, 20));
        auto *models = f.topAs<ProductListPage>();
        QVERIFY(models);
        for (ProductRow *row : models->rows()) {
            auto *mark = row->findChild<QLabel *>(QStringLiteral("noControlPage"));
            QCOMPARE(bool(mark), !AppPages::hasControlPage(row->product()));
            if (mark)
                QCOMPARE(mark->text(), QStringLiteral("No control page in this version"));
        }
        QVERIFY(!productRow(models, QStringLiteral("719"))->findChild<QLabel *>(QStringLiteral("noControlPage")));
        // A model whose route has no screen in this build is one without a control page.
        ProductItem unbuilt;
        unbuilt.kvId = QStringLiteral("9001");
        unbuilt.mainActivity = QStringLiteral("MainPageKV9001");
        QVERIFY(!AppPages::hasControlPage(unbuilt));
        test::saveScreenshot(f.window(), QStringLiteral("catalog_marks_models_without_a_page"));

        // No manual ships with this build: no row offers one.
        for (ProductRow *row : models->rows())
            QVERIFY2(!row->findChild<QToolButton *>(QStringLiteral("manualButton")), qPrintable(row->objectName()));

        f.navigator()->popUntilRoot();
        home->controller()->onPressDemo();
        auto *demo = f.topAs<DemoHomePage>();
        QVERIFY(demo);
        int marked = 0;
        int unmarked = 0;
        QTRY_VERIFY(!demo->findChildren<ProductListTile *>().isEmpty());
        for (ProductListTile *tile : demo->findChildren<ProductListTile *>()) {
            const std::optional<ProductItem> product = tile->lookupProduct();
            if (!product)
                continue;
            // Its button would open the model's manual, and none ships.
            QVERIFY(!tile->findChild<QToolButton *>(QStringLiteral("trailingButton")));
            const bool hasMark = tile->findChild<QLabel *>(QStringLiteral("noControlPage"));
            QCOMPARE(hasMark, !AppPages::hasControlPage(*product));
            (hasMark ? marked : unmarked)++;
        }
        QVERIFY(marked > 0);
        test::saveScreenshot(f.window(), QStringLiteral("demo_marks_models_without_a_page"));
    }
};

QTEST_MAIN(TestFirstUse)
#include "tst_first_use.moc"
