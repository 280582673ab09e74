// The agent's device tools on a real device store and product catalog: the
// catalog listed, devices added from a product (with the warning for a
// product that does not open the layout editor), relabelled, rebound to
// another product with the hint what that means, and deleted; refusals,
// addresses the add page would refuse among them, store nothing.
#include "core/data/kv_store.h"
#include "layout_tool_harness.h"

#include <QtTest>

using namespace kelzo;
using kelzo::test::waitTask;

// Every test and data row gets its own harness from init and adds the devices it needs itself. The
// device counts below rely on that start without devices.
class TestMcpDeviceCrudTools : public QObject, protected test::LayoutToolHarness
{
    Q_OBJECT

    // Every stored record in its map form, to compare before and after.
    QString storeSnapshot()
    {
        // The records are written in list order, so an added, removed, moved or edited record
        // makes the text differ. Comparing two such texts covers every field in the map without
        // naming one.
        Json all = Json::array();
        for (const DeviceItem &record : context().devices().allDevices)
            all.push_back(record.toMap());
        return toJsonText(all);
    }

private Q_SLOTS:
    void init() { startHarness(); }
    void cleanup() { stopHarness(); }

    void productsListed()
    {
        const Json products = structured("kv2_list_products", Json::object())["items"];
        // A lower bound and not an exact count, so the catalog can grow without breaking the test.
        QVERIFY(products.size() > 10);
        Json layoutProduct;
        // The product id is text, not a number. If no row matches, layoutProduct stays null and
        // the comparisons after the loop fail.
        for (const Json &row : products)
            if (row["kvId"] == "-2")
                layoutProduct = row;
        QCOMPARE(layoutProduct["layoutMode"], "ru-2");
        QCOMPARE(layoutProduct["isKv2LayoutSurface"], true);
        QCOMPARE(layoutProduct["mainActivity"], "MainPageRU-2");
    }

