// The tools hub and the network scanner page as a user meets them, in a
// network namespace of the test's own: web servers on port 80 of three
// loopback addresses are found by the fast and the thorough sweep, a host is
// marked, given a product and tag and imported; the hand-offs to the wizard
// and the add page, a browser that cannot open, leaving during a scan, and
// marks that outlive a stopped scan and are not dropped unasked; Enrich
// behind a name server that never answers.
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "core/tools/network_scanner/scan_abort.h"
#include "core/tools/network_scanner/scan_run_options.h"
#include "peers/http_peer.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "support/packet_capture.h"
#include "support/ui/home_rows.h"
#include "support/ui/widget_steps.h"
#include "ui/home/home_fixture.h"
#include "ui/tools/network_scanner/host_result_tile.h"
#include "ui/tools/network_scanner/network_scanner_page.h"
#include "ui/tools/network_scanner/scan_result_list.h"
#include "ui/tools/tools_hub_page.h"
#include "ui/widgets/toggle_switch.h"

#include <QCoro/QCoroSignal>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::scanner;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

namespace {

class RefusingOpener : public UrlOpener
{
public:
    // Notes the address before refusing, so a test can check both what was asked for and how the
    // page reports the failure.
    bool openUrl(const QString &url) override
    {
        asked << url;
        return false;
    }
    QStringList asked;
};

// Holds coroutines until the test lets them go on. It opens once and stays open. A coroutine has
// to check isOpen() before it awaits opened(), because a signal sent earlier is not repeated and
// the wait would not end.
class Gate : public QObject
{
    Q_OBJECT
public:
    void open()
    {
        // Set before the signal, so code that runs because of the signal already finds the gate
        // open.
        m_open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return m_open; }
Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

// A failed QVERIFY2 returns from this helper and not from the test that called it, so the caller
// checks for the page it expects afterwards.
void clickCard(QWidget *page, const QString &id)
{
    auto *card = page->findChild<QFrame *>(QStringLiteral("toolCard_") + id);
    QVERIFY2(card, qPrintable(id));
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
}

// Leaves the window at 1920 x 1080; a caller that needs another size afterwards has to set it
// itself.
void shoot(QWidget *window, const QString &name)
{
    window->resize(800, 600);
    kelzo::test::saveScreenshot(window, name + QStringLiteral("_800x600"));
    window->resize(1920, 1080);
    kelzo::test::saveScreenshot(window, name + QStringLiteral("_1920x1080"));
}

// A resolver whose name server never answers: a lookup ends only when the
// scanner gives up on it.
QCoro::Task<std::optional<QString>> silentLookup(QString, const ScanAbort *abort)
{
    // An abort that has fired already would not signal again, so it is checked first. Without an
    // abort object there is nothing to wait for, and the lookup ends at once with no name.
    if (abort && !abort->fired())
        co_await qCoro(abort, &ScanAbort::aborted);
    co_return std::nullopt;
}

// Leaves out labels hidden inside the root. The text is the label's source, so rich text comes
// with its tags, as in "<b>Telnet: </b>".
QStringList shownTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root))
            texts << label->text();
    return texts;
}

// Needs the whole text to match and returns null when no visible label has it. Callers poll it, so
// each try searches afresh and a label that was replaced meanwhile does no harm.
QLabel *labelWithText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text() == text && label->isVisibleTo(root))
            return label;
    return nullptr;
}

} // namespace

class TestScannerPageNetnsPeer : public QObject
{
    Q_OBJECT
private:
    // Keeps the servers listening between the steps of a test; they stay until listenOn80() runs
    // again or the test object goes.
    QList<std::shared_ptr<HttpPeer>> m_web;

