// The scanner's result list with a probe handed in (no network): 1,025 hosts
// build tiles only for the rows in view, the grid follows the width, a tile
// keeps its fields while the list is filtered and sorted around it, the Alive
// filter holds while a sweep runs, and a tile grows with the details that
// arrive for its host.
#include "core/app/app_context.h"
#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "support/manual_notify_clock.h"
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
#include <QAbstractButton>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QPushButton>
#include <QTextDocumentFragment>

#include <algorithm>

using namespace kelzo;
using namespace kelzo::scanner;
using test::waitTask;

namespace {

// Holds probes until opened.
class ProbeGate : public QObject
{
    Q_OBJECT
public:
    // The flag is set before the signal goes out, so a probe resumed by it already finds the gate
    // open. The signal is sent once per call and does not reach probes that start later; those
    // look at isOpen() and skip the wait.
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return m_open; }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// Visibility is asked relative to the list, so tiles that are built but hidden are left out, while
// tiles merely scrolled out of the viewport still count.
QList<HostResultTile *> shownTiles(NetworkScannerPage &page)
{
    QList<HostResultTile *> out;
    for (HostResultTile *tile : page.results()->findChildren<HostResultTile *>())
        if (tile->isVisibleTo(page.results()))
            out.append(tile);
    return out;
}

// Gives null for a null tile as well as for a tile without a status label.
QLabel *statusOf(HostResultTile *tile)
{
    return tile ? tile->findChild<QLabel *>(QStringLiteral("hostStatus")) : nullptr;
}

void checkStatusChips(NetworkScannerPage &page)
{
    for (HostResultTile *tile : shownTiles(page)) {
        QLabel *status = statusOf(tile);
        // The host's address is the failure message, so a failing run names the tile.
        QVERIFY2(status->text() != QStringLiteral("No response"), qPrintable(tile->host()->ip));
        // A label narrower than its size hint would cut its text off.
        QVERIFY2(status->width() >= status->sizeHint().width(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(status->text()).arg(status->width()).arg(status->sizeHint().width())));
    }
}

// Labels may hold rich text, so the text is reduced to plain text before the prefix is compared;
// markup or entities would otherwise hide a match. A hidden label counts as absent, and null means
// that no visible label matches.
QLabel *labelStartingWith(QWidget *root, const QString &start)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && QTextDocumentFragment::fromHtml(label->text()).toPlainText().startsWith(start))
            return label;
    return nullptr;
}

