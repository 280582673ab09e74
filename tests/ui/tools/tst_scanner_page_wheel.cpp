// The scanner page scrolled with the mouse wheel over a marked host's
// product list: the page scrolls and the product stays (the import would
// otherwise add another model under the tag the user typed); once the user
// clicked the list, the wheel picks the next product.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/wheel_steps.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/host_result_tile.h"
#include "ui/tools/network_scanner/network_scanner_page.h"
#include "ui/tools/network_scanner/scan_result_list.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;
using test::waitTask;

// Plays one scan at two window sizes with a probe that answers at once, gives the first host a
// product, and turns the wheel over that host's product box twice. The turn before the click must
// move the scroll bar and leave the product; the turn after it must do the reverse. The second
// half builds on the first, as it expects the box still to stand at index 1.
class TestScannerPageWheel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void aProductListLeavesTheWheelToThePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void aProductListLeavesTheWheelToThePage()
    {
        QFETCH(QSize, size);
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerServices services = NetworkScannerPage::servicesFor(sandbox.context());
        services.localNetworkPermission = nullptr;
        // Every address answers, so all 24 hosts of the range count as found and the list gets
        // taller than the window.
        services.probe = [](QString) -> QCoro::Task<HostProbeResult> { co_return HostProbeResult{true, 2}; };
        NetworkScannerPage page(sandbox.context(), services);
        page.resize(size);
        page.show();
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        NetworkScannerController &c = page.controller();
        // Indexes 1 and 2 are used below, so at least three products must have loaded.
        QTRY_VERIFY(c.products().size() > 2);
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.0.24"));
        waitTask(c.startScan());
        test::settle(&page);
        HostResultTile *tile = page.results()->tileFor(QStringLiteral("127.0.0.1"));
        QVERIFY(tile);
        c.setHostProduct(tile->host(), c.products().at(1));
        // A copy taken before the wheel turns, so the later comparison is with the old id and not
        // with the host's current one.
        const std::optional<qint64> marked = tile->host()->productId;
        QVERIFY(marked);
        test::settle(&page);
        auto *chooser = tile->findChild<QComboBox *>(QStringLiteral("productChooser"));
        QTRY_VERIFY(chooser->isVisible());
        QCOMPARE(chooser->currentIndex(), 1);
        auto *area = page.findChild<QScrollArea *>(QStringLiteral("scannerScroll"));
        area->ensureWidgetVisible(chooser);
        QScrollBar *bar = area->verticalScrollBar();
        // The page needs room left to scroll down; at its end a turn could not move it, and the
        // check after the turn would fail for the wrong reason.
        QVERIFY(bar->maximum() > bar->value());
        const int before = bar->value();

        QVERIFY(test::turnWheel(chooser, -1));
        QCOMPARE(chooser->currentIndex(), 1);
        QCOMPARE(tile->host()->productId, marked);
        QVERIFY(bar->value() > before);
        test::saveScreenshot(&page, QStringLiteral("scanner_wheel_scrolls_%1x%2").arg(size.width()).arg(size.height()));

        // Clicked, the list takes the wheel: the next product.
        area->ensureWidgetVisible(chooser);
        QVERIFY(test::clickToChoose(chooser));
        // Read after scrolling back to the box and clicking it, as both may move the page; only
        // the wheel turn is measured.
        const int at = bar->value();
        QVERIFY(test::turnWheel(chooser, -1));
        QCOMPARE(chooser->currentIndex(), 2);
        QCOMPARE(tile->host()->productId, std::optional<qint64>(c.products().at(2).id));
        QCOMPARE(bar->value(), at);
    }
};

QTEST_MAIN(TestScannerPageWheel)
#include "tst_scanner_page_wheel.moc"
