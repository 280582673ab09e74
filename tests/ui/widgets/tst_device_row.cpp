/*
 * Checks how a device record becomes a row, both in the home list (model, view and delegate) and
 * as a single ProductListTile, and how the sort chooser reorders products. HomeController supplies
 * the catalog and answers online checks with a real connection attempt, counting each one. A row
 * looks up its product by kvId and asks the controller for its status, and the result arrives
 * later through the event loop, hence the polling checks. The sort tests use SortModel instead and
 * need no network.
 */
#include "core/net/reachability.h"
#include "platform/app_paths.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/home/home_device_delegate.h"
#include "ui/home/home_device_model.h"
#include "ui/home/home_device_view.h"
#include "ui/widgets/product_list_tile.h"
#include "ui/widgets/sort_listview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

using namespace kelzo;

namespace {

// The category matters to one demo row alone, which passes "Remote"; the other products keep the
// default.
ProductItem product(const QString &kvId, const QString &model, const QString &display, const QString &category = "Matrix")
{
    ProductItem p;
    p.kvId = kvId;
    p.modelName = model;
    p.displayName = display;
    p.category = category;
    return p;
}

DeviceItem record(qint64 id, const QString &kvId, const QString &ip, const QString &tag)
{
    DeviceItem item;
    item.id = id;
    item.kvId = kvId;
    item.ipaddr = ip;
    item.tag = tag;
    return item;
}

// The home list's side of a row: the catalog and a real probe of the record's address.
class HomeController : public DeviceRowController
{
public:
    // The data root decides which manuals a row can find. By default it is the source tree's data
    // directory; the demo test passes a temporary one to control its content.
    explicit HomeController(const QString &dataRoot = test::TestRoot::sourceDir() + QStringLiteral("/data"))
        : m_paths(QString(), dataRoot)
    {
    }
    QList<ProductItem> products;
    // The port that gets probed. Tests that need an online device set it to their server's port;
    // the others leave 0 and look just at the number of probes.
    quint16 port = 0;
    int probes = 0;
    QList<ProductItem> allProducts() const override { return products; }
    const AppPaths &paths() const override { return m_paths; }
    bool isHomeController() const override { return home; }
    // The record is taken by value, so the coroutine keeps its own copy while it is suspended,
    // whatever the list does with the row meanwhile.
    QCoro::Task<bool> refreshOnlineStatus(DeviceItem item) override
    {
        // Counted before the first suspension, so probes tells how many checks were started, not
        // how many have finished.
        ++probes;
        const QList<quint16> ports{port};
        co_return co_await pingDevice(item.ipaddr.get(), ports);
    }
    // Set to false to have rows behave as on the demo list, without probe or online mark.
    bool home = true;

private:
    const AppPaths m_paths;
};

// The chooser reads names from catalog and reorders shown in place. updated keeps the names passed
// to the latest update call.
class SortModel : public ProductSortModel
{
public:
    QList<ProductItem> catalog, shown;
    QStringList updated;
    QList<ProductItem> catalogList() const override { return catalog; }
    QList<ProductItem> &shownList() override { return shown; }
    void update(const QStringList &names) override { updated = names; }
};

// Reduces a list to its kvIds in order, so a failed comparison prints a readable sequence.
QStringList ids(const QList<ProductItem> &list)
{
    QStringList out;
    for (const ProductItem &p : list)
        out.append(p.kvId);
    return out;
}

} // namespace

