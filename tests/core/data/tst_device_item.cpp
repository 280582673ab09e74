/*
 * Checks how a device record passes between its Json map and DeviceItem. One valid map,
 * storedMap(), is the base of most cases: it must come back with the same values and key order,
 * and patched copies of it show which key spellings the reader takes and which values it refuses.
 * A record built by staticToItem, and one with fields never set, cover the states that a stored
 * map does not have.
 */
#include "core/data/device_item.h"

#include <QtTest>

using namespace kelzo;

namespace {
// The keys stand in the order of deviceItemKeys(), which the round trip compares, so a key added
// to the record has to go in at the same place here.
Json storedMap()
{
    return Json::parse(R"({"id":4,"tag":"Rack A","ipaddr":"192.168.1.20","username":"admin","password":"pw",
        "modelid":7190,"kvId":"719","kvIdAlt":"","displayName":"KV-719","modenamelist":"","portnamelist":"[]",
        "savemodelist":"","data":"{}","layoutData":"","listorder":2})");
}
} // namespace

class TestDeviceItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripKeepsOrderAndValues()
    {
        const Json map = storedMap();
        const DeviceItem item = DeviceItem::fromMap(map);
        // Comparing the dumped text also catches a changed key order, which a comparison of single
        // values would miss.
        QCOMPARE(item.toMap().dump(), map.dump());
        QCOMPARE(DeviceItem::fromMap(item.toMap()), item);
        QStringList keys;
        const Json written = item.toMap();
        for (auto it = written.begin(); it != written.end(); ++it)
            keys << QString::fromStdString(it.key());
        QCOMPARE(keys, deviceItemKeys());
    }

    void toItemKeyRules_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<qint64>("listorder");
        QTest::addColumn<bool>("fails");
        QTest::newRow("lower-case wins") << R"({"kvid":"7","kvId":"8"})" << "7" << qint64(2) << false;
        QTest::newRow("camel only") << R"({"kvId":"8"})" << "8" << qint64(2) << false;
        QTest::newRow("null lower-case") << R"({"kvid":null,"kvId":"8"})" << "8" << qint64(2) << false;
        QTest::newRow("listorder null") << R"({"listorder":null})" << "719" << qint64(0) << false;
        QTest::newRow("listorder text") << R"({"listorder":"3"})" << "" << qint64(0) << true;
        QTest::newRow("modelid legacy key") << R"({"modelid":null,"modelId":5})" << "719" << qint64(2) << false;
        QTest::newRow("modelid missing") << R"({"modelid":null})" << "" << qint64(0) << true;
        QTest::newRow("id as text") << R"({"id":"4"})" << "" << qint64(0) << true;
    }
    // Each row patches the valid map after its "kvId" is taken out, so a row that gives only
    // "kvid" is read without the camel-case key beside it. A row naming neither gets "719" back;
    // {"listorder":null} therefore ends with kvId 719 and order 0.
    void toItemKeyRules()
    {
        QFETCH(QString, patch);
        QFETCH(QString, kvId);
        QFETCH(qint64, listorder);
        QFETCH(bool, fails);
        Json map = storedMap();
        map.erase("kvId");
        const Json patchMap = Json::parse(patch.toStdString());
        // A null in the patch is stored as a null value and does not remove the key, which is what
        // the null rows rely on.
        for (auto &[k, v] : patchMap.items())
            map[k] = v;
        if (!map.contains("kvId") && !map.contains("kvid"))
            map["kvId"] = "719";
        if (fails) {
            // For a failing row the expected kvId and order are fillers, as the test ends here
            // without comparing them.
            QVERIFY_THROWS_EXCEPTION(KelzoException, DeviceItem::fromMap(map));
            return;
        }
        const DeviceItem item = DeviceItem::fromMap(map);
        QCOMPARE(item.kvId.get(), kvId);
        QCOMPARE(item.listorder.get(), listorder);
    }

    void missingCredentialsAndStaticForm()
    {
        const Json setup = Json::parse(R"({"tag":"TV","displayName":"TV","kvid":"-5","kvidalt":"",
            "ipaddr":"127.0.0.1","modelid":0,"data":""})");
        const DeviceItem built = DeviceItem::staticToItem(setup);
        QCOMPARE(built.id.get(), -1);
        QVERIFY(!built.username.has_value());
        const Json map = built.toMap();
        // An unset username is written as "" and reads back as a set, empty string. One trip
        // through the map thus loses the difference between unset and empty, and the record read
        // back is not equal to the one built.
        QCOMPARE(map["username"], Json(""));
        const DeviceItem readBack = DeviceItem::fromMap(map);
        QCOMPARE(readBack.username, std::optional<QString>(QString()));
        QVERIFY(readBack != built);
        QVERIFY_THROWS_EXCEPTION(KelzoException, DeviceItem::staticToItem(Json::object()));
        // The static form takes the lower-case "kvid" alone: the same setup with "kvId" in its
        // place is refused, unlike in fromMap.
        Json camel = setup;
        camel.erase("kvid");
        camel["kvId"] = "-5";
        QVERIFY_THROWS_EXCEPTION(KelzoException, DeviceItem::staticToItem(camel));
    }

    void unsetFieldsAndEquality()
    {
        DeviceItem fresh;
        QCOMPARE(fresh.id.get(), -1);
        QCOMPARE(fresh.modelid.get(), -1);
        // Only some fields start with a value, such as -1 for id and modelid; writing a record
        // whose other fields were never set throws instead of storing gaps.
        QVERIFY_THROWS_EXCEPTION(KelzoException, fresh.toMap());
        DeviceItem a = DeviceItem::fromMap(storedMap());
        DeviceItem b = a;
        QCOMPARE(qHash(a), qHash(b));
        b.layoutData = QStringLiteral("{}");
        QVERIFY(a != b);
        QVERIFY(!a.isDemo());
        b.ipaddr = kDemoAddress;
        QVERIFY(b.isDemo());
    }
};

QTEST_GUILESS_MAIN(TestDeviceItem)
#include "tst_device_item.moc"
