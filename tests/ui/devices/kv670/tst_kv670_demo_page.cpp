// The KV-670 of the demo list, opened as a user does: a tap on its row
// opens the page with no device object, which shows the demo installation
// on "Single Displays" and lets the user route.
#include "core/devices/kv670/device.h"
#include "core/devices/kv670/demo_maps.h"
#include "core/devices/kv670/family.h"
#include "ui/demo/demo_home_page.h"
#include "ui/demo/demo_list.h"
#include "ui/devices/framework/reach_banner.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv670/main_page.h"
#include "ui/devices/kv670/routing_page.h"
#include "ui/home/home_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace kelzo;

namespace {

QString demoTiles(avip::TileGrid *grid)
{
    QStringList names;
    for (const avip::OutputCard *card : grid->cards())
        names << card->tile().title;
    return names.join(QLatin1Char(','));
}

} // namespace

class TestKv670DemoPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensFromTheDemoList()
    {
        test::HomeFixture home;
        DemoHomePage *demo = test::openDemoList(home);
        QVERIFY(demo);
        // A tap on the sample's row, as the user opens it.
        const auto openSample = [&]() -> kv670::MainPage * {
            ProductListTile *row = test::demoRow(demo, QStringLiteral("670"));
            if (!row)
                return nullptr;
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(120, 20));
            if (home.navigator()->topRouteName() != QLatin1String("/MainPageKV670"))
                return nullptr;
            QWidget *top = home.navigator()->top();
            auto *opened = qobject_cast<kv670::MainPage *>(top);
            return opened ? opened : top->findChild<kv670::MainPage *>();
        };
        kv670::MainPage *page = openSample();
        QVERIFY(page);
        // The installation shows at once, on "Single Displays", before any poll came back.
        avip::TileGrid *grid = page->routingPage()->grid();
        const QString singleDisplays = QStringLiteral("KV-IP726D-TR,KV-IP726D-BR,KV-IP726D-DISP1,KV-IP726D-DISP2,"
                                                      "KV-IP726D-CONF1,KV-IP726D-CONF2");
        QCOMPARE(demoTiles(grid), singleDisplays);
        QCOMPARE(page->routingPage()->groupButtons().size(), 2);
        QCOMPARE(page->routingPage()->groupButtons()[0]->text(), QStringLiteral("ungrouped"));
        QCOMPARE(page->routingPage()->groupButtons()[1]->text(), QStringLiteral("Single Displays"));
        for (const QSize size : {QSize(800, 600), QSize(1280, 800)}) {
            home.window()->resize(size);
            QCoreApplication::processEvents();
            test::saveScreenshot(home.window(), QStringLiteral("kv670_demo_%1x%2").arg(size.width()).arg(size.height()));
        }
        // The first poll reads the demo controller: the same installation, and nothing unreachable.
        kv670::Device *device = page->device();
        QTRY_VERIFY_WITH_TIMEOUT(device->settings.contains("config get device status"), test::kPeerWait_ms);
        QTRY_COMPARE(device->reach(), DeviceReach::reachable);
        QCOMPARE(demoTiles(grid), singleDisplays);
        QVERIFY(!page->reachBanner()->isVisible());

        // "ungrouped" shows the four single displays and the wall.
        QTest::mouseClick(page->routingPage()->groupButtons()[0], Qt::LeftButton);
        QTRY_COMPARE(demoTiles(grid), QStringLiteral("KV-IP726D-DISP3,KV-IP726D-DISP4,KV-IP726D-LOBBY1,KV-IP726D-LOBBY2,2x1"));
        // Left and opened again in the same run, the demo keeps the group chosen.
        home.navigator()->pop();
        QTRY_COMPARE(home.navigator()->top(), demo);
        page = openSample();
        QVERIFY(page);
        QCOMPARE(demoTiles(page->routingPage()->grid()),
                 QStringLiteral("KV-IP726D-DISP3,KV-IP726D-DISP4,KV-IP726D-LOBBY1,KV-IP726D-LOBBY2,2x1"));
        home.navigator()->pop();
        kv670::demoMaps(home.context()).reset();
    }
};

QTEST_MAIN(TestKv670DemoPage)
#include "tst_kv670_demo_page.moc"