// The first two visible lines or buttons of a tile that lie on each other
// or outside it; empty when none.
QString layoutProblem(HostResultTile *tile)
{
    // Only widgets that carry text or input are gathered. Plain containers are left out, since
    // they cover their own children and would be reported as overlaps.
    QList<QWidget *> parts;
    for (QWidget *w : tile->findChildren<QWidget *>())
        if (w->isVisibleTo(tile) && (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                                     qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
            parts.append(w);
    // Parts may sit in nested containers, where geometry() is relative to different parents;
    // mapping to the tile puts all rectangles in one coordinate system.
    const auto rectOf = [tile](QWidget *w) { return QRect(w->mapTo(tile, QPoint(0, 0)), w->size()); };
    // Text cut to 30 characters names labels and buttons; line edits and combo boxes fall back to
    // their object name.
    const auto name = [](QWidget *w) {
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text().left(30);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            return button->text().left(30);
        return w->objectName();
    };
    for (QWidget *a : parts) {
        if (!tile->rect().contains(rectOf(a)))
            return QStringLiteral("\"%1\" leaves the tile").arg(name(a));
        // Comparing the pointers takes each pair once and never a widget with itself. Ancestor
        // pairs are skipped because a child lies on its parent by design. Rectangles that merely
        // touch pass: one at x 0 with width 10 ends at pixel 9 and does not intersect one starting
        // at x 10.
        for (QWidget *b : parts)
            if (a < b && !a->isAncestorOf(b) && !b->isAncestorOf(a) && rectOf(a).intersects(rectOf(b)))
                return QStringLiteral("\"%1\" lies on \"%2\"").arg(name(a), name(b));
    }
    return {};
}

// Tiles that overlap one another; empty when none do.
QString rowsApart(NetworkScannerPage &page)
{
    // geometry() is relative to the parent, so the comparison holds for tiles that share one
    // parent.
    const QList<HostResultTile *> tiles = shownTiles(page);
    for (HostResultTile *a : tiles)
        for (HostResultTile *b : tiles)
            if (a < b && a->geometry().intersects(b->geometry()))
                return a->host()->ip + QStringLiteral(" lies on ") + b->host()->ip;
    return {};
}

} // namespace

// Every test here makes its own sandbox, fills the database, swaps in a probe that decides by
// address which hosts answer, and waits for the products before it scans a loopback range. The
// tests then read the tiles through the page's result list and compare them with the controller's
// hosts. Where the layout settles later, checks are retried instead of made once.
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
        // Both ends are included and the range runs through .0 and .255: four blocks of 256
        // addresses plus one make 1,025. Silent hosts are counted in hosts() too.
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
        // Marking the host as managed keeps it in the list under the managed filter set below.
        c.toggleManaged(tile->host(), true);
        auto *tag = tile->findChild<QLineEdit *>(QStringLiteral("tagField"));
        tag->setFocus();
        QTest::keyClicks(tag, QStringLiteral("Rack"));
        // The tag reaches the host while it is being typed, with no Enter or loss of focus.
        QCOMPARE(tile->host()->tag, QStringLiteral("Rack"));
        // The managed filter takes the other hosts out and the next call brings them back, so the
        // list is rebuilt twice around this tile.
        c.setFilter(ScanResultsFilter::managed);
        c.setFilter(ScanResultsFilter::all);
        // Compares pointers: it must be the same tile object, not a new one filled with the same
        // text.
        QCOMPARE(list->tileFor(QStringLiteral("127.0.0.1")), tile);
        QCOMPARE(tag->text(), QStringLiteral("Rack"));

        // Scrolling to the end builds the last rows.
        auto *area = page.findChild<QScrollArea *>(QStringLiteral("scannerScroll"));
        QScrollBar *bar = area->verticalScrollBar();
        // Taken from the controller's list, so the check does not depend on how the hosts are
        // sorted.
        const QString last = c.visibleHosts().last()->ip;
        // Built rows take their real heights, which moves the end: follow it.
        QTRY_VERIFY([&] {
            bar->setValue(bar->maximum());
            return list->tileFor(last) && list->tileFor(last)->isVisible();
        }());
        // Looser than the first bound because scrolling builds further rows, but still far below
        // one tile per host.
        QVERIFY(list->builtTiles() < 400);
    }
    // With the Alive filter on, hosts that stop answering leave the list as
    // soon as anything lays it out again, not only at the controller's next
    // (throttled) list; no tile shows "No response" and every status chip is
    // as wide as its text.
    void aliveFilterHoldsWhileScanning_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void aliveFilterHoldsWhileScanning()
    {
        QFETCH(QSize, size);
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        // Time moves only when the test advances this clock, so the test decides when the
        // controller's throttled list comes out.
        auto clock = std::make_shared<test::ManualNotifyClock>();
        ProbeGate most;
        ProbeGate last;
        NetworkScannerServices services = NetworkScannerPage::servicesFor(sandbox.context());
        services.localNetworkPermission = nullptr;
        services.clock = clock;
        services.probe = [&most, &last](QString host) -> QCoro::Task<HostProbeResult> {
            ProbeGate &gate = host.endsWith(QStringLiteral(".10")) ? last : most;
            // The wait is only for a closed gate: once opened has been sent, a probe awaiting it
            // would not resume.
            if (!gate.isOpen())
                co_await qCoro(&gate, &ProbeGate::opened);
            co_return HostProbeResult{host.endsWith(QStringLiteral(".5")), 3};
        };
        NetworkScannerPage page(sandbox.context(), services);
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        NetworkScannerController &c = page.controller();
        QTRY_VERIFY(!c.products().isEmpty());
        // The filter is not set by this test; the case relies on alive being the one the page
        // starts with.
        QCOMPARE(c.filter(), ScanResultsFilter::alive);
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.0.10"));
        // Started without waiting, since the scan cannot finish while the gates are closed.
        detach(c.startScan(), QStringLiteral("scan"));
        QTRY_COMPARE(c.probingCount(), 10);
        // Lets the throttled list out, so that all ten hosts have tiles before any answer arrives.
        clock->advance(NetworkScannerController::kThrottle_ms);
        QTRY_COMPARE(shownTiles(page).size(), 10);
        for (HostResultTile *tile : shownTiles(page))
            QCOMPARE(statusOf(tile)->text(), QStringLiteral("Scanning…"));

        // Nine answers come in; the controller's next list is still due.
        most.open();
        QTRY_COMPARE(c.progressDone(), 9);
        // Proves that the controller's list is still held back; the tiles that vanish next do so
        // through the layout alone.
        QVERIFY(clock->pending());
        // Going 40 pixels narrower and back forces a new layout and ends at the size under test.
        page.resize(size.width() - 40, size.height());
        page.resize(size);
        QTRY_COMPARE(shownTiles(page).size(), 2);
        checkStatusChips(page);
        QCOMPARE(statusOf(page.results()->tileFor(QStringLiteral("127.0.0.5")))->text(), QStringLiteral("Reachable"));
        QCOMPARE(statusOf(page.results()->tileFor(QStringLiteral("127.0.0.10")))->text(), QStringLiteral("Scanning…"));
        test::saveScreenshot(&page, QStringLiteral("scanner_alive_while_scanning_%1x%2").arg(size.width()).arg(size.height()));

        // The controller's own list must agree with what the layout already showed, so the count
        // stays at two.
        clock->advance(NetworkScannerController::kThrottle_ms);
        QCOMPARE(shownTiles(page).size(), 2);
        last.open();
        QTRY_VERIFY(!c.isScanning());
        QTRY_COMPARE(shownTiles(page).size(), 1);
        checkStatusChips(page);
    }

    // Details that arrive for a host grow its tile and move the tiles below:
    // no two lines of a tile lie on each other, and none leaves its tile.
    void detailsArrivingGrowTheTile_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void detailsArrivingGrowTheTile()
    {
        QFETCH(QSize, size);
        test::Sandbox sandbox;
        waitTask(sandbox.context().devices().initDatabase());
        NetworkScannerServices services = NetworkScannerPage::servicesFor(sandbox.context());
        services.localNetworkPermission = nullptr;
        services.probe = [](QString host) -> QCoro::Task<HostProbeResult> {
            const int last = host.section(u'.', 3).toInt();
            co_return HostProbeResult{last % 2 == 1, 2 + last};
        };
        NetworkScannerPage page(sandbox.context(), services);
        page.resize(size);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        NetworkScannerController &c = page.controller();
        QTRY_VERIFY(!c.products().isEmpty());
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.0.12"));
        waitTask(c.startScan());
        test::settle(&page);
        ScanResultList *list = page.results();
        HostResultTile *tile = list->tileFor(QStringLiteral("127.0.0.1"));
        QVERIFY(tile);
        // The height without details, against which the growth is measured.
        const int before = tile->height();

        // What the enrichment of the host finds, as its update hands it on.
        const ScannedHostPtr host = tile->host();
        host->enrichmentAttempted = true;
        host->reverseHostname = QStringLiteral("rack-switch.lan");
        host->openPorts = {22, 80, 443, 8080};
        host->httpTitle = QStringLiteral("KV-735 Web Management — a title long enough to wrap on a narrow tile");
        host->httpServer = QStringLiteral("lighttpd/1.4.59");
        host->sshBanner = QStringLiteral("SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3");
        host->tlsSubject = QStringLiteral("CN = 127.0.0.1, O = Kelzo Test Bench");
        // Comes after all the fields are written: those are plain assignments, and this is the
        // controller call that follows them, so an update it sets off finds the details complete.
        c.toggleManaged(host, true);
        for (const QString &line : {QStringLiteral("Ports: "), QStringLiteral("Web title: "), QStringLiteral("Server: ")})
            QTRY_VERIFY2(labelStartingWith(tile, line), qPrintable(line));
        // Checked for existence first, because the next line calls a method on the button.
        QTRY_VERIFY(tile->findChild<QPushButton *>(QStringLiteral("openInBrowser")));
        QTRY_VERIFY(tile->findChild<QPushButton *>(QStringLiteral("openInBrowser"))->isVisibleTo(tile));
        QTRY_VERIFY(tile->height() > before);
        QTRY_VERIFY2(layoutProblem(tile).isEmpty(), qPrintable(layoutProblem(tile)));
        QTRY_VERIFY2(rowsApart(page).isEmpty(), qPrintable(rowsApart(page)));
        auto *area = page.findChild<QScrollArea *>(QStringLiteral("scannerScroll"));
        area->ensureWidgetVisible(tile, 0, 0);
        // Checked again because scrolling to the tile can bring other rows into view and shift the
        // layout.
        QTRY_VERIFY2(rowsApart(page).isEmpty(), qPrintable(rowsApart(page)));
        test::saveScreenshot(&page, QStringLiteral("scanner_details_arrived_%1x%2").arg(size.width()).arg(size.height()));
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
        // Pairs the widths with their heights: 800 by 600 and 1920 by 1080.
        page.resize(width, width == 800 ? 600 : 1080);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        NetworkScannerController &c = page.controller();
        QTRY_VERIFY(!c.products().isEmpty());
        c.setAutoEnrich(false);
        c.setStartIp(QStringLiteral("127.0.0.1"));
        c.setEndIp(QStringLiteral("127.0.0.8"));
        waitTask(c.startScan());
        // Only the end moves, so the second sweep covers .1 to .3 and leaves .4 to .8 out.
        c.setEndIp(QStringLiteral("127.0.0.3"));
        waitTask(c.startScan());
        // Three hosts found again plus five kept make eight; hosts found twice are not listed
        // twice, which would give eleven.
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
