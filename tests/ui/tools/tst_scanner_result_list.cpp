// The scanner's result list with a probe handed in (no network): 1,025 hosts
// build tiles only for the rows in view, the grid follows the width, and a
// tile keeps its fields while the list is filtered and sorted around it.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/tools/network_scanner/host_result_tile.h"
#include "ui/tools/network_scanner/network_scanner_page.h"
#include "ui/tools/network_scanner/scan_result_list.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>

using namespace kelzo;
using namespace kelzo::scanner;
using test::waitTask;

class TestScannerResultList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void buildsOnlyTheRowsInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("800") << 800 << 1;
        QTest::newRow("1920") << 1920 << 4;
    }
    void buildsOnlyTheRowsInView()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerServices services = NetworkScannerPage::servicesFor(sandbox.context());
        services.localNetworkPermission = nullptr;
        services.probe = [](QString host) -> QCoro::Task<HostProbeResult> {
            co_return HostProbeResult{!host.endsWith(QStringLiteral(".3")), 2};
        };
        NetworkScannerPage page(sandbox.context(), services);
        page.resize(width, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        NetworkScannerController &c = page.controller();
        QTRY_VERIFY(!c.products().isEmpty());
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.4.1"));
        waitTask(c.startScan());
        QCOMPARE(c.hosts().size(), 1025);
        test::settle(&page);
        ScanResultList *list = page.results();
        QCOMPARE(list->columns(), columns);
        QVERIFY(list->builtTiles() > 0);
        QVERIFY2(list->builtTiles() < 200, qPrintable(QString::number(list->builtTiles())));
        test::saveScreenshot(&page, QStringLiteral("scanner_1025_hosts_%1").arg(width));

        // A tag typed into a tile stays while the list is filtered and sorted around it.
        HostResultTile *tile = list->tileFor(QStringLiteral("127.0.0.1"));
        QVERIFY(tile);
        c.toggleManaged(tile->host(), true);
        auto *tag = tile->findChild<QLineEdit *>(QStringLiteral("tagField"));
        tag->setFocus();
        QTest::keyClicks(tag, QStringLiteral("Rack"));
        QCOMPARE(tile->host()->tag, QStringLiteral("Rack"));
        c.setFilter(ScanResultsFilter::managed);
        c.setFilter(ScanResultsFilter::all);
        QCOMPARE(list->tileFor(QStringLiteral("127.0.0.1")), tile);
        QCOMPARE(tag->text(), QStringLiteral("Rack"));

        // Scrolling to the end builds the last rows.
        auto *area = page.findChild<QScrollArea *>(QStringLiteral("scannerScroll"));
        QScrollBar *bar = area->verticalScrollBar();
        const QString last = c.visibleHosts().last()->ip;
        // Built rows take their real heights, which moves the end: follow it.
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            return list->tileFor(last) && list->tileFor(last)->isVisible();
        }());
        QVERIFY(list->builtTiles() < 400);
    }
    // A second, smaller sweep keeps the first one's other hosts as "Last seen"
    // tiles after the hosts it found again.
    void lastSeenTilesAfterASmallerSweep_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1920") << 1920;
    }
    void lastSeenTilesAfterASmallerSweep()
    {
        QFETCH(int, width);
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerServices services = NetworkScannerPage::servicesFor(sandbox.context());
        services.localNetworkPermission = nullptr;
        services.probe = [](QString) -> QCoro::Task<HostProbeResult> { co_return HostProbeResult{true, 3}; };
        NetworkScannerPage page(sandbox.context(), services);
        page.resize(width, width == 800 ? 600 : 1080);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        NetworkScannerController &c = page.controller();
        QTRY_VERIFY(!c.products().isEmpty());
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.0.8"));
        waitTask(c.startScan());
        c.setEndIp(QStringLiteral("127.0.0.3"));
        waitTask(c.startScan());
        QCOMPARE(c.hosts().size(), 8);
        test::settle(&page);
        HostResultTile *stale = page.results()->tileFor(QStringLiteral("127.0.0.8"));
        QVERIFY(stale);
        const QList<QLabel *> labels = stale->findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
                            [](const QLabel *label) { return label->text() == QStringLiteral("Last seen"); }));
        test::saveScreenshot(&page, QStringLiteral("scanner_results_last_seen_%1").arg(width));
    }
};

QTEST_MAIN(TestScannerResultList)
#include "tst_scanner_result_list.moc"
