/*
 * Checks how ProductData loads its two JSON files, the product list and the categories, from the
 * data folder of the AppPaths it is given. One test reads the shipped files; the others write
 * small or broken files into a temporary root first. They cover the sort order, overlapping loads,
 * separate instances, and a failed load, which must leave the lists of the last good one in place.
 * getAllProduct() has to finish before allProducts and allCategory are read.
 */
#include "core/app/app_context.h"
#include "core/data/product_data.h"
#include "support/wait_task.h"
#include "platform/app_paths.h"
#include "support/log_capture.h"
#include "support/sandbox.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;

namespace {
// Makes missing parent folders and replaces an existing file. The text is flushed when the QFile
// goes out of scope. A failed open marks the test as failed but returns only from this helper.
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The id is pasted in as raw JSON, so the caller picks its type: R"("1")" gives a string, while
// "5" gives a number, which the loader must refuse.
QByteArray product(const char *id, const char *kvid)
{
    return QByteArrayLiteral(R"({"id":)") + id + R"(,"modelName":"M","kvid":")" + kvid
        + R"(","kvidalt":"","displayName":"D","category":"Remote","haspass":false,"totalportnum":0,"totalmodenum":0,)"
          R"("mainActivity":"a","addActivity":"b","editActivity":"c","image":"i","data":""})";
}
} // namespace