    void addedRelabelledReboundAndDeleted()
    {
        // No tag is passed, so the given name becomes the tag; displayName comes from the product
        // and not from the caller.
        const Json panel = structured("kv2_add_device", Json{{"product_kv_id", "-2"}, {"name", "Stage panel"}, {"ip", "127.0.0.1"}});
        QCOMPARE(panel["created"], true);
        QVERIFY(!panel.contains("warning"));
        QCOMPARE(panel["device"]["tag"], "Stage panel");
        QCOMPARE(panel["device"]["displayName"], "Layout Device");
        QCOMPARE(panel["device"]["isKv2LayoutSurface"], true);

        // A product with a fixed page is still added. The reply only warns that layout data will
        // be ignored there, so the caller has to read the warning to notice the wrong choice.
        const Json matrix = structured("kv2_add_device", Json{{"product_kv_id", "633"}, {"name", "Rack"}, {"ip", "10.0.0.9"}, {"tag", ""}});
        QCOMPARE(matrix["isKv2LayoutSurface"], false);
        QCOMPARE(matrix["layoutMode"], "premade");
        // Only the start of the warning is compared, so the advice that follows it can be reworded
        // freely.
        QVERIFY(jsonText(matrix, "warning").startsWith(QStringLiteral("Product is not a ru-2 layout surface (layoutMode=premade). The "
                                                                      "app opens MainPageKV633 and ignores ru-2 layoutData.")));
        QCOMPARE(matrix["device"]["tag"], "");
        // The steps below all act on this one device and build on each other: relabel, rebind,
        // list, delete, delete again. Their order matters.
        const QString id = jsonText(matrix["device"], "id");

        // display_name is a known key that cannot be changed: it is reported as ignored while the
        // tag beside it is still stored. The spelling displayName, in contrast, gets the whole
        // patch refused, as a row further down shows.
        const Json relabelled = structured("kv2_update_device", Json{{"device_id", id}, {"patch", Json{{"display_name", "Stage"}, {"tag", "Hall"}}}});
        QCOMPARE(relabelled["updated"], Json::array({"tag"}));
        QCOMPARE(relabelled["ignoredKeys"].size(), size_t(1));
        QCOMPARE(relabelled["device"]["tag"], "Hall");
        // The hint belongs to a change of product, so a plain relabelling carries none.
        QVERIFY(!relabelled.contains("hint"));

        // Rebinding keeps the device and its id but swaps the product, so the layout mode and the
        // display name now follow product -2. The former product id is returned so that the caller
        // can bind it back.
        const Json rebound = structured("kv2_update_device", Json{{"device_id", id}, {"patch", Json{{"product_kv_id", "-2"}}}});
        QCOMPARE(rebound["previousKvId"], "633");
        QCOMPARE(rebound["kvId"], "-2");
        QCOMPARE(rebound["layoutMode"], "ru-2");
        QCOMPARE(rebound["hint"], "Device now opens the ru-2 layout editor; existing layoutData will be visible there.");
        QCOMPARE(rebound["device"]["displayName"], "Layout Device");

        Json listed = structured("kv2_list_devices", Json::object())["items"];
        QCOMPARE(listed.size(), size_t(2));
        QCOMPARE(listed[1]["isKv2LayoutSurface"], true);

        QCOMPARE(structured("kv2_delete_device", Json{{"device_id", id}}), (Json{{"device_id", id}, {"deleted", true}}));
        // Deleting twice is not treated as success: the second call finds no such device and is
        // refused. The list after it shows that the other device was left alone.
        const Json again = call("kv2_delete_device", Json{{"device_id", id}});
        QCOMPARE(jsonText(refusalBody(again), "error"), QStringLiteral("Unknown device: ") + id);
        listed = structured("kv2_list_devices", Json::object())["items"];
        QCOMPARE(listed.size(), size_t(1));
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments");  // %1 is a stored layout device
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown product") << "kv2_add_device" << QByteArray(R"({"product_kv_id":"nope","name":"X","ip":"10.0.0.1"})")
                                         << "" << "Unknown product kvId \"nope\" — check list_products";
        // Some address parsers accept three parts as a short form of four; here all four are
        // required.
        QTest::newRow("three-part address") << "kv2_add_device" << QByteArray(R"({"product_kv_id":"-2","name":"X","ip":"1.2.3"})") << ""
                                            << "add_device: Invalid IP address. (got: 1.2.3)";
        // The text starts with a valid address, so this row fails if only the beginning is matched
        // and not the whole.
        QTest::newRow("address with more after it")
            << "kv2_add_device" << QByteArray(R"({"product_kv_id":"-2","name":"X","ip":"10.0.0.1; x"})") << ""
            << "add_device: Invalid IP address. (got: 10.0.0.1; x)";
        // The tag in this patch is valid and comes before the bad address. A patch is stored whole
        // or not at all, so the tag must not be written either.
        QTest::newRow("address patch") << "kv2_update_device" << QByteArray(R"({"device_id":"%1","patch":{"tag":"T","ip":"1.2.3"}})")
                                       << "" << "update_device: Invalid IP address. (got: 1.2.3)";
        QTest::newRow("unknown patch key") << "kv2_update_device" << QByteArray(R"({"device_id":"%1","patch":{"displayName":"X"}})")
                                           << "" << "update_device: unknown patch key \"displayName\"";
        // Null is not a way to clear the address; it is refused for its type, with a different
        // message from the one for a malformed address.
        QTest::newRow("address null") << "kv2_update_device" << QByteArray(R"({"device_id":"%1","patch":{"ip":null}})") << ""
                                      << "update_device: \"ip\" must be a string";
        QTest::newRow("empty patch") << "kv2_update_device" << QByteArray(R"({"device_id":"%1","patch":{}})") << ""
                                     << "update_device: \"patch\" must be a non-empty object";
        QTest::newRow("unknown product to bind") << "kv2_update_device"
                                                 << QByteArray(R"({"device_id":"%1","patch":{"product_kv_id":"nope"}})")
                                                 << "unknown_product" << "Unknown product_kv_id \"nope\" — check list_products";
    }
    // An edit of a device deleted after the agent's list was read is refused,
    // and the result says why in the store's words.
    void aRefusedEditSaysWhy()
    {
        const QString device = addDevice("-2");
        // Removing the record straight from the box goes round the device list, so the tool still
        // knows the device and fails only when it writes. A device missing from the list would
        // give "Unknown device" instead.
        context().devices().devicesBox()->remove(device.toLongLong());
        const Json result = call("kv2_update_device", Json{{"device_id", device}, {"patch", Json{{"tag", "Hall"}}}});
        QCOMPARE(result.value("isError", false), true);
        QCOMPARE(jsonText(refusalBody(result), "error"),
                 QStringLiteral("Failed to update device %1: ").arg(device) + kDeletedSinceRead);
        // The failed edit must not bring the deleted record back by writing it anew.
        QVERIFY(!context().devices().devicesBox()->get(device.toLongLong()));
    }

    void refusalsStoreNothing()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Added before the snapshot, so its record is part of both texts and only the refused call
        // could make them differ.
        const QString device = addDevice("-2");
        const QString before = storeSnapshot();
        // The id is put into the argument text before parsing, since it is not known when the rows
        // are built.
        const Json result = call(tool, parseJson(QString::fromUtf8(arguments).arg(device).toUtf8()));
        QCOMPARE(result.value("isError", false), true);
        const Json body = refusalBody(result);
        // Compared by its beginning, so a message may go on after the part given in the row; on
        // failure the actual text is printed.
        QVERIFY2(jsonText(body, "error").startsWith(message), qPrintable(jsonText(body, "error")));
        QCOMPARE(jsonText(body, "code"), code);
        QCOMPARE(storeSnapshot(), before);
    }
};

QTEST_GUILESS_MAIN(TestMcpDeviceCrudTools)
#include "tst_mcp_device_crud_tools.moc"
