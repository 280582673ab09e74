#include "core/data/product_data.h"
#include "support/wait_task.h"
#include "platform/app_paths.h"
#include "support/log_capture.h"
#include "support/test_env.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kelzo;

namespace {
void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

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
    void init()
    {
        ProductData::allProducts.clear();
        ProductData::allCategory.clear();
    }

    // The shipped catalog: every model of the login table, each in a known category.
    void shippedCatalogLoads()
    {
        test::TestRoot root;
        QVERIFY(kelzo::test::waitTask(ProductData::getAllProduct()));
        QCOMPARE(ProductData::allProducts.size(), 44);
        QSet<QString> titles;
        for (const CategoryItem &c : ProductData::allCategory)
            titles.insert(c.title);
        QSet<QString> kvIds;
        QSet<qint64> ids;
        for (const ProductItem &p : ProductData::allProducts) {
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
        for (const ProductItem &p : ProductData::allProducts)
            order << p.kvId;
        QStringList sorted = order;
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        QCOMPARE(order, sorted);
    }

    void sortsByTextAndSharesOneLoad()
    {
        test::TestRoot root;
        AppPaths::setDataRoot(root.path() + QStringLiteral("/data"));
        writeFile(AppPaths::dataFile(QStringLiteral("source/json/productList.json")),
                  "[" + product(R"("1")", "719") + "," + product(R"("2")", "-2") + "," + product(R"("3")", "612") + ","
                      + product(R"("4")", "-19") + "]");
        writeFile(AppPaths::dataFile(QStringLiteral("source/json/category.json")),
                  R"([{"id":1,"title":"Remote","image":"x","description":"y"}])");
        auto first = ProductData::getAllProduct();
        auto second = ProductData::getAllProduct();
        QVERIFY(kelzo::test::waitTask(std::move(first)));
        QVERIFY(kelzo::test::waitTask(std::move(second)));
        QStringList order;
        for (const ProductItem &p : ProductData::allProducts)
            order << p.kvId;
        QCOMPARE(order, (QStringList{"-19", "-2", "612", "719"}));
        QCOMPARE(ProductData::allCategory.size(), 1);
    }

    void badFileKeepsPreviousLists_data()
    {
        QTest::addColumn<QByteArray>("products");
        QTest::addColumn<QByteArray>("categories");
        const QByteArray goodCats = R"([{"id":1,"title":"Remote","image":"x","description":"y"}])";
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
        QVERIFY(kelzo::test::waitTask(ProductData::getAllProduct()));
        const auto before = ProductData::allProducts;
        const auto beforeCats = ProductData::allCategory;
        AppPaths::setDataRoot(root.path() + QStringLiteral("/data"));
        writeFile(AppPaths::dataFile(QStringLiteral("source/json/productList.json")), products);
        writeFile(AppPaths::dataFile(QStringLiteral("source/json/category.json")), categories);
        test::LogCapture log;
        QVERIFY(!kelzo::test::waitTask(ProductData::getAllProduct()));
        QVERIFY(log.contains(QStringLiteral("Failed to load products: ")));
        QCOMPARE(ProductData::allProducts, before);
        QCOMPARE(ProductData::allCategory, beforeCats);
    }
};

QTEST_GUILESS_MAIN(TestProductData)
#include "tst_product_data.moc"