    // Lets go of the earlier servers first, since the same addresses and port are bound again.
    // Gives up at the first address that cannot be bound, so true means that all three servers are
    // listening.
    bool listenOn80()
    {
        m_web.clear();
        // The second title holds an HTML entity, so the page has to cope with a title that
        // contains an ampersand.
        const QList<QPair<const char *, const char *>> hosts{
            {"127.0.0.5", "Lobby switch"}, {"127.0.0.12", "Rack &amp; stack"}, {"127.0.0.33", "Encoder 3"}};
        for (const auto &[ip, title] : hosts) {
            auto peer = std::make_shared<HttpPeer>();
            if (!peer->listen(QHostAddress(QString::fromLatin1(ip)), 80))
                return false;
            HttpPeerReply page =
                HttpPeerReply::text(200, QByteArray("<html><title>") + title + "</title></html>", "text/html");
            page.headers.append(qMakePair(QByteArray("Server"), QByteArray("bench-httpd")));
            peer->setDefaultReply(page);
            m_web << peer;
        }
        return true;
    }

    static NetworkScannerPage *scannerOn(Navigator *navigator)
    {
        return kelzo::test::topPage<NetworkScannerPage>(navigator);
    }

    // Types a range of 40 addresses and runs it to the end. Typing must also turn the target into
    // the custom range, even when a documented profile was chosen before. The wait for the end
    // relies on the click having set the scanning state by the time it returns.
    static void sweep(NetworkScannerPage *page)
    {
        kelzo::test::retype(page->findChild<QLineEdit *>(QStringLiteral("startIp")), QStringLiteral("127.0.0.1"));
        kelzo::test::retype(page->findChild<QLineEdit *>(QStringLiteral("endIp")), QStringLiteral("127.0.0.40"));
        QCOMPARE(page->controller().targetProfileId(), QStringLiteral("custom-range"));
        page->findChild<QPushButton *>(QStringLiteral("startScan"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->controller().isScanning(), kelzo::test::kPeerWait_ms);
    }

private Q_SLOTS:
    // Skipping here leaves out each test of the class, the two text tests included. Ports 80 and
    // 23 usually need special rights on Linux and may be in use by the host; a namespace of its
    // own has its own set of ports.
    void initTestCase()
    {
        if (!kelzo::test::inOwnNetworkNamespace())
            QSKIP("needs a network namespace of its own (run through ctest)");
    }

    // One page and one tile serve the whole journey, so later steps build on earlier ones: the
    // mark, product and tag set here are what the hand-offs, the import and the device list must
    // show.
    void fromHomeThroughTheScannerToTheDeviceList()
    {
        QVERIFY(listenOn80());
        test::HomeFixture home;
        MyHomePage *homePage = home.showHome();
        QVERIFY(homePage);
        auto opener = std::make_shared<RefusingOpener>();
        home.context().platform().registerService<UrlOpener>(QStringLiteral("url_launcher"), opener);
        QVariantMap wizardArgs;
        QVariantMap addArgs;
        // The replaced routes keep their arguments and show a blank widget, so each hand-off can
        // be checked without building the real target page.
        home.navigator()->overrideBuilder(QStringLiteral("/tools/av-bulk-provision"),
                                          [&](AppContext &, const QVariantMap &args) -> QWidget * {
                                              wizardArgs = args;
                                              return new QWidget;
                                          });
        home.navigator()->overrideBuilder(QStringLiteral("/AddEditPage"), [&](AppContext &, const QVariantMap &args) -> QWidget * {
            addArgs = args;
            return new QWidget;
        });

        homePage->runMenuEntry(QStringLiteral("Tools"));
        auto *hub = kelzo::test::topPage<ToolsHubPage>(home.navigator());
        QVERIFY(hub);
        QCOMPARE(ToolsHubPage::tools().size(), 2);
        QCOMPARE(ToolsHubPage::tools().first().id, QStringLiteral("av_bulk_provision"));
        shoot(home.window(), QStringLiteral("tools_hub"));

        home.window()->resize(1920, 1080);
        clickCard(hub, QStringLiteral("network_scanner"));
        NetworkScannerPage *page = scannerOn(home.navigator());
        QVERIFY(page);
        QCOMPARE(home.navigator()->topRouteName(), QStringLiteral("/tools/network-scanner"));
        QTRY_VERIFY(!page->controller().products().isEmpty());
        shoot(home.window(), QStringLiteral("scanner_idle"));
        // The picture helper has just left the window 1920 wide, so the wide layout is expected
        // here and the compact one after the resize to 600.
        QVERIFY(!page->compactConfig());
        home.window()->resize(600, 700);
        kelzo::test::settle(home.window());
        QVERIFY(page->compactConfig());
        kelzo::test::saveScreenshot(home.window(), QStringLiteral("scanner_idle_compact_600x700"));
        home.window()->resize(1920, 1080);

        // A documented profile fills the range and shows its set-up banner.
        auto *profile = page->findChild<QComboBox *>(QStringLiteral("sweepProfile"));
        const int switchProfile = profile->findData(QStringLiteral("kv735-736-factory-ip"));
        // Setting the index in code does not emit activated(), which Qt keeps for a choice made by
        // the user, so the signal is sent by hand once the index is right.
        profile->setCurrentIndex(switchProfile);
        Q_EMIT profile->activated(switchProfile);
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("startIp"))->text(), QStringLiteral("192.168.168.254"));
        QVERIFY(page->findChild<QFrame *>(QStringLiteral("integratorBanner"))->isVisible());
        kelzo::test::saveScreenshot(home.window(), QStringLiteral("scanner_profile_banner_1920x1080"));

