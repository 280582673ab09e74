#include "core/catalog/catalog_order.h"
#include "core/data/device_store_hooks.h"
#include "core/home/home_list.h"
#include "core/remotes/hub/remote_membership.h"

#include <QtTest>

using namespace kelzo;

namespace {

DeviceItem rec(qint64 id, const QString &kvId, const QString &data = QString(), const QString &ip = QStringLiteral("10.0.0.5"))
{
    return DeviceItem::fromMap(Json{{"id", id},           {"tag", QStringLiteral("d%1").arg(id)},
                                    {"ipaddr", ip},       {"modelid", 1},
                                    {"kvId", kvId},       {"kvIdAlt", ""},
                                    {"displayName", "x"}, {"modenamelist", ""},
                                    {"portnamelist", ""}, {"savemodelist", ""},
                                    {"data", data},       {"layoutData", ""},
                                    {"listorder", id}});
}

ProductItem product(const QString &kvId, const QString &category = QStringLiteral("C"))
{
    ProductItem p;
    p.id = 7;
    p.kvId = kvId;
    p.kvIdAlt = kvId + QStringLiteral("a");
    p.displayName = QStringLiteral("Display ") + kvId;
    p.category = category;
    return p;
}

QList<qint64> ids(const QList<DeviceItem> &list)
{
    QList<qint64> out;
    for (const DeviceItem &d : list)
        out << d.id.get();
    return out;
}

QStringList kinds(const QList<ProductItem> &list)
{
    QStringList out;
    for (const ProductItem &p : list)
        out << p.kvId;
    return out;
}

} // namespace

