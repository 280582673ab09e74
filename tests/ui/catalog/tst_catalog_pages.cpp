/*
 * Walks the add-a-device path as a user would: the home page's add action opens a CategoryPage, a
 * click on a card opens a ProductListPage, and a click on a row asks the navigator for an add
 * page. openCatalog() and openCategory() make the first two steps and return nullptr when the
 * expected page is not on top, so callers check the result before using it. Most tests judge the
 * outcome by the navigator's stack or by the rows in their order. Nothing carries over between
 * tests, since each builds its own HomeFixture or Sandbox.
 */
#include "core/data/asset_files.h"
#include "ui/app/app_pages.h"
#include "ui/catalog/catalog_pages.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/custom_card.h"
#include "ui/widgets/image_card.h"
#include "support/ui/text_fit.h"

#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>

using namespace kelzo;

namespace {

// Keeps the order of rows(), so comparing the result with a list checks the sorting as well as the
// members.
QStringList shownKinds(ProductListPage *page)
{
    QStringList kinds;
    for (ProductRow *row : page->rows())
        kinds << row->product().kvId;
    return kinds;
}

// The cards shown (a redraw leaves the earlier ones hidden until they go).
QList<CustomCard *> cards(QWidget *page)
{
    QList<CustomCard *> shown;
    for (CustomCard *card : page->findChildren<CustomCard *>())
        if (card->isVisible())
            shown << card;
    return shown;
}

// Searches through cards(), so a hidden card with the same title is never returned. The title must
// match exactly, case included; nullptr when none does.
CustomCard *cardFor(QWidget *page, const QString &title)
{
    for (CustomCard *card : cards(page))
        if (card->category().title == title)
            return card;
    return nullptr;
}

} // namespace

// QTest runs the private slots as tests, and a slot named X_data fills the table for X. The two
// helpers stay outside that section so that they are not run as tests.
class TestCatalogPages : public QObject
{
    Q_OBJECT

    CategoryPage *openCatalog(test::HomeFixture &home)
    {
        MyHomePage *page = home.showHome();
        if (!page)
            return nullptr;
        page->controller()->onPressAdd();
        // The page must be on top as soon as onPressAdd() returns; only its cards are waited for,
        // up to three seconds.
        auto *catalog = qobject_cast<CategoryPage *>(home.navigator()->top());
        if (!catalog || !QTest::qWaitFor([catalog] { return !cards(catalog).isEmpty(); }, 3000))
            return nullptr;
        return catalog;
    }