        // Fast sweep: the three web servers, with their titles.
        sweep(page);
        NetworkScannerController &c = page->controller();
        QCOMPARE(c.aliveCount(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(c.hosts().at(4)->httpTitle.value_or(QString()), QStringLiteral("Lobby switch"),
                                  kelzo::test::kPeerWait_ms);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("statusLine"))->text(), QStringLiteral("Found 3 reachable"));
        QTRY_VERIFY(page->results()->tileFor(QStringLiteral("127.0.0.5")));
        HostResultTile *tile = page->results()->tileFor(QStringLiteral("127.0.0.5"));

        // A browser that cannot open says so.
        tile->findChild<QPushButton *>(QStringLiteral("openInBrowser"))->click();
        // The address carries no port, as 80 is the default for http.
        QCOMPARE(opener->asked, QStringList{QStringLiteral("http://127.0.0.5")});
        QTRY_VERIFY(kelzo::test::shownMessages(page).contains(QStringLiteral("Could not open http://127.0.0.5")));

        // Mark it, choose a product, edit its tag.
        tile->findChild<ToggleSwitch *>(QStringLiteral("managedSwitch"))->click();
        QVERIFY(c.hosts().at(4)->managed);
        auto *chooser = tile->findChild<QComboBox *>(QStringLiteral("productChooser"));
        QTRY_VERIFY(chooser->isVisible());
        // The position in the product list is used as the chooser's row, which requires both to
        // keep the same order.
        int kv735 = -1;
        for (int i = 0; i < c.products().size(); ++i)
            if (c.products().at(i).kvId == QLatin1String("735"))
                kv735 = i;
        chooser->setCurrentIndex(kv735);
        Q_EMIT chooser->activated(kv735);
        auto *tag = tile->findChild<QLineEdit *>(QStringLiteral("tagField"));
        // Nothing has been typed yet: the page proposes the tag itself when the product is chosen,
        // and it ends in 5 as the address does.
        QCOMPARE(tag->text(), QStringLiteral("KV-735-5"));
        kelzo::test::retype(tag, QStringLiteral("Lobby KV-735"));
        QCOMPARE(c.hosts().at(4)->tag, QStringLiteral("Lobby KV-735"));
        // The field keeps its text while the list is rebuilt around it.
        c.setFilter(ScanResultsFilter::all);
        c.setFilter(ScanResultsFilter::alive);
        // Compares pointers: the tile must be the same object after both filter changes, or the
        // tag field and chooser fetched from it earlier could no longer be used.
        QCOMPARE(page->results()->tileFor(QStringLiteral("127.0.0.5")), tile);
        QCOMPARE(tag->text(), QStringLiteral("Lobby KV-735"));
        shoot(home.window(), QStringLiteral("scanner_results"));