class TestHomeList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void visibleRows_data()
    {
        QTest::addColumn<QList<DeviceItem>>("records");
        QTest::addColumn<QList<qint64>>("shown");
        const QString members = QStringLiteral("{\"memberIds\":[2,3]}");
        QTest::newRow("hub members hidden, hub shown")
            << QList<DeviceItem>{rec(1, "-13", members), rec(2, "-11"), rec(3, "-18"), rec(4, "-10")} << QList<qint64>{1, 4};
        QTest::newRow("a listed id of another kind hides nothing")
            << QList<DeviceItem>{rec(1, "-13", members), rec(2, "719"), rec(3, "-2")} << QList<qint64>{1, 2, 3};
        QTest::newRow("without the hub the member has its row")
            << QList<DeviceItem>{rec(2, "-11"), rec(3, "-18")} << QList<qint64>{2, 3};
        QTest::newRow("unreadable hub data hides nothing")
            << QList<DeviceItem>{rec(1, "-13", "{oops"), rec(2, "-11")} << QList<qint64>{1, 2};
    }
    void visibleRows()
    {
        QFETCH(QList<DeviceItem>, records);
        QFETCH(QList<qint64>, shown);
        // The hub's rule, as the running hub installs it.
        struct HubHooks : DeviceStoreHooks {
            QSet<qint64> claimedRemoteIds(const QList<DeviceItem> &devices) override
            {
                return RemoteMembership::claimedRemoteIds(devices);
            }
        } hooks;
        QCOMPARE(ids(homeVisibleDevices(records, hooks)), shown);
    }

    void duplicateIdsGiveOneRowTheFirst()
    {
        DeviceItem first = rec(5, "719");
        DeviceItem second = rec(5, "612");
        const QList<DeviceItem> rows = dedupeDevicesById({first, rec(1, "719"), second});
        QCOMPARE(ids(rows), (QList<qint64>{5, 1}));
        QCOMPARE(rows.first().kvId.get(), QStringLiteral("719"));
    }

    void onlineMarkKinds_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("probed");
        QTest::newRow("maker model") << "719" << "10.0.0.5" << true;
        QTest::newRow("maker model without address") << "719" << "" << false;
        QTest::newRow("roku") << "-10" << "10.0.0.5" << true;
        QTest::newRow("kv-751 decoder") << "-18" << "10.0.0.5" << true;
        QTest::newRow("vizio") << "-21" << "10.0.0.5" << true;
        QTest::newRow("layout") << "-2" << "10.0.0.5" << false;
        QTest::newRow("web link") << "-3" << "10.0.0.5" << false;
        QTest::newRow("hub") << "-13" << "10.0.0.5" << false;
        QTest::newRow("dante") << "-15" << "10.0.0.5" << false;
        QTest::newRow("partner decoder") << "-19" << "10.0.0.5" << false;
        QTest::newRow("kind that is not a number") << "x1" << "10.0.0.5" << true;
    }
    void onlineMarkKinds()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, ip);
        QFETCH(bool, probed);
        QCOMPARE(mayShowOnlineMark(rec(1, kvId, QString(), ip)), probed);
    }

    void signatureFollowsOnlyWhatTheRowsShow()
    {
        const QList<DeviceItem> base{rec(1, "719"), rec(2, "612")};
        QList<DeviceItem> moved = base;
        moved[0].ipaddr = QStringLiteral("10.9.9.9");
        moved[0].password = QStringLiteral("new");
        QCOMPARE(homeListSignature(moved), homeListSignature(base));
        QList<DeviceItem> renamed = base;
        renamed[1].tag = QStringLiteral("Renamed");
        QVERIFY(homeListSignature(renamed) != homeListSignature(base));
        QList<DeviceItem> reordered = base;
        reordered[1].listorder = 9;
        QVERIFY(homeListSignature(reordered) != homeListSignature(base));
        QVERIFY(homeListSignature(base.mid(0, 1)) != homeListSignature(base));
    }

    void catalogOrders_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text order") << QStringList{"3", "-2", "25", "-10"} << "text" << QStringList{"-10", "-2", "25", "3"};
        QTest::newRow("number order, not a number as 0")
            << QStringList{"30", "-19", "7", "abc"} << "number" << QStringList{"-19", "abc", "7", "30"};
        QTest::newRow("category leaves out the partner decoder")
            << QStringList{"-19", "-20", "-10"} << "category" << QStringList{"-19", "-10"};
    }
    void catalogOrders()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, order);
        QFETCH(QStringList, expected);
        QList<ProductItem> products;
        for (const QString &k : given)
            products << product(k);
        if (order == QLatin1String("text"))
            sortProductsByKvIdText(products);
        else if (order == QLatin1String("number"))
            sortProductsByKvIdNumber(products);
        else
            products = categoryProducts(products + QList<ProductItem>{product("612", "Other")}, QStringLiteral("C"));
        QCOMPARE(kinds(products), expected);
    }

    void demoOrderCountsNonNumbersAsMinusOne()
    {
        QList<DeviceItem> samples{rec(1, "25"), rec(2, "-3"), rec(3, "web"), rec(4, "-1")};
        sortDemoDevices(samples);
        QCOMPARE(ids(samples), (QList<qint64>{2, 3, 4, 1}));
    }

    void singleProductNeedsExactlyOne()
    {
        const QList<ProductItem> catalog{product("719"), product("612"), product("612")};
        QCOMPARE(singleProductForKvId(catalog, QStringLiteral("719"))->kvId, QStringLiteral("719"));
        QVERIFY(!singleProductForKvId(catalog, QStringLiteral("612")));
        QVERIFY(!singleProductForKvId(catalog, QStringLiteral("1")));
    }

    void moveRow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("first to last") << 0 << 3 << QList<qint64>{1, 2, 3, 0};
        QTest::newRow("last to first") << 3 << 0 << QList<qint64>{3, 0, 1, 2};
        QTest::newRow("own place") << 2 << 2 << QList<qint64>{0, 1, 2, 3};
        QTest::newRow("out of range") << 1 << 4 << QList<qint64>{0, 1, 2, 3};
    }
    void moveRow()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(ids(kelzo::moveRow({rec(0, "1"), rec(1, "1"), rec(2, "1"), rec(3, "1")}, from, to)), expected);
    }

    void newRecordStartsEmptyAndUnstored()
    {
        ProductItem p = product("719");
        p.id = 719;
        const DeviceItem item = newRecordFor(p);
        QCOMPARE(item.id.get(), -1);
        QCOMPARE(item.modelid.get(), 719);
        QCOMPARE(item.kvId.get(), QStringLiteral("719"));
        QCOMPARE(item.kvIdAlt.get(), QStringLiteral("719a"));
        QCOMPARE(item.displayName.get(), QStringLiteral("Display 719"));
        QCOMPARE(item.tag.get(), QString());
        QCOMPARE(item.ipaddr.get(), QString());
        QCOMPARE(item.listorder.get(), 0);
        QCOMPARE(item.layoutData.get(), QString());
    }
};

QTEST_GUILESS_MAIN(TestHomeList)
#include "tst_home_list.moc"