    ProductListPage *openCategory(test::HomeFixture &home, CategoryPage *catalog, const QString &title)
    {
        CustomCard *card = cardFor(catalog, title);
        if (!card)
            return nullptr;
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
        // If the click opened nothing, the catalog is still on top and the cast gives nullptr.
        return qobject_cast<ProductListPage *>(home.navigator()->top());
    }

private Q_SLOTS:
    // The kinds are listed in ascending number order, which is not text order: -21 comes before
    // -10, while as text "-10" would come first. Each picked kind must be in its list, because the
    // test finds the row by that position.
    void addsAModelFromItsCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("hasPass");
        QTest::newRow("remotes, without the partner decoder")
            << "Remote" << QStringList{"-21", "-19", "-17", "-16", "-14", "-13", "-12", "-11", "-10"} << "-19"
            << "/AddEditPageRemote" << true;
        // Shares its category, list and route with the next row and differs in hasPass, so the
        // pair shows that the flag follows the model and not the category.
        QTest::newRow("switch matrices") << "Switch Matrix"
                                         << QStringList{"612", "613", "652", "653", "719", "735", "736", "758", "759"}
                                         << "735" << "/AddEditPage" << false;
        QTest::newRow("kv-719 asks for credentials") << "Switch Matrix"
                                                    << QStringList{"612", "613", "652", "653", "719", "735", "736", "758", "759"}
                                                    << "719" << "/AddEditPage" << true;
    }
    void addsAModelFromItsCategory()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, kinds);
        QFETCH(QString, picked);
        QFETCH(QString, route);
        QFETCH(bool, hasPass);
        test::HomeFixture home;
        CategoryPage *catalog = openCatalog(home);
        QVERIFY(catalog);
        // openCatalog() returns at the first visible card, so this count relies on all the cards
        // appearing together.
        QCOMPARE(cards(catalog).size(), home.context().catalog().allCategory.size());
        test::saveScreenshot(home.window(), QStringLiteral("catalog_categories"));

        ProductListPage *models = openCategory(home, catalog, category);
        QVERIFY(models);
        QCOMPARE(shownKinds(models), kinds);
        QTRY_VERIFY(models->rows().first()->isVisible());
        for (ProductRow *row : models->rows()) {
            // "719" has no leading minus and must show a kvLabel; "-19" must show neither a
            // kvLabel nor a manual button.
            const bool maker = !row->product().kvId.startsWith(QLatin1Char('-'));
            // A manual button only where the model's manual ships.
            QCOMPARE(row->findChild<QToolButton *>(QStringLiteral("manualButton")) != nullptr,
                     maker && manualShips(home.context().paths(), row->product().kvId));
            QCOMPARE(row->findChild<QLabel *>(QStringLiteral("kvLabel")) != nullptr, maker);
        }
        test::saveScreenshot(home.window(), QStringLiteral("catalog_models_") + category.toLower().replace(u' ', u'_'));

        QVariantMap args;
        // Puts a plain label in place of the real add page and keeps the arguments the route was
        // given.
        home.navigator()->overrideBuilder(route, [&args](AppContext &, const QVariantMap &a) -> QWidget * {
            args = a;
            return new QLabel(QStringLiteral("add page"));
        });
        // The rows were just found equal to kinds, so a position in one is valid in the other:
        // "735" is at index 5.
        ProductRow *row = models->rows().at(kinds.indexOf(picked));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 20));
        // The builder writes to the local args by reference, so it is replaced before args goes
        // out of scope. The route must therefore be built during the click itself.
        home.navigator()->overrideBuilder(route, {});
        QCOMPARE(home.navigator()->topRouteName(), route);
        const DeviceItem item = args.value(QStringLiteral("item")).value<DeviceItem>();
        const ProductItem product = args.value(QStringLiteral("product")).value<ProductItem>();
        QCOMPARE(item.id.get(), -1);
        QCOMPARE(item.kvId.get(), picked);
        // This compares two of the passed arguments with each other; the check of product.kvId
        // below ties both to the row that was clicked.
        QCOMPARE(item.modelid.get(), product.id);
        QCOMPARE(product.kvId, picked);
        QCOMPARE(args.value(QStringLiteral("mode")).toString(), QStringLiteral("add"));
        QCOMPARE(args.value(QStringLiteral("hasPass")).toBool(), hasPass);
    }

    void everyVisitStartsInAscendingOrder()
    {
        test::HomeFixture home;
        CategoryPage *catalog = openCatalog(home);
        QVERIFY(catalog);
        ProductListPage *models = openCategory(home, catalog, QStringLiteral("Audio"));
        QVERIFY(models);
        QCOMPARE(shownKinds(models), (QStringList{"-15", "737", "746"}));
        models->sortButton()->choose(kSortDescending);
        QTRY_COMPARE(shownKinds(models), (QStringList{"746", "737", "-15"}));
        // Back to the same CategoryPage, whose cards must be visible again for openCategory() to
        // find one.
        home.navigator()->pop();
        // Another category shows in ascending order whatever was chosen before.
        models = openCategory(home, catalog, QStringLiteral("Layout"));
        QVERIFY(models);
        // A descending order kept from the Audio list would give -2, -3 here.
        QCOMPARE(shownKinds(models), (QStringList{"-3", "-2"}));
        // One pop leaves the model list and one the catalog, which brings the depth from 3 to 1,
        // the home page alone. The old catalog pointer is not used after this.
        home.navigator()->pop();
        home.navigator()->pop();
        QCOMPARE(home.navigator()->depth(), 1);
        catalog = openCatalog(home);
        QVERIFY(catalog);
        QCOMPARE(catalog->controller()->sortVert, kSortAscending);
        QCOMPARE(catalog->controller()->sortType, kSortByKelzoId);
    }

    // Every card whole, its title and words unclipped, however wide the
    // window: three columns where three fit, fewer where they do not.
    void categoryGridUsesTheWidthItHas_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::newRow("800 x 600") << QSize(800, 600) << 2;
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 3;
    }
    void categoryGridUsesTheWidthItHas()
    {
        QFETCH(QSize, size);
        QFETCH(int, columns);
        test::HomeFixture home;
        CategoryPage *catalog = openCatalog(home);
        QVERIFY(catalog);
        home.window()->resize(size);
        // Counts columns as distinct left edges: cards at x 10, 300 and 10 make two. The x is
        // relative to the parent, so the cards must share one.
        const auto columnsShown = [catalog] {
            QSet<int> lefts;
            for (CustomCard *card : cards(catalog))
                lefts.insert(card->x());
            return int(lefts.size());
        };
        // Retried because the layout may settle only after the resize has been processed.
        QTRY_COMPARE(columnsShown(), columns);
        test::saveScreenshot(home.window(), QStringLiteral("catalog_categories_%1").arg(size.width()));
        auto *scroll = catalog->findChild<QScrollArea *>();
        QVERIFY(scroll);
        for (CustomCard *card : cards(catalog)) {
            scroll->ensureWidgetVisible(card, 0, 0);
            // The card's rectangle in viewport coordinates. A card larger than the viewport fails
            // here too, since no scrolling can bring all of it inside.
            const QRect shown(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown), qPrintable(card->category().title));
            KELZO_VERIFY_TEXT_FITS(card);
        }
    }

    void aSharedKindCannotBeAdded()
    {
        test::HomeFixture home;
        CategoryPage *catalog = openCatalog(home);
        QVERIFY(catalog);
        ProductListController *controller = catalog->controller();
        // A copy, not a reference, as the append may move the list's elements. Afterwards two
        // catalog entries have the same kvId, and selecting it must leave the navigator's depth as
        // it was.
        ProductItem twin = controller->catalogProducts.first();
        controller->catalogProducts.append(twin);
        const int depth = home.navigator()->depth();
        controller->selectProduct(twin);
        QCOMPARE(home.navigator()->depth(), depth);
    }

    // An empty landscape text stands for no label or a label without text. The rows expect the KV-
    // form for 719 but not for a negative number, zero or a word, while portrait shows the kvId as
    // it is.
    void imageCardModelText_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("landscape");
        QTest::addColumn<QString>("portrait");
        QTest::newRow("maker model") << "719" << "   KV-719" << "719";
        QTest::newRow("layout") << "-2" << "" << "-2";
        QTest::newRow("not a number") << "abc" << "" << "abc";
        QTest::newRow("zero") << "0" << "" << "0";
    }
    void imageCardModelText()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, landscape);
        QFETCH(QString, portrait);
        // Declared before the cards, so it is destroyed after them.
        test::Sandbox sandbox;
        DeviceItem record;
        record.kvId = kvId;
        ProductItem product;
        product.displayName = QStringLiteral("HDMI over IP matrix");
        ImageCard wide(sandbox.context().paths(), record, product, true);
        // The landscape card may have no label at all, so the pointer is tested first; the
        // portrait card must have one in every row of the table.
        QCOMPARE(wide.modelLabel() ? wide.modelLabel()->text() : QString(), landscape);
        ImageCard tall(sandbox.context().paths(), record, product, false);
        QCOMPARE(tall.modelLabel()->text(), portrait);
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TestCatalogPages)
#include "tst_catalog_pages.moc"