        // Hand-offs.
        tile->findChild<QPushButton *>(QStringLiteral("useForProvisioning"))->click();
        // Read straight after the click, so the route has to be opened within it.
        QCOMPARE(wizardArgs.value(QStringLiteral("switchIp")).toString(), QStringLiteral("127.0.0.5"));
        home.navigator()->pop();
        tile->findChild<QPushButton *>(QStringLiteral("addWithEditor"))->click();
        QCOMPARE(addArgs.value(QStringLiteral("mode")).toString(), QStringLiteral("add"));
        QVERIFY(addArgs.value(QStringLiteral("hasPass")).toBool());
        // A variant of another type would give a default item here, and the address check below
        // would then fail.
        const DeviceItem item = addArgs.value(QStringLiteral("item")).value<DeviceItem>();
        QCOMPARE(item.ipaddr.get(), QStringLiteral("127.0.0.5"));
        QCOMPARE(item.tag.get(), QStringLiteral("Lobby KV-735"));
        QCOMPARE(addArgs.value(QStringLiteral("product")).value<ProductItem>().kvId, QStringLiteral("735"));
        home.navigator()->pop();
        // Both pushed routes are gone again and the page beneath them must be the same object,
        // with its scan results.
        QCOMPARE(scannerOn(home.navigator()), page);

        // Import through the review dialog.
        auto *import = page->findChild<QPushButton *>(QStringLiteral("importMarked"));
        QVERIFY(import->isEnabled());
        QCOMPARE(import->text(), QStringLiteral("Import (1)"));
        import->click();
        // The click has returned while the review is still open, so the dialog must not block its
        // caller.
        QDialog *review = kelzo::test::shownWindow<QDialog>(QStringLiteral("importReviewDialog"));
        QVERIFY(review);
        kelzo::test::saveScreenshot(review, QStringLiteral("scanner_import_review"));
        kelzo::test::click(review, QStringLiteral("importButton"));
        QTRY_COMPARE(page->findChild<QLabel *>(QStringLiteral("statusLine"))->text(),
                     QStringLiteral("Imported 1, skipped 0, failed 0"));
        // The host now refers to the device made from it, under the tag typed before the import.
        QCOMPARE(c.hosts().at(4)->existingDeviceTag.value_or(QString()), QStringLiteral("Lobby KV-735"));
        QTRY_VERIFY(labelWithText(tile, QStringLiteral("Already managed as \"Lobby KV-735\"")));

        // Thorough sweep: the same three, the imported one in the list.
        page->findChild<QPushButton *>(QStringLiteral("tuningDepth"))->click();
        QCOMPARE(c.tuningProfile(), ScanTuningProfile::thorough);
        sweep(page);
        QCOMPARE(c.aliveCount(), 3);
        QCOMPARE(c.switchCandidateIps(), (QStringList{"127.0.0.12", "127.0.0.33"}));
        shoot(home.window(), QStringLiteral("scanner_results_thorough"));

        // Clear all asks first.
        page->findChild<QPushButton *>(QStringLiteral("clearAll"))->click();
        QDialog *clear = kelzo::test::shownWindow<QDialog>(QStringLiteral("clearAllDialog"));
        QVERIFY(clear);
        QVERIFY(clear->findChild<QLabel *>(QStringLiteral("messageText"))->text().startsWith(QStringLiteral("Remove all 40 cached hosts")));
        kelzo::test::saveScreenshot(clear, QStringLiteral("scanner_clear_all"));
        kelzo::test::click(clear, QStringLiteral("cancelButton"));
        QCOMPARE(c.hosts().size(), 40);