class TestProductData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The shipped catalog: every model of the login table, each in a known category.
    void shippedCatalogLoads()
    {
        test::Sandbox sandbox;
        ProductData &catalog = sandbox.context().catalog();
        QVERIFY(kelzo::test::waitTask(catalog.getAllProduct()));
        QCOMPARE(catalog.allProducts.size(), 44);
        QSet<QString> titles;
        for (const CategoryItem &c : catalog.allCategory)
            titles.insert(c.title);
        // Sets drop duplicates, so sizes of 44 below mean that no kvId and no id occurs twice.
        QSet<QString> kvIds;
        QSet<qint64> ids;
        for (const ProductItem &p : catalog.allProducts) {
            QVERIFY2(titles.contains(p.category), qPrintable(p.kvId));
            kvIds.insert(p.kvId);
            ids.insert(p.id);
            QVERIFY(!p.mainActivity.isEmpty() && !p.addActivity.isEmpty());
        }
        QCOMPARE(kvIds.size(), 44);
        QCOMPARE(ids.size(), 44);
        for (const char *kv : {"612", "719", "759", "-2", "-13", "-19", "-20", "-21"})
            QVERIFY2(kvIds.contains(QLatin1String(kv)), kv);
        QStringList order;
        for (const ProductItem &p : catalog.allProducts)
            order << p.kvId;
        QStringList sorted = order;
        // Order is by UTF-8 bytes, not by number or locale: "-13" comes before "-2", because '1'
        // sorts before '2'.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        QCOMPARE(order, sorted);
    }

    void sortsByTextAndSharesOneLoad()
    {
        test::TestRoot root;
        const AppPaths paths(root.path(), root.path() + QStringLiteral("/data"));
        ProductData catalog(paths);
        writeFile(paths.dataFile(QStringLiteral("source/json/productList.json")),
                  "[" + product(R"("1")", "719") + "," + product(R"("2")", "-2") + "," + product(R"("3")", "612") + ","
                      + product(R"("4")", "-19") + "]");
        writeFile(paths.dataFile(QStringLiteral("source/json/category.json")),
                  R"([{"id":1,"title":"Remote","image":"x","description":"y"}])");
        auto first = catalog.getAllProduct();
        // Started before the first call is awaited. Both must report success, and the list must
        // hold the four products once, not twice.
        auto second = catalog.getAllProduct();
        QVERIFY(kelzo::test::waitTask(std::move(first)));
        QVERIFY(kelzo::test::waitTask(std::move(second)));
        QStringList order;
        for (const ProductItem &p : catalog.allProducts)
            order << p.kvId;
        // The minus sign sorts before the digits, so the negative ids come first, and "-19"
        // precedes "-2" by its second character.
        QCOMPARE(order, (QStringList{"-19", "-2", "612", "719"}));
        QCOMPARE(catalog.allCategory.size(), 1);
    }

    // Each instance reads the catalog of its own data folder.
    void instancesKeepTheirOwnCatalog()
    {
        test::Sandbox shipped;
        test::TestRoot root;
        const QString data = root.path() + QStringLiteral("/data");
        AppContext own(AppContextOptions{root.path(), data});
        writeFile(own.paths().dataFile(QStringLiteral("source/json/productList.json")), "[" + product(R"("1")", "719") + "]");
        writeFile(own.paths().dataFile(QStringLiteral("source/json/category.json")),
                  R"([{"id":1,"title":"Remote","image":"x","description":"y"}])");
        QVERIFY(kelzo::test::waitTask(own.catalog().getAllProduct()));
        // Loaded after the small catalog on purpose: if the two instances shared their lists, this
        // load would overwrite the single product checked next.
        QVERIFY(kelzo::test::waitTask(shipped.context().catalog().getAllProduct()));
        QCOMPARE(own.catalog().allProducts.size(), 1);
        QCOMPARE(shipped.context().catalog().allProducts.size(), 44);
        QVERIFY(own.catalog().byKvId(QStringLiteral("719")));
        QVERIFY(!own.catalog().byKvId(QStringLiteral("612")));
    }

    void badFileKeepsPreviousLists_data()
    {
        QTest::addColumn<QByteArray>("products");
        QTest::addColumn<QByteArray>("categories");
        const QByteArray goodCats = R"([{"id":1,"title":"Remote","image":"x","description":"y"}])";
        // The first four rows break the product list and keep the categories good; the last does
        // the reverse. Either fault must fail the whole load.
        QTest::newRow("numeric id") << "[" + product("5", "700") + "]" << goodCats;
        QTest::newRow("not a list") << QByteArray(R"({"a":1})") << goodCats;
        QTest::newRow("invalid json") << QByteArray("[{") << goodCats;
        QTest::newRow("no kvid") << QByteArray(R"([{"id":"1"}, {"id":"2"}])") << goodCats;
        QTest::newRow("category lacks description") << "[" + product(R"("5")", "700") + "]"
                                                    << QByteArray(R"([{"id":1,"title":"Remote","image":"x"}])");
    }
    void badFileKeepsPreviousLists()
    {
        QFETCH(QByteArray, products);
        QFETCH(QByteArray, categories);
        test::TestRoot root;
        // The shipped files first, then bad ones in their place.
        const AppPaths shipped(root.path(), test::TestRoot::sourceDir() + QStringLiteral("/data"));
        // The catalog reads from this temporary copy, so the shipped files are never overwritten.
        const AppPaths paths(root.path(), root.path() + QStringLiteral("/data"));
        for (const QString &name : {QStringLiteral("source/json/productList.json"), QStringLiteral("source/json/category.json")}) {
            QFile file(shipped.dataFile(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            writeFile(paths.dataFile(name), file.readAll());
        }
        ProductData catalog(paths);
        QVERIFY(kelzo::test::waitTask(catalog.getAllProduct()));
        // Copies, not references, so they still show the old lists after the second load.
        const auto before = catalog.allProducts;
        const auto beforeCats = catalog.allCategory;
        QCOMPARE(before.size(), 44);
        writeFile(paths.dataFile(QStringLiteral("source/json/productList.json")), products);
        writeFile(paths.dataFile(QStringLiteral("source/json/category.json")), categories);
        test::LogCapture log;
        // The same instance must read the files again here: answering from its earlier success
        // would return true.
        QVERIFY(!kelzo::test::waitTask(catalog.getAllProduct()));
        QVERIFY(log.contains(QStringLiteral("Failed to load products: ")));
        // Neither list may change, even when only the other file was bad; products and categories
        // are replaced together or not at all.
        QCOMPARE(catalog.allProducts, before);
        QCOMPARE(catalog.allCategory, beforeCats);
    }
};

QTEST_GUILESS_MAIN(TestProductData)
#include "tst_product_data.moc"