class TestDeviceRow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void homeRowShowsTheDeviceAndItsOnlineMark()
    {
        test::TestRoot root;
        QTcpServer device;
        // Without a port given, the system picks a free one, so serverPort can be read only after
        // listen has succeeded. The server need not accept anything: the system completes
        // connections to a listening socket.
        QVERIFY(device.listen(QHostAddress::LocalHost));
        HomeController controller;
        controller.port = device.serverPort();
        controller.products = {product("719", "KV-719 HDMI over IP Matrix", "Video Matrix"), product("708", "KV-708", "Share")};
        QList<DeviceItem> opened, edited;
        HomeDeviceModel model(&controller);
        HomeDeviceView view(&model, controller.paths());
        view.setActions([&opened](QWidget *, const DeviceItem &item) { opened.append(item); },
                        [&edited](const DeviceItem &item) { edited.append(item); }, nullptr, nullptr);
        model.setRecords({record(12, "719", "127.0.0.1", "Conference room")});
        view.resize(420, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The key is made of id, address and kvId. The tag is no part of it, which is why the
        // renaming further down starts no new probe.
        QCOMPARE(model.statusKey(0), QStringLiteral("12|127.0.0.1|719"));
        const QModelIndex row = model.index(0);
        QTRY_VERIFY(row.data(HomeDeviceModel::OnlineRole).toBool());
        // The model once, on the left; the address on the right.
        QCOMPARE(row.data(HomeDeviceModel::ModelNameRole).toString(), QStringLiteral("KV-719 HDMI over IP Matrix"));
        QCOMPARE(row.data(HomeDeviceModel::AddressRole).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(row.data(Qt::DisplayRole).toString(), QStringLiteral("Conference room"));
        // The spoken text joins tag, model name, address and state. Further down, without an
        // address and offline, the last two drop out together with their commas.
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Conference room, KV-719 HDMI over IP Matrix, 127.0.0.1, online"));
        // In viewport coordinates, as the tooltip event and the mouse click both need. The same
        // spot serves for the hover and for the edit click.
        const QPoint editAt = view.trailingRect(0).center();
        QHelpEvent help(QEvent::ToolTip, editAt, view.viewport()->mapToGlobal(editAt));
        QApplication::sendEvent(view.viewport(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Edit device"));
        test::saveScreenshot(&view, QStringLiteral("device_row"));

        // The card's place comes from the delegate's own layout, so the click follows a change of
        // margins. The point 200 right and 30 down is on the card but off the edit button.
        const QRect card = HomeDeviceDelegate::parts(view.visualRect(row), false).card;
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(200, 30));
        QCOMPARE(opened.size(), 1);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, editAt);
        QCOMPARE(edited.size(), 1);
        // The edit click must not count as a click on the card as well, so opened stays at 1.
        QCOMPARE(opened.size(), 1);

        // A redraw with the same id, address and kvId does not probe again.
        model.setRecords({record(12, "719", "127.0.0.1", "Renamed")});
        // Gives a wrongly started probe the chance to run before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(controller.probes, 1);
        // A device that stopped answering loses its mark once its address changes.
        device.close();
        model.setRecords({record(12, "719", "999.999.999.999", "Renamed")});
        QTRY_COMPARE(controller.probes, 2);
        QVERIFY(!model.index(0).data(HomeDeviceModel::OnlineRole).toBool());
        // That address is the placeholder of a record without one: none shows.
        QCOMPARE(model.index(0).data(HomeDeviceModel::AddressRole).toString(), QString());
        QCOMPARE(model.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Renamed, KV-719 HDMI over IP Matrix"));
        // setRecords replaces the list; after three calls with one record each there is still one
        // row.
        QCOMPARE(model.rowCount(), 1);
    }

    // A row needs exactly one product for its kvId. In the catalog below 999 matches none and 634
    // matches two, and both cases are treated alike, down to the log line.
    void rowWithoutOneProductIsEmpty_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::newRow("no product") << "999";
        QTest::newRow("two products") << "634";
    }
    void rowWithoutOneProductIsEmpty()
    {
        QFETCH(QString, kvId);
        HomeController controller;
        controller.products = {product("634", "KV-634", "A"), product("634", "KV-634B", "B"), product("708", "KV-708", "Share")};
        {
            // This capture ends with the block. The list logs the same text as the tile, so it
            // gets a capture of its own, started afterwards, that the tile's line cannot satisfy.
            test::LogCapture log;
            ProductListTile row(&controller, nullptr, nullptr, nullptr, record(1, kvId, "127.0.0.1", "x"));
            QVERIFY(row.isEmptyRow());
            QCOMPARE(row.sizeHint(), QSize(0, 0));
            QVERIFY(log.contains(QStringLiteral("ProductListTile: Product not found for KV ID: ") + kvId));
        }

        // On the home list the row is there, hidden, and cannot be opened.
        test::LogCapture listLog;
        HomeDeviceModel model(&controller);
        HomeDeviceView view(&model, controller.paths());
        int opened = 0;
        view.setActions([&opened](QWidget *, const DeviceItem &) { ++opened; }, nullptr, nullptr, nullptr);
        model.setRecords({record(1, kvId, "127.0.0.1", "x"), record(2, "708", "127.0.0.1", "y")});
        QVERIFY(model.isEmptyRow(0));
        QVERIFY(view.isRowHidden(0));
        // Without flags the row is neither enabled nor selectable. Making it current and pressing
        // Return below checks that the keyboard cannot open it either.
        QCOMPARE(model.flags(model.index(0)), Qt::ItemFlags());
        QVERIFY(listLog.contains(QStringLiteral("ProductListTile: Product not found for KV ID: ") + kvId));
        QTRY_COMPARE(controller.probes, 1); // only the row with its product
        view.setCurrentIndex(model.index(0));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(opened, 0);
    }

    void demoRowNamesAndNeverProbes_data()
    {
        // Right is the catalog number shown beside the model name. It is "KV-708" for the product
        // named "Share 708", but empty for the one already named "KV-709" and for the negative
        // kvId.
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("manualShips");
        QTest::newRow("catalog number") << "708" << "KV-708" << false;
        QTest::newRow("catalog number with its manual") << "708" << "KV-708" << true;
        // A name is drawn once: the model name already says it.
        QTest::newRow("model named by its catalog number") << "709" << "" << false;
        QTest::newRow("negative kind") << "-3" << "" << false;
    }
    void demoRowNamesAndNeverProbes()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, right);
        QFETCH(bool, manualShips);
        QTemporaryDir data;
        // A manual is looked up by kvId, as source/pdf/708.pdf under the data root. In the other
        // rows the directory stays empty, so no details button may appear.
        if (manualShips) {
            QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("source/pdf"))));
            QFile manual(data.filePath(QStringLiteral("source/pdf/%1.pdf").arg(kvId)));
            QVERIFY(manual.open(QIODevice::WriteOnly));
            manual.write("%PDF-1.4\n");
        }
        HomeController controller(data.path());
        controller.home = false;
        controller.products = {product("708", "Share 708", "Share"), product("709", "KV-709", "Share"),
                               product("-3", "Web link", "Link", "Remote")};
        ProductListTile row(&controller, nullptr, nullptr, nullptr, record(1, kvId, "999.999.999.999", "tag"));
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("kvName"))->text(), right);
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("modelName"))->text(),
                 kvId == "708" ? QStringLiteral("Share 708") : kvId == "709" ? QStringLiteral("KV-709") : QStringLiteral("Web link"));
        // The button opens the model's manual: only where one ships.
        auto *details = row.findChild<QToolButton *>(QStringLiteral("trailingButton"));
        QCOMPARE(details != nullptr, manualShips);
        if (details)
            QCOMPARE(details->toolTip(), QStringLiteral("Details"));
        QVERIFY(!row.isOnlineMarkShown());
        // Being off the home list is what suppresses the probe: the controller would have counted
        // even a failed one.
        QCOMPARE(controller.probes, 0);
    }

    void sortChooserOrders_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("order");
        // Numbers compare as numbers, 9 before 10, although as text "10" would come first; a kvId
        // that is no number goes last.
        QTest::newRow("kvId ascending") << kSortByKelzoId << QStringList{"9", "10", "abc"};
        // Chosen on a fresh chooser, so it turns round the starting order by kvId. It changes the
        // direction and not the key.
        QTest::newRow("descending keeps the key") << kSortDescending << QStringList{"abc", "10", "9"};
        // Aardvark, Alpha, Beta. By display name the same products run alpha, mid, zeta, which
        // gives 10, abc, 9.
        QTest::newRow("model name") << kSortByModelName << QStringList{"abc", "9", "10"};
        QTest::newRow("display name") << kSortByDisplayName << QStringList{"10", "abc", "9"};
    }
    void sortChooserOrders()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, order);
        SortModel model;
        model.catalog = {product("10", "Beta", "alpha"), product("9", "Alpha", "zeta"), product("abc", "Aardvark", "mid")};
        model.shown = model.catalog;
        SortListview chooser(&model);
        chooser.choose(entry);
        QCOMPARE(ids(model.shown), order);
        // The inner parentheses keep the commas of the list from being read as further macro
        // arguments.
        QCOMPARE(model.updated, (QStringList{"Main", "MainDeviceList"}));
        QCOMPARE(chooser.property("descending").toBool(), entry == kSortDescending);
        QVERIFY(model.sortActive);
    }

    void sortByNameUsesTheFirstCatalogEntryOfAKvId()
    {
        SortModel model;
        // The shown 5 is called "Alpha" and would sort before "Mike" by its own name. The chooser
        // looks the name up by kvId and finds "Zulu" first, so 6 stays ahead of 5.
        model.catalog = {product("5", "Zulu", "z"), product("5", "Alpha", "a"), product("6", "Mike", "m")};
        model.shown = {model.catalog.at(2), model.catalog.at(1)};
        SortListview chooser(&model);
        chooser.choose(kSortByModelName);
        QCOMPARE(ids(model.shown), (QStringList{"6", "5"})); // "Zulu" stands for both 5s
    }
};

QTEST_MAIN(TestDeviceRow)
#include "tst_device_row.moc"