        // Back home: the list shows the imported device.
        home.navigator()->maybePop();
        // No question is answered on the way out, so with the scan over and the host imported the
        // page has to close directly.
        QTRY_VERIFY(kelzo::test::topPage<ToolsHubPage>(home.navigator()));
        home.navigator()->maybePop();
        MyHomePage *back = kelzo::test::topPage<MyHomePage>(home.navigator());
        QVERIFY(back);
        QTRY_COMPARE(kelzo::test::homeRowCount(back), 1);
        QCOMPARE(home.devices().allDevices.first().tag.get(), QStringLiteral("Lobby KV-735"));
        QCOMPARE(home.devices().allDevices.first().kvId.get(), QStringLiteral("735"));
        kelzo::test::saveScreenshot(home.window(), QStringLiteral("home_after_import_1920x1080"));
    }

    // Leaving while a scan runs asks first; "Stay" keeps scanning, "Leave"
    // stops the scan and closes the page.
    void leavingDuringAScan()
    {
        test::HomeFixture home;
        QVERIFY(home.showHome());
        Gate gate;
        NetworkScannerServices services = NetworkScannerPage::servicesFor(home.context());
        // After the wait nothing captured is read any more: captures live in the lambda object and
        // not in the coroutine, and the page that holds the lambda can be gone by then.
        services.probe = [&gate](QString) -> QCoro::Task<HostProbeResult> {
            if (!gate.isOpen())
                co_await qCoro(&gate, &Gate::opened);
            co_return HostProbeResult{};
        };
        auto *page = new NetworkScannerPage(home.context(), services);
        home.navigator()->push(page, QStringLiteral("/tools/network-scanner"));
        QPointer<NetworkScannerPage> alive(page);
        kelzo::test::retype(page->findChild<QLineEdit *>(QStringLiteral("startIp")), QStringLiteral("127.0.0.1"));
        kelzo::test::retype(page->findChild<QLineEdit *>(QStringLiteral("endIp")), QStringLiteral("127.0.0.30"));
        page->findChild<QPushButton *>(QStringLiteral("startScan"))->click();
        // No probe can finish while the gate is closed, so the count climbs to the full range of
        // 30 and stays there, which makes the texts below predictable.
        QTRY_COMPARE(page->controller().probingCount(), 30);
        QVERIFY(page->findChild<QFrame *>(QStringLiteral("scanProgressCard"))->isVisible());
        QTRY_VERIFY(labelWithText(page, QStringLiteral("30 probing")));
        // Compares the beginning only, because what follows the last dot changes while the scan
        // runs.
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("phaseLabel"))->text().startsWith(QStringLiteral("Probing subnet · 0/30 · 0 alive · ")));
        shoot(home.window(), QStringLiteral("scanner_progress"));

        QVERIFY(!home.navigator()->maybePop());
        QDialog *ask = kelzo::test::shownWindow<QDialog>(QStringLiteral("leaveScannerDialog"));
        QVERIFY(ask);
        // The first dialog must be gone before the second is looked up, as both have the same
        // object name.
        QPointer<QDialog> first(ask);
        kelzo::test::click(ask, QStringLiteral("stayButton"));
        QTRY_VERIFY(!first);
        QVERIFY(page->controller().isScanning());
        QCOMPARE(scannerOn(home.navigator()), page);

        // The Escape key must lead to the same question as maybePop() did.
        QTest::keyClick(page, Qt::Key_Escape);
        ask = kelzo::test::shownWindow<QDialog>(QStringLiteral("leaveScannerDialog"));
        QVERIFY(ask);
        QVERIFY(ask->findChild<QLabel *>(QStringLiteral("messageText"))->text().startsWith(QStringLiteral("A scan is in progress")));
        kelzo::test::click(ask, QStringLiteral("leaveButton"));
        QTRY_VERIFY(kelzo::test::topPage<MyHomePage>(home.navigator()));
        // Null means that the page was deleted and not merely taken off the screen.
        QTRY_VERIFY(!alive);
        // Opened once the page is gone: the held probes now resume without it, and delivering the
        // pending events makes any late effect show within this test.
        gate.open();
        kelzo::test::deliverPending();
    }

    // A marked host keeps its mark, product and tag through a sweep stopped
    // before it answered again: it stays reachable, the toolbar's marked
    // count and the import button agree, and Escape (in the tag field too)
    // asks before leaving drops them.
    void marksSurviveAStoppedScan()
    {
        QVERIFY(listenOn80());
        test::HomeFixture home;
        QVERIFY(home.showHome());
        Gate gate;
        // False during the first sweep, which finds the hosts, and true from the second on, so
        // that one hangs at the gate until it is opened.
        bool holdProbes = false;
        NetworkScannerServices services = NetworkScannerPage::servicesFor(home.context());
        // The sweep's own probe, held at the gate while asked to.
        services.probe = [&gate, &holdProbes](QString host) -> QCoro::Task<HostProbeResult> {
            if (holdProbes && !gate.isOpen())
                co_await qCoro(&gate, &Gate::opened);
            const ScanRunOptions fast = ScanRunOptions::forProfile(ScanTuningProfile::fast);
            const HostProbe::Options options{fast.probePorts, fast.probeTimeout_ms};
            QCoro::Task<HostProbeResult> probe = HostProbe::probe(std::move(host), options);
            co_return co_await std::move(probe);
        };
        auto *page = new NetworkScannerPage(home.context(), services);
        home.navigator()->push(page, QStringLiteral("/tools/network-scanner"));
        QPointer<NetworkScannerPage> alive(page);
        NetworkScannerController &c = page->controller();
        QTRY_VERIFY(!c.products().isEmpty());
        sweep(page);
        QCOMPARE(c.aliveCount(), 3);
        QTRY_VERIFY(page->results()->tileFor(QStringLiteral("127.0.0.5")));
        HostResultTile *tile = page->results()->tileFor(QStringLiteral("127.0.0.5"));
        tile->findChild<ToggleSwitch *>(QStringLiteral("managedSwitch"))->click();
        auto *chooser = tile->findChild<QComboBox *>(QStringLiteral("productChooser"));
        QTRY_VERIFY(chooser->isVisible());
        int kv735 = -1;
        for (int i = 0; i < c.products().size(); ++i)
            if (c.products().at(i).kvId == QLatin1String("735"))
                kv735 = i;
        QVERIFY(kv735 >= 0);
        chooser->setCurrentIndex(kv735);
        Q_EMIT chooser->activated(kv735);
        auto *tag = tile->findChild<QLineEdit *>(QStringLiteral("tagField"));
        kelzo::test::retype(tag, QStringLiteral("Lobby switch"));
        auto *summary = page->findChild<QLabel *>(QStringLiteral("resultsSummary"));
        auto *import = page->findChild<QPushButton *>(QStringLiteral("importMarked"));
        // The state before the second sweep; the same summary has to come back after that sweep is
        // stopped.
        QTRY_COMPARE(summary->text(), QStringLiteral("3 alive · 0 last seen · 1 marked"));
        QCOMPARE(import->text(), QStringLiteral("Import (1)"));

        // Stopped while every address is still being probed.
        holdProbes = true;
        page->findChild<QPushButton *>(QStringLiteral("startScan"))->click();
        // Stopping waits until all 40 probes are held, so not one host has answered again when the
        // scan is stopped.
        QTRY_COMPARE(c.probingCount(), 40);
        page->findChild<QPushButton *>(QStringLiteral("stopScan"))->click();
        // The held probes can end now, but after the stop, so their results come too late for this
        // sweep.
        gate.open();
        QTRY_VERIFY(!c.isScanning());

        const ScannedHostPtr host = page->results()->tileFor(QStringLiteral("127.0.0.5"))->host();
        QVERIFY(host->managed);
        // A new sweep puts the earlier results in doubt, and stopping it before any answer must
        // bring them back: the host is neither stale nor unknown, and the count is still 3.
        QVERIFY(!host->stale);
        QCOMPARE(host->state, ScannedHostState::alive);
        QCOMPARE(host->tag, QStringLiteral("Lobby switch"));
        QCOMPARE(c.aliveCount(), 3);
        QTRY_COMPARE(summary->text(), QStringLiteral("3 alive · 0 last seen · 1 marked"));
        QCOMPARE(import->text(), QStringLiteral("Import (1)"));
        QVERIFY(import->isEnabled());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("statusLine"))->text(), QStringLiteral("Scan stopped · 3 reachable"));
        // Fetched again, as the second sweep may have rebuilt the tiles; the tag field is looked
        // up anew below for the same reason.
        tile = page->results()->tileFor(QStringLiteral("127.0.0.5"));
        QCOMPARE(tile->findChild<QLabel *>(QStringLiteral("hostStatus"))->text(), QStringLiteral("Reachable"));
        QTRY_VERIFY(tile->findChild<ToggleSwitch *>(QStringLiteral("managedSwitch"))->isVisible());
        QVERIFY(tile->findChild<ToggleSwitch *>(QStringLiteral("managedSwitch"))->isChecked());
        QCOMPARE(tile->findChild<QLineEdit *>(QStringLiteral("tagField"))->text(), QStringLiteral("Lobby switch"));
        home.window()->resize(800, 600);
        kelzo::test::saveScreenshot(home.window(), QStringLiteral("scanner_stopped_marked_800x600"));
        home.window()->resize(1600, 1000);
        kelzo::test::saveScreenshot(home.window(), QStringLiteral("scanner_stopped_marked_1600x1000"));

        // Escape in the tag field asks; "Stay" keeps everything.
        home.window()->activateWindow();
        // A widget has keyboard focus only in the active window, so without this the wait for the
        // tag field's focus could not succeed.
        QVERIFY(QTest::qWaitForWindowActive(home.window()));
        tag = tile->findChild<QLineEdit *>(QStringLiteral("tagField"));
        tag->setFocus();
        QTRY_VERIFY(tag->hasFocus());
        QTest::keyClick(tag, Qt::Key_Escape);
        QDialog *ask = kelzo::test::shownWindow<QDialog>(QStringLiteral("leaveScannerDialog"));
        QVERIFY(ask);
        // No scan is running now, so the question speaks of the marked host, while during a scan
        // it begins with the scan in progress.
        QCOMPARE(ask->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("Leaving drops the marked host and the product, tag and login chosen for it. Leave anyway?"));
        QPointer<QDialog> first(ask);
        kelzo::test::click(ask, QStringLiteral("stayButton"));
        QTRY_VERIFY(!first);
        QCOMPARE(scannerOn(home.navigator()), page);
        QVERIFY(host->managed);
        QCOMPARE(host->tag, QStringLiteral("Lobby switch"));

        // "Leave" goes.
        QVERIFY(!home.navigator()->maybePop());
        // Leaving is asked about afresh: the earlier "Stay" answered that one attempt and is not
        // remembered.
        ask = kelzo::test::shownWindow<QDialog>(QStringLiteral("leaveScannerDialog"));
        QVERIFY(ask);
        kelzo::test::click(ask, QStringLiteral("leaveButton"));
        QTRY_VERIFY(kelzo::test::topPage<MyHomePage>(home.navigator()));
        QTRY_VERIFY(!alive);
    }

    // Behind a name server that never answers, Enrich after a sweep without
    // it gives each host its web title, and the one with a telnet service its
    // banner; no host gets a name.
    void enrichBehindASilentNameServer()
    {
        QVERIFY(listenOn80());
        // Listens on the address that also serves the "Lobby switch" page, so this one host has
        // both a web title and a banner to find.
        QTcpServer telnet;
        QVERIFY(telnet.listen(QHostAddress(QStringLiteral("127.0.0.5")), 23));
        connect(&telnet, &QTcpServer::newConnection, &telnet, [&telnet] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left. Each socket deletes itself after it disconnects.
            while (QTcpSocket *s = telnet.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                // The line break in front and the space behind are part of what is sent; the tile
                // is expected to show "KV-735 login:" without them.
                s->write("\r\nKV-735 login: ");
            }
        });
        test::HomeFixture home;
        QVERIFY(home.showHome());
        NetworkScannerServices services = NetworkScannerPage::servicesFor(home.context());
        services.reverseName = silentLookup;
        auto *page = new NetworkScannerPage(home.context(), services);
        home.navigator()->push(page, QStringLiteral("/tools/network-scanner"));
        NetworkScannerController &c = page->controller();
        QTRY_VERIFY(!c.products().isEmpty());
        // Turned off through the page's own switch, so the sweep finds the three hosts but leaves
        // their details open, and the button offers exactly those: "Enrich (3)".
        page->findChild<ToggleSwitch *>(QStringLiteral("enrichSwitch"))->click();
        QVERIFY(!c.autoEnrich());
        sweep(page);
        QCOMPARE(c.aliveCount(), 3);
        auto *enrich = page->findChild<QPushButton *>(QStringLiteral("enrichNow"));
        QTRY_VERIFY(enrich->isVisible());
        QCOMPARE(enrich->text(), QStringLiteral("Enrich (3)"));

        enrich->click();
        // The lookup does not end by itself, so this passes only if the scanner gives up on it
        // within the waiting time and still completes the other details.
        QTRY_VERIFY_WITH_TIMEOUT(!c.isScanning(), kelzo::test::kPeerWait_ms);
        QTRY_COMPARE(page->findChild<QLabel *>(QStringLiteral("statusLine"))->text(),
                     QStringLiteral("Enrichment complete · 3 reachable"));
        QTRY_VERIFY(page->results()->tileFor(QStringLiteral("127.0.0.5")));
        const QStringList lobby = shownTexts(page->results()->tileFor(QStringLiteral("127.0.0.5")));
        QVERIFY2(lobby.contains(QStringLiteral("<b>Web title: </b>Lobby switch")), qPrintable(lobby.join(u'|')));
        QVERIFY2(lobby.contains(QStringLiteral("<b>Telnet: </b>KV-735 login:")), qPrintable(lobby.join(u'|')));
        // The label is rich text, where an ampersand has to be written as an entity to appear as
        // one.
        QVERIFY(shownTexts(page->results()->tileFor(QStringLiteral("127.0.0.12")))
                    .contains(QStringLiteral("<b>Web title: </b>Rack &amp; stack")));
        // Goes through the whole list of 40, including the addresses that did not answer.
        for (const ScannedHostPtr &host : c.hosts())
            QVERIFY(!host->reverseHostname);
        // The button disappears once no reachable host is left to enrich.
        QVERIFY(!enrich->isVisible());
        home.window()->resize(800, 600);
        kelzo::test::settle(home.window());
        // The small window shows the first host's details rather than the form.
        page->findChild<QScrollArea *>(QStringLiteral("scannerScroll"))
            ->ensureWidgetVisible(page->results()->tileFor(QStringLiteral("127.0.0.5")), 0, 0);
        kelzo::test::saveScreenshot(home.window(), QStringLiteral("scanner_enriched_silent_resolver_800x600"));
        home.window()->resize(1600, 1000);
        kelzo::test::saveScreenshot(home.window(), QStringLiteral("scanner_enriched_silent_resolver_1600x1000"));
    }

    void elapsedAndPhaseTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // The rows stand on both sides of the change to minutes: 59 stays in seconds, 60 keeps its
        // zero seconds, and 75 splits into 60 and 15.
        QTest::newRow("59 s") << 59 << "59s";
        QTest::newRow("60 s") << 60 << "1m 0s";
        QTest::newRow("75 s") << 75 << "1m 15s";
    }
    void elapsedAndPhaseTexts()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(NetworkScannerPage::formatElapsed(seconds), text);
    }

    void lastSeenTexts()
    {
        const QDate today(2026, 5, 10);
        // The current day is passed in, so the result does not depend on the clock. The same day
        // gives "today" and another one its day and month without leading zeros, while the time
        // keeps two digits: 9:05 reads 09:05.
        QCOMPARE(HostResultTile::formatLastSeen(QDateTime(today, QTime(9, 5)), today), QStringLiteral("today 09:05"));
        QCOMPARE(HostResultTile::formatLastSeen(QDateTime(QDate(2026, 3, 3), QTime(9, 5)), today), QStringLiteral("3/3 09:05"));
    }
};

QTEST_MAIN(TestScannerPageNetnsPeer)
#include "tst_scanner_page_netns_peer.moc"
