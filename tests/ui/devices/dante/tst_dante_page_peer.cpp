// The Dante page against fake Dante devices on loopback and a scripted
// DNS-SD browser: discovery fills the Devices tab, a manual device is added,
// rows are routed, rechecked and cleared over ARC, sheets are imported and
// applied in bulk runs that stop on request, presets are saved and applied
// again, and the diff against the last-known snapshot is shown.
#include "dante_page_host.h"

#include "core/dante/dante_discovery.h"
#include "core/dante/dante_session_store.h"
#include "core/dante/family.h"
#include "core/mcp/domains/dante/mcp_dante_operations.h"
#include "peers/dante/fake_dante_device.h"
#include "support/ui/widget_steps.h"

#include <QClipboard>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace kelzo;
using namespace kelzo::dante;
using test::click;
using test::DantePageHost;
using test::FakeDanteDevice;
using test::FakeDnsSdBrowser;
using test::waitTask;

namespace {

// Builds the resolved service as a browser would report it. ARC gets port 4440 and every other
// type 4455, so a new service type with another port needs its own case here.
DnsSdService service(const QString &type, const QString &name, const QHostAddress &address,
                     QMap<QString, QByteArray> txt = {})
{
    DnsSdService s;
    s.type = type;
    s.name = name;
    s.address = address;
    s.addresses = {address};
    s.port = type == DanteDiscovery::kArcType ? 4440 : 4455;
    s.txt = std::move(txt);
    return s;
}

// A device with its ARC advert and one CHAN advert per channel (ids from 1).
void announceDevice(FakeDnsSdBrowser &browser, const QString &name, const QHostAddress &address,
                    const QStringList &channels, const QByteArray &rate = "48000",
                    const QByteArray &routerVers = "4.4.1.3")
{
    // A failed QVERIFY returns from this helper only; the calling test goes on, though it is
    // already marked as failed. Calling the helper again for a known name announces the device
    // anew, which tests use to change its channels, rate or version.
    QVERIFY(browser.announce(service(DanteDiscovery::kArcType, name, address, {{"router_vers", routerVers}})));
    // Index 0 becomes id 1: for Stage-Box with In 1 and In 2 the second advert is "In 2@Stage-Box"
    // with id 2.
    for (qsizetype i = 0; i < channels.size(); ++i)
        QVERIFY(browser.announce(service(DanteDiscovery::kChanType, channels[i] + QLatin1Char('@') + name, address,
                                         {{"id", QByteArray::number(i + 1)}, {"rate", rate}})));
}

// Tells only whether the widget exists below the parent. It may be hidden, for example on a tab
// that is not selected.
QWidget *shown(QWidget *parent, const QString &name)
{
    return parent->findChild<QWidget *>(name);
}

// A missing parent or label gives an empty text instead of a crash, so it can be polled while
// cards are being drawn again.
QString textOf(QWidget *parent, const QString &name)
{
    auto *label = parent ? parent->findChild<QLabel *>(name) : nullptr;
    return label ? label->text() : QString();
}

// The key is "device|channel id" of the receiving side, such as "Stage-Box|1". The result is null
// while no such row is drawn.
QWidget *row(MainPage *page, const QString &key)
{
    return shown(page, QStringLiteral("routingRow_") + key);
}

// Picks the TX choice of that text in the row's drop-down, as a user would.
bool pickTx(MainPage *page, const QString &key, const QString &choice)
{
    // False means that the row, its drop-down or the choice is missing. Nothing has been sent in
    // that case.
    QWidget *card = row(page, key);
    auto *combo = card ? card->findChild<QComboBox *>(QStringLiteral("txSource")) : nullptr;
    if (!combo)
        return false;
    const int index = combo->findText(choice);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    // Setting the index from code does not emit activated, the signal that stands for a user's
    // choice, so it is emitted here.
    Q_EMIT combo->activated(index);
    return true;
}

void clickRowButton(MainPage *page, const QString &key, const QString &button)
{
    QWidget *card = row(page, key);
    QVERIFY2(card, qPrintable(key));
    auto *tool = card->findChild<QToolButton *>(button);
    // A click on a disabled button does nothing, so the enabled state is checked first; otherwise
    // a test would only fail later, while waiting for a message.
    QVERIFY2(tool && tool->isEnabled(), qPrintable(button));
    tool->click();
}

// Odd channels take Mic 1 and even ones Mic 2. Channels 3 to 6 have no name, and openWithDevices
// announces only ids 1 and 2, so those routes are known by number alone. The closing newline
// matters to the test that compares the pasted text.
const QString kSixRoutes = QStringLiteral(
    "rxDevice,rxChannelId,rxChannelName,txDevice,txChannel\n"
    "Stage-Box,1,In 1,Desk,Mic 1\nStage-Box,2,In 2,Desk,Mic 2\nStage-Box,3,,Desk,Mic 1\n"
    "Stage-Box,4,,Desk,Mic 2\nStage-Box,5,,Desk,Mic 1\nStage-Box,6,,Desk,Mic 2\n");

} // namespace

// Each test gets its own host, browser and two fake devices from init, so routes and stored
// records do not carry over. Most tests start with openWithDevices, act through the page's widgets
// or menu entries, and then compare three places: the page's grid, the fake device's subscriptions
// and the stored record.
class TestDantePagePeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<DantePageHost> m_host;
    std::unique_ptr<FakeDnsSdBrowser> m_browser;
    std::unique_ptr<FakeDanteDevice> m_stage;
    std::unique_ptr<FakeDanteDevice> m_desk;

    // A page whose discovery found Stage-Box (In 1, In 2) and Desk (Mic 1, Mic 2).
    MainPage *openWithDevices(const QString &data = QString())
    {
        // The data is the record's stored JSON. It has to be in the record before the page opens,
        // so that the page starts with those routes, presets or manual devices.
        const DeviceItem record = m_host->storedEntry(QStringLiteral("Rack Dante"), data);
        MainPage *page = m_host->open(record, m_browser.get());
        // Adverts are announced only once the page is scanning. Null goes back to the caller when
        // the page does not open or does not reach that phase, so each caller checks the pointer
        // first.
        if (!page || !QTest::qWaitFor([&] { return page->phase() == DanteDiscoveryPhase::scanning; }, 5000))
            return nullptr;
        announceDevice(*m_browser, QStringLiteral("Stage-Box"), m_stage->address(), {"In 1", "In 2"});
        announceDevice(*m_browser, QStringLiteral("Desk"), m_desk->address(), {"Mic 1", "Mic 2"});
        // At least two and not exactly two, because a record with manual devices adds its own to
        // the list. There is no wait here: the list must already be filled when announce returns.
        return page->devices().size() >= 2 ? page : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_host = std::make_unique<DantePageHost>();
        m_browser = std::make_unique<FakeDnsSdBrowser>();
        m_stage = std::make_unique<FakeDanteDevice>();
        m_desk = std::make_unique<FakeDanteDevice>();
        QVERIFY(m_stage->isBound() && m_desk->isBound());
    }
    void cleanup()
    {
        // The host goes first, because its page may still use the browser and talk to the devices.
        // They are destroyed only after it.
        m_host.reset();
        m_stage.reset();
        m_desk.reset();
        m_browser.reset();
    }

    void discoversAddsRoutesRechecksAndClears()
    {
        MainPage *page = openWithDevices();
        QVERIFY(page);
        QCOMPARE(page->scaffold()->title(), QStringLiteral("Rack Dante"));
        m_host->screenshot(QStringLiteral("dante_page_devices"));

        // A manual device, added through the app bar's button.
        page->addButton()->click();
        QDialog *add = DantePageHost::dialog(QStringLiteral("danteAddDialog"));
        QVERIFY(add);
        // The spaces around the name are there on purpose: the message below must name "Booth"
        // without them.
        add->findChild<QLineEdit *>(QStringLiteral("manualName"))->setText(QStringLiteral("  Booth "));
        add->findChild<QLineEdit *>(QStringLiteral("manualIp"))->setText(QStringLiteral("127.0.0.99"));
        DantePageHost::screenshotOf(add, QStringLiteral("dante_dialog_add_device"));
        click(add, QStringLiteral("addButton"));
        QTRY_COMPARE(m_host->message(), QStringLiteral("Added Booth"));
        // Two discovered devices and the manual one. The list is complete at once, while the cards
        // follow when the event loop turns, hence the retrying checks after it.
        QCOMPARE(page->devices().size(), 3);
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("deviceCard_Booth")));
        QTRY_VERIFY(shown(page, QStringLiteral("deviceCard_Stage-Box")));
        // One write for one added device: the adverts that came before it must not have caused
        // any.
        QCOMPARE(page->manualDeviceWrites(), 1);
        // Expanded cards list the channels.
        shown(page, QStringLiteral("deviceCard_Stage-Box"))->findChild<QToolButton *>(QStringLiteral("expand"))->click();
        QVERIFY(shown(page, QStringLiteral("deviceCard_Stage-Box"))->findChild<QWidget *>(QStringLiteral("channels")));
        m_host->screenshot(QStringLiteral("dante_page_devices_manual"));

        page->selectTab(1);
        QVERIFY(row(page, QStringLiteral("Stage-Box|1")));
        // From here the route goes the whole way: drop-down, page, ARC exchange, fake device. The
        // message marks the end of that path, and the device and the grid are compared after it.
        QVERIFY(pickTx(page, QStringLiteral("Stage-Box|1"), QStringLiteral("Desk / Mic 2")));
        // The busy mark is set during the pick itself, before any reply, and only on the row that
        // was picked.
        QVERIFY(page->isRowBusy(QStringLiteral("Stage-Box|1")));
        QVERIFY(!page->isRowBusy(QStringLiteral("Stage-Box|2")));
        QTRY_VERIFY_WITH_TIMEOUT(m_host->message().startsWith(QStringLiteral("Subscribed ")), 5000);
        QCOMPARE(m_stage->subscriptions.value(1), (FakeDanteDevice::Route{"Mic 2", "Desk"}));
        QCOMPARE(m_stage->framesOf(0x3010).size() + m_stage->framesOf(0x3014).size() > 0
                     || !m_stage->frames.isEmpty(),
                 true);
        QCOMPARE(page->optimistic().value(QStringLiteral("Stage-Box|1")).txChannel, QStringLiteral("Mic 2"));
        QVERIFY(!page->isBusy());
        m_host->screenshot(QStringLiteral("dante_page_routing"));

        // The recheck asks the device what it holds. The route was applied above, so the answer
        // matches the grid and raises the confidence to verified.
        clickRowButton(page, QStringLiteral("Stage-Box|1"), QStringLiteral("recheckRow"));
        QTRY_VERIFY_WITH_TIMEOUT(m_host->message().startsWith(QStringLiteral("Recheck ")), 5000);
        QCOMPARE(m_host->message(), QStringLiteral("Recheck Stage-Box \u00B7 In 1: verified"));
        QCOMPARE(page->optimistic().value(QStringLiteral("Stage-Box|1")).confidence, DanteSubConfidence::verified);

        waitTask(page->runMenuEntry(QStringLiteral("debug")));
        // The row's debug text now begins with a query entry, the recheck being the last exchange.
        // This must therefore run before the row is cleared.
        QVERIFY(page->arcDebug(QStringLiteral("Stage-Box|1")).startsWith(QStringLiteral("query[wrap2830]: ")));
        QTRY_VERIFY(row(page, QStringLiteral("Stage-Box|1"))->findChild<QLabel *>(QStringLiteral("rowDebug")));
        m_host->screenshot(QStringLiteral("dante_page_routing_debug"));

        clickRowButton(page, QStringLiteral("Stage-Box|1"), QStringLiteral("clearRow"));
        QTRY_VERIFY_WITH_TIMEOUT(m_host->message().startsWith(QStringLiteral("Cleared ")), 5000);
        // Clearing must remove the route in both places, on the device and in the page's grid.
        QVERIFY(!m_stage->subscriptions.contains(1));
        QVERIFY(!page->optimistic().contains(QStringLiteral("Stage-Box|1")));

        // What the page saved is in the stored record.
        const qint64 id = page->device()->item.id.get();
        // Read back through the host and not from the page, so this shows what was really written.
        const DeviceItem stored = m_host->stored(id);
        QVERIFY(stored.data.get().contains(QStringLiteral("Booth")));
    }

    // Two rows at once: each keeps its own busy mark until its own exchange ends.
    void rowsKeepTheirOwnBusyMark()
    {
        const QString first = QStringLiteral("Stage-Box|1");
        const QString second = QStringLiteral("Stage-Box|2");
        // Maps each row to its neighbour, so that the checks below work whichever of the two ends
        // first.
        const QMap<QString, QString> other{{first, second}, {second, first}};
        const QMap<QString, QString> subscribed{{first, QStringLiteral("Subscribed Stage-Box \u00B7 In 1 ")},
                                                {second, QStringLiteral("Subscribed Stage-Box \u00B7 In 2 ")}};
        MainPage *page = openWithDevices();
        QVERIFY(page);
        page->selectTab(1);
        // The spy has to exist before the first pick, or the two starting marks would be missing
        // from the count of four at the end.
        QSignalSpy marks(page, &MainPage::rowBusyChanged);
        // The row whose mark went first, what the page said then, and whether
        // the other row was still busy at that moment. Which row ends first
        // depends on the replies: one that comes late costs its row a second
        // try in the other framing.
        QString firstDone;
        QString saidThen;
        bool otherStillBusy = false;
        // The message and the other row's state are taken inside the signal. Once the wait loop
        // below gets control again, the second row may have ended as well and replaced both.
        connect(page, &MainPage::rowBusyChanged, this, [&](const QString &key, bool busy) {
            // Starting marks are passed over, and after the first ending mark nothing is recorded
            // any more.
            if (busy || !firstDone.isEmpty())
                return;
            firstDone = key;
            saidThen = m_host->message();
            otherStillBusy = page->isRowBusy(other.value(key));
        });
        QVERIFY(pickTx(page, first, QStringLiteral("Desk / Mic 1")));
        QVERIFY(pickTx(page, second, QStringLiteral("Desk / Mic 2")));
        QVERIFY(page->isRowBusy(first) && page->isRowBusy(second));
        // The rows are drawn again once the loop turns, before any reply can come.
        QCoreApplication::sendPostedEvents();
        // sendPostedEvents delivers the posted redraws without reading sockets, so both exchanges
        // must still be open and both drop-downs disabled.
        QVERIFY(!row(page, first)->findChild<QComboBox *>()->isEnabled());
        QVERIFY(!row(page, second)->findChild<QComboBox *>()->isEnabled());
        // The first signals seen by the spy were the two starts, so its count alone does not tell
        // that a row has ended. The loop waits for further signals until the handler has noted
        // one.
        while (firstDone.isEmpty())
            QVERIFY(marks.wait(test::kPeerWait_ms));
        // One row's exchange has ended, and with it only that row's mark.
        QVERIFY2(saidThen.startsWith(subscribed.value(firstDone)), qPrintable(saidThen));
        QVERIFY(otherStillBusy);
        // Both saves may end on one read of the store: the other row can be
        // done by now, and then its card is no longer drawn busy.
        const QString pending = other.value(firstDone);
        if (page->isRowBusy(pending)) {
            // The redraw after a changed mark is posted too. Without this the cards would still
            // show the state before the first row ended.
            QCoreApplication::sendPostedEvents();
            QVERIFY(row(page, firstDone)->findChild<QComboBox *>()->isEnabled());
            QVERIFY(!row(page, pending)->findChild<QComboBox *>()->isEnabled());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), test::kPeerWait_ms);
        QCOMPARE(marks.size(), 4);
        // The starts come in the order of the picks and the ends in the order noted by the
        // handler. With row 2 ending first, the list is 1 on, 2 on, 2 off, 1 off.
        const QList<QPair<QString, bool>> order{{first, true}, {second, true}, {firstDone, false}, {pending, false}};
        for (qsizetype i = 0; i < order.size(); ++i)
            QCOMPARE((QPair<QString, bool>{marks.at(i).at(0).toString(), marks.at(i).at(1).toBool()}), order.at(i));
        QCOMPARE(m_stage->subscriptions.size(), 2);
    }

    // Back (the page freed at once) while a bulk apply sends its third route:
    // the run ends without the page, nothing of the page that went is read,
    // and the routes it applied are stored as the grid and the last-known map.
    void pageLeftDuringABulkApply()
    {
        MainPage *page = openWithDevices();
        QVERIFY(page);
        page->selectTab(1);
        // Taken now, because the page no longer exists when the stored record is read.
        const qint64 id = page->device()->item.id.get();
        DantePageHost *host = m_host.get();
        // The fake device calls this while it handles a route command. Leaving at channel 3 frees
        // the page with two routes answered and the third still under way. The lambda captures the
        // host and not the page, which it destroys.
        m_stage->onRouteCommand = [host](int channel) {
            if (channel == 3)
                host->leavePageAtOnce();
        };
        QGuiApplication::clipboard()->setText(kSixRoutes);
        // A QCoro task starts running when it is called and comes back at its first suspension,
        // here the open dialog. That is why the dialog can be looked up on the next line, and why
        // the task is kept to be waited for later.
        QCoro::Task<> import = page->runMenuEntry(QStringLiteral("import"));
        QDialog *paste = DantePageHost::dialog(QStringLiteral("danteImportDialog"));
        QVERIFY(paste);
        click(paste, QStringLiteral("importButton"));
        QDialog *choice = DantePageHost::dialog(QStringLiteral("danteImportChoiceDialog"));
        QVERIFY(choice);
        click(choice, QStringLiteral("applyButton"));
        // The page is freed during this wait, so from here on only the host, the fake devices and
        // the stored record may be used.
        waitTask(std::move(import));
        QVERIFY(m_stage->subscriptions.contains(3));

        // A new store over a freshly read record sees only what was saved, with no state left from
        // the page.
        DanteSessionStore stored(std::make_shared<DeviceItem>(m_host->stored(id)),
                                 DanteRecordAccess::of(m_host->context().devices()));
        const DanteSessionStore::SubMap lastKnown = stored.loadLastKnownSubs();
        QCOMPARE(stored.loadOptimisticSubs(), lastKnown);
        // The six imported routes; those sent before the page went carry what the run found.
        QCOMPARE(lastKnown.size(), 6);
        // Channels 1 and 2 were answered before the page went, so their outcome must be stored.
        // Channel 3 was in flight, and its confidence is left open here.
        for (int channel : {1, 2})
            QVERIFY(lastKnown.value(QStringLiteral("Stage-Box|%1").arg(channel)).confidence != DanteSubConfidence::unknown);
        // A route stored with a known confidence must be on the device exactly so. Routes that are
        // still unknown were imported but may never have been sent, so they are passed over.
        for (const DanteSubscription &route : lastKnown)
            if (route.confidence != DanteSubConfidence::unknown)
                QCOMPARE(m_stage->subscriptions.value(int(route.rxChannelId)),
                         (FakeDanteDevice::Route{route.txChannel, route.txDevice}));
    }

    // A grid stored as verified, six routes on the device, and Back while
    // "Clear all visible RX" sends its third clear: the route in flight is
    // answered and stored like the two before it, no further route is sent,
    // and the stored grid and last-known map show what the device holds.
    void pageLeftDuringClearAllMatchesTheDevice()
    {
        // The same six routes go into the record's JSON and onto the fake device, so that both
        // agree before the run. Any difference afterwards comes from the clearing.
        Json routes = Json::array();
        for (int channel = 1; channel <= 6; ++channel) {
            const DanteSubscription route{QStringLiteral("Stage-Box"), channel, QStringLiteral("Desk"),
                                          channel % 2 ? QStringLiteral("Mic 1") : QStringLiteral("Mic 2"),
                                          DanteSubConfidence::verified};
            routes.push_back(route.toJson());
            m_stage->subscriptions.insert(channel, {route.txChannel, route.txDevice});
        }
        MainPage *page = openWithDevices(toJsonText(Json{{"optimisticSubs", routes}, {"lastKnownSubs", routes}}));
        QVERIFY(page);
        // openWithDevices announced two channels only. Announcing Stage-Box again with six gives
        // each stored route a named receiver.
        announceDevice(*m_browser, QStringLiteral("Stage-Box"), m_stage->address(),
                       {"In 1", "In 2", "In 3", "In 4", "In 5", "In 6"});
        // The filter leaves out Desk's two rows, so "all visible" means exactly the six receivers
        // of Stage-Box.
        page->findChild<QLineEdit *>(QStringLiteral("deviceFilter"))->setText(QStringLiteral("stage"));
        QCOMPARE(page->routingRows().size(), 6);
        page->selectTab(1);
        const qint64 id = page->device()->item.id.get();
        DantePageHost *host = m_host.get();
        // Rows are cleared in channel order, so the command for channel 3 is the third clear.
        m_stage->onRouteCommand = [host](int channel) {
            if (channel == 3)
                host->leavePageAtOnce();
        };
        QCoro::Task<> clearing = page->runMenuEntry(QStringLiteral("clear_all"));
        QDialog *sure = DantePageHost::dialog(QStringLiteral("danteConfirmDialog"));
        QVERIFY(sure);
        click(sure, QStringLiteral("okButton"));
        waitTask(std::move(clearing));

        // Channels 1 and 2 were cleared before the page went and channel 3 was in flight and is
        // completed. Had the run gone on without the page, 4 to 6 would be gone too.
        QCOMPARE(m_stage->subscriptions.keys(), (QList<int>{4, 5, 6}));
        DanteSessionStore stored(std::make_shared<DeviceItem>(m_host->stored(id)),
                                 DanteRecordAccess::of(m_host->context().devices()));
        const DanteSessionStore::SubMap grid = stored.loadOptimisticSubs();
        for (int channel = 1; channel <= 6; ++channel) {
            const QString key = QStringLiteral("Stage-Box|%1").arg(channel);
            // Compared in both directions: a cleared route must not stay in the grid, and a route
            // the device still holds must not be missing from it.
            QCOMPARE(grid.contains(key), m_stage->subscriptions.contains(channel));
            if (grid.contains(key))
                QCOMPARE((FakeDanteDevice::Route{grid.value(key).txChannel, grid.value(key).txDevice}),
                         m_stage->subscriptions.value(channel));
        }
        QCOMPARE(stored.loadLastKnownSubs(), grid);
    }

    void importApplyStopsMidwayAndPresetsComeBack()
    {
        MainPage *page = openWithDevices();
        QVERIFY(page);
        page->selectTab(1);
        QGuiApplication::clipboard()->setText(kSixRoutes);
        QCoro::Task<> import = page->runMenuEntry(QStringLiteral("import"));
        QDialog *paste = DantePageHost::dialog(QStringLiteral("danteImportDialog"));
        QVERIFY(paste);
        // The dialog is prefilled from the clipboard without outer white space: the sheet ends in
        // a newline and the box does not.
        QCOMPARE(paste->findChild<QPlainTextEdit *>()->toPlainText(), kSixRoutes.trimmed());
        DantePageHost::screenshotOf(paste, QStringLiteral("dante_dialog_import"));
        click(paste, QStringLiteral("importButton"));
        QDialog *choice = DantePageHost::dialog(QStringLiteral("danteImportChoiceDialog"));
        QVERIFY(choice);
        QCOMPARE(choice->windowTitle(), QStringLiteral("Import 6 route(s)"));
        click(choice, QStringLiteral("applyButton"));

        // The progress is empty while no bulk run is going, so value_or lets the check be repeated
        // before the run has started.
        QTRY_VERIFY_WITH_TIMEOUT(page->bulkProgress().value_or(QString()).contains(QStringLiteral(" 2/6 ")), 5000);
        // The text is made of the run's label, the position, the total and the row key. It can be
        // compared exactly because the event loop has not turned since the check above succeeded.
        QCOMPARE(*page->bulkProgress(), QStringLiteral("Import apply 2/6 \u00B7 Stage-Box|2"));
        QVERIFY(page->bulkStopButton()->isVisible());
        // A second bulk run is refused while this one runs.
        QCoro::Task<> second = page->runMenuEntry(QStringLiteral("reapply"));
        // The confirmation still opens during a run. The refusal comes only after it has been
        // accepted, and the first run goes on unharmed.
        QDialog *reapply = DantePageHost::dialog(QStringLiteral("danteConfirmDialog"));
        click(reapply, QStringLiteral("okButton"));
        waitTask(std::move(second));
        QCOMPARE(m_host->message(), QStringLiteral("A bulk run is still going \u2014 wait for it to end or press Stop."));
        m_host->screenshot(QStringLiteral("dante_page_bulk_running"));
        // A stop takes effect between two routes. The button changes at once so that it cannot be
        // pressed again, while the route in flight is still finished.
        page->bulkStopButton()->click();
        QCOMPARE(page->bulkStopButton()->text(), QStringLiteral("Stopping\u2026"));
        QVERIFY(!page->bulkStopButton()->isEnabled());
        waitTask(std::move(import));
        QVERIFY2(m_host->message().startsWith(QStringLiteral("Stopped: ")), qPrintable(m_host->message()));
        // Both numbers add up to the six routes of the sheet: channels 1 and 2 were applied, and 3
        // to 6 were never sent but are counted as skipped.
        QCOMPARE(m_host->message(), QStringLiteral("Stopped: 2 ok, 4 failed/skipped"));
        QCOMPARE(m_stage->subscriptions.size(), 2);
        QVERIFY(!page->bulkProgress());
        QVERIFY(!page->bulkStopButton()->isVisible());
        // A stopped run also ends by taking the grid as the last-known map. The diff further down
        // relies on the two being equal after a run.
        QCOMPARE(page->lastKnown(), page->optimistic());

        // A preset of the grid, applied again.
        QCoro::Task<> save = page->runMenuEntry(QStringLiteral("save_preset"));
        QDialog *name = DantePageHost::dialog(QStringLiteral("dantePresetNameDialog"));
        QVERIFY(name);
        name->findChild<QLineEdit *>(QStringLiteral("presetName"))->setText(QStringLiteral("  Show A "));
        DantePageHost::screenshotOf(name, QStringLiteral("dante_dialog_preset_name"));
        click(name, QStringLiteral("saveButton"));
        waitTask(std::move(save));
        QCOMPARE(page->presets().size(), 1);
        QCOMPARE(page->presets().constFirst().name, QStringLiteral("Show A"));
        // Six routes, although only two reached the device: a preset is taken from the grid, which
        // holds the whole imported sheet.
        QCOMPARE(m_host->message(), QStringLiteral("Saved preset \"Show A\" (6 routes)"));

        // Emptied behind the page's back, so the six routes found after the apply can only come
        // from the preset.
        m_stage->subscriptions.clear();
        QCoro::Task<> apply = page->runMenuEntry(QStringLiteral("apply_preset"));
        QDialog *chooser = DantePageHost::dialog(QStringLiteral("dantePresetDialog"));
        QVERIFY(chooser);
        DantePageHost::screenshotOf(chooser, QStringLiteral("dante_dialog_preset_chooser"));
        click(chooser, QStringLiteral("presetPick"));
        QDialog *sure = DantePageHost::dialog(QStringLiteral("danteConfirmDialog"));
        QVERIFY(sure);
        QCOMPARE(sure->windowTitle(), QStringLiteral("Apply \"Show A\"?"));
        // Applying a preset takes two dialogs, first the choice and then this confirmation.
        // Nothing is sent before the second one is accepted.
        click(sure, QStringLiteral("okButton"));
        waitTask(std::move(apply));
        QCOMPARE(m_host->message(), QStringLiteral("Applying Show A done: 6 ok, 0 failed"));
        QCOMPARE(m_stage->subscriptions.size(), 6);

        // After a bulk run nothing differs from the last-known map; one row change does.
        QVERIFY(pickTx(page, QStringLiteral("Stage-Box|1"), QStringLiteral("Desk / Mic 2")));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isBusy(), 5000);
        QCoro::Task<> diff = page->runMenuEntry(QStringLiteral("diff"));
        QDialog *viewer = DantePageHost::dialog(QStringLiteral("danteDiffDialog"));
        QVERIFY(viewer);
        // Nothing added, nothing removed, one changed and five equal: together the six routes of
        // the grid. The minus is the character U+2212 and not a hyphen.
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Route diff \u00B7 +0 / \u22120 / ~1 / =5"));
        QCOMPARE(viewer->findChildren<QLabel *>(QStringLiteral("diffRow")).constFirst()->text(),
                 QStringLiteral("~ Stage-Box/1 \u2190 Desk/Mic 1 \u2192 Stage-Box/1 \u2190 Desk/Mic 2"));
        DantePageHost::screenshotOf(viewer, QStringLiteral("dante_dialog_diff"));
        click(viewer, QStringLiteral("closeButton"));
        waitTask(std::move(diff));

        // The delete button removes the preset without applying it.
        const int framesBefore = int(m_stage->frames.size());
        QCoro::Task<> remove = page->runMenuEntry(QStringLiteral("apply_preset"));
        // Deleting ends the menu entry's task by itself, with no confirmation to answer.
        click(DantePageHost::dialog(QStringLiteral("dantePresetDialog")), QStringLiteral("presetDelete"));
        waitTask(std::move(remove));
        QCOMPARE(m_host->message(), QStringLiteral("Deleted preset \"Show A\""));
        QVERIFY(page->presets().isEmpty());
        // An unchanged frame count shows that nothing at all was sent to the device, not even a
        // query.
        QCOMPARE(int(m_stage->frames.size()), framesBefore);
    }

    // The agent saves a preset while the page is open: the page's own preset
    // save keeps it, and the page lists both.
    void aPresetSavedBesideTheAgentsIsKept()
    {
        // One stored route gives the page a grid to save, which is why the message below counts
        // one route.
        MainPage *page = openWithDevices(QStringLiteral(
            R"({"optimisticSubs":[{"rxDevice":"Stage-Box","rxChannelId":1,"txDevice":"Desk","txChannel":"Mic 1"}]})"));
        QVERIFY(page);
        page->selectTab(1);
        // The agent addresses the device by its record id, so the id is taken from the host's
        // device list.
        const auto entry = std::find_if(m_host->context().devices().allDevices.cbegin(),
                                        m_host->context().devices().allDevices.cend(),
                                        [](const DeviceItem &d) { return d.kvId.get() == QLatin1String(kDanteKind); });
        QVERIFY(entry != m_host->context().devices().allDevices.cend());
        const qint64 id = entry->id.get();
        // Works on the same context as the page, so both write to the same record.
        McpDanteOperations agent(m_host->context());
        // The page loaded its presets before this call. Its own save below must therefore start
        // from the stored list; writing back the list it loaded would drop "Morning".
        const Json saved = waitTask(agent.savePreset(QString::number(id), std::nullopt, QStringLiteral("Morning")));
        QCOMPARE(saved.value("saved", false), true);

        QCoro::Task<> save = page->runMenuEntry(QStringLiteral("save_preset"));
        QDialog *name = DantePageHost::dialog(QStringLiteral("dantePresetNameDialog"));
        QVERIFY(name);
        name->findChild<QLineEdit *>(QStringLiteral("presetName"))->setText(QStringLiteral("Evening"));
        click(name, QStringLiteral("saveButton"));
        waitTask(std::move(save));
        QCOMPARE(m_host->message(), QStringLiteral("Saved preset \"Evening\" (1 routes)"));

        const auto names = [](const QList<DanteRoutePreset> &presets) {
            QStringList list;
            for (const DanteRoutePreset &preset : presets)
                list << preset.name;
            return list;
        };
        // Checked in the record and in the open page, because either could be right while the
        // other lacks a preset.
        const DanteSessionStore stored(std::make_shared<DeviceItem>(m_host->stored(id)),
                                       DanteRecordAccess::of(m_host->context().devices()));
        QCOMPARE(names(stored.loadPresets()), (QStringList{"Evening", "Morning"}));
        QCOMPARE(names(page->presets()), (QStringList{"Evening", "Morning"}));
    }

    void loadOnlyReplacesTheGridUnverified()
    {
        MainPage *page = openWithDevices();
        QVERIFY(page);
        page->selectTab(1);
        // Puts a route in the grid that the sheet does not contain. Its absence later shows that
        // loading replaces the grid instead of merging into it.
        QVERIFY(pickTx(page, QStringLiteral("Desk|1"), QStringLiteral("Stage-Box / In 1")));
        QTRY_VERIFY_WITH_TIMEOUT(page->optimistic().contains(QStringLiteral("Desk|1")) && !page->isBusy(), 5000);
        // Every route of the sheet has Stage-Box as its receiver, so this device's frame count
        // would rise if loading sent anything.
        const int framesBefore = int(m_stage->frames.size());

        // Channel 1 occurs twice. The message counts all three lines, but the grid holds two keys
        // and the later line wins, so channel 1 ends up with Mic 2.
        QGuiApplication::clipboard()->setText(QStringLiteral("rxDevice,rxChannelId,rxChannelName,txDevice,txChannel\n"
                                                             "Stage-Box,1,,Desk,Mic 1\nStage-Box,1,,Desk,Mic 2\n"
                                                             "Stage-Box,2,,Desk,Mic 1\n"));
        QCoro::Task<> import = page->runMenuEntry(QStringLiteral("import"));
        click(DantePageHost::dialog(QStringLiteral("danteImportDialog")), QStringLiteral("importButton"));
        click(DantePageHost::dialog(QStringLiteral("danteImportChoiceDialog")), QStringLiteral("loadOnlyButton"));
        waitTask(std::move(import));
        QCOMPARE(m_host->message(), QStringLiteral("Loaded 3 route(s) into the grid"));
        QCOMPARE(page->optimistic().keys(), (QStringList{"Stage-Box|1", "Stage-Box|2"}));
        QCOMPARE(page->optimistic().value(QStringLiteral("Stage-Box|1")).txChannel, QStringLiteral("Mic 2"));
        // Loading asks no device, so no route may claim more than an unknown confidence, and the
        // row's label must end in "unverified".
        for (const DanteSubscription &s : page->optimistic())
            QCOMPARE(s.confidence, DanteSubConfidence::unknown);
        QCOMPARE(int(m_stage->frames.size()), framesBefore);
        QTRY_VERIFY(textOf(row(page, QStringLiteral("Stage-Box|1")), QStringLiteral("rowSubscription"))
                        .endsWith(QStringLiteral("unverified")));

        // A sheet that cannot be read changes nothing and says why.
        QGuiApplication::clipboard()->setText(QStringLiteral("{\"format\":\"other\"}"));
        // Only the paste dialog is answered here. With no usable route the import ends without
        // asking whether to apply or load.
        QCoro::Task<> bad = page->runMenuEntry(QStringLiteral("import"));
        click(DantePageHost::dialog(QStringLiteral("danteImportDialog")), QStringLiteral("importButton"));
        waitTask(std::move(bad));
        QVERIFY2(m_host->message().startsWith(QStringLiteral("Import failed: ")) ||
                     m_host->message() == QStringLiteral("Import contained no valid routes."),
                 qPrintable(m_host->message()));
        // The two routes loaded before are still there, so a failed import leaves the grid as it
        // was.
        QCOMPARE(page->optimistic().size(), 2);
    }

    void sampleRateMismatchWarnsAndStillSends()
    {
        MainPage *page = openWithDevices();
        QVERIFY(page);
        // Desk now advertises 96000 while Stage-Box stays at 48000, so any route between them
        // crosses two rates.
        announceDevice(*m_browser, QStringLiteral("Desk"), m_desk->address(), {"Mic 1", "Mic 2"}, "96000");
        page->selectTab(1);
        QVERIFY(pickTx(page, QStringLiteral("Stage-Box|1"), QStringLiteral("Desk / Mic 1")));
        // The warning has to be read right after the pick, with no wait in between, since the
        // outcome of the exchange replaces it as the message.
        QVERIFY2(m_host->message().endsWith(QStringLiteral(" \u2014 sending anyway")), qPrintable(m_host->message()));
        QVERIFY(m_host->message().startsWith(QStringLiteral("Sample rate mismatch")));
        // The warning does not block: the route still reaches the device.
        QTRY_VERIFY_WITH_TIMEOUT(m_stage->subscriptions.contains(1), 5000);
    }

    // Only the rows the name filter shows are cleared; the grid keeps the others.
    void clearAllVisibleClearsTheFilteredRowsOnly()
    {
        // One route in each direction. Desk|1 has Stage-Box as its source, so it would be cleared
        // wrongly if the filter looked at the transmitting side too.
        MainPage *page = openWithDevices(QStringLiteral(
            R"({"optimisticSubs":[{"rxDevice":"Stage-Box","rxChannelId":1,"txDevice":"Desk","txChannel":"Mic 1"},)"
            R"({"rxDevice":"Desk","rxChannelId":1,"txDevice":"Stage-Box","txChannel":"In 1"}]})"));
        QVERIFY(page);
        // The fake devices get the same routes as the stored grid, so that a clear has something
        // to remove on the wire.
        m_stage->subscriptions.insert(1, {"Mic 1", "Desk"});
        m_desk->subscriptions.insert(1, {"In 1", "Stage-Box"});
        page->findChild<QLineEdit *>(QStringLiteral("deviceFilter"))->setText(QStringLiteral("stage"));
        QCoro::Task<> clearing = page->runMenuEntry(QStringLiteral("clear_all"));
        QDialog *sure = DantePageHost::dialog(QStringLiteral("danteConfirmDialog"));
        QVERIFY(sure);
        // Two rows are shown, In 1 and In 2, although only In 1 has a route. The count is of
        // visible receivers and not of routes, and clearing the empty one is counted as ok below.
        QCOMPARE(sure->findChild<QLabel *>(QStringLiteral("messageText"))->text(),
                 QStringLiteral("Clears 2 receive channel(s) on the LAN. Experimental \u2014 verify in Dante Controller."));
        click(sure, QStringLiteral("okButton"));
        waitTask(std::move(clearing));
        QCOMPARE(m_host->message(), QStringLiteral("Clearing RX done: 2 ok, 0 failed"));
        QVERIFY(m_stage->subscriptions.isEmpty());
        // Desk was filtered out, so its route must survive on the device, in the grid and in the
        // last-known map.
        QCOMPARE(m_desk->subscriptions.size(), 1);
        QCOMPARE(page->optimistic().keys(), QStringList{QStringLiteral("Desk|1")});
        QCOMPARE(page->lastKnown(), page->optimistic());
    }

    // A scan sends many device-list events; the manual devices are written
    // only when they change, and closing stops discovery and keeps the session.
    void manualDevicesWrittenOnlyOnChangeAndCloseStopsDiscovery()
    {
        MainPage *page = openWithDevices(QStringLiteral(
            R"({"manualDevices":[{"name":"Booth","ip":"127.0.0.98"}],"favorites":["Desk"],"nameFilter":""})"));
        QVERIFY(page);
        // Twenty rounds with three adverts each, one ARC and two CHAN, make sixty announcements
        // that change nothing about the manual devices.
        for (int i = 0; i < 20; ++i)
            announceDevice(*m_browser, QStringLiteral("Desk"), m_desk->address(), {"Mic 1", "Mic 2"});
        QCOMPARE(page->manualDeviceWrites(), 0);
        // Desk is the favorite and is therefore listed before Booth, which would come first by
        // name.
        QCOMPARE(page->filtered().constFirst().name, QStringLiteral("Desk"));
        // Typing the start of an address filters by it; the filter is kept trimmed.
        auto *filter = page->findChild<QLineEdit *>(QStringLiteral("deviceFilter"));
        QVERIFY(filter);
        // Only Booth has this address. The outer spaces must neither stop the match nor reach the
        // stored filter.
        filter->setText(QStringLiteral(" 127.0.0.98 "));
        QCOMPARE(page->filtered().size(), 1);
        // The device count follows the filter but the favorite count does not: the one device is
        // Booth, while the favorite is Desk.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("deviceCount"))->text(),
                 QStringLiteral("1 device \u00B7 1 favorite"));
        // The filter is saved a little after the typing, so the store is polled.
        QTRY_COMPARE(page->store().loadNameFilter(), QStringLiteral("127.0.0.98"));
        m_host->screenshot(QStringLiteral("dante_page_devices_filtered"));

        const qint64 id = page->device()->item.id.get();
        QPointer<DanteDiscovery> discovery(&page->device()->discovery());
        QVERIFY(m_host->closePage());
        // A browse that has already been freed is null in the list and counts as ended. The others
        // must have been stopped by the page's closing.
        QTRY_VERIFY(std::all_of(m_browser->browses.cbegin(), m_browser->browses.cend(),
                                [](const auto &browse) { return !browse || browse->stopped; }));
        // Closing starts a last write of the session that may outlive the page. Reading the record
        // before it has ended could show the older data.
        waitTask(awaitPendingStandardDisposeWrite(m_host->context()));
        const QString data = m_host->stored(id).data.get();
        QVERIFY(data.contains(QStringLiteral("127.0.0.98")));
        QVERIFY(data.contains(QStringLiteral("\"nameFilter\":\"127.0.0.98\"")));
    }

    void bannerFollowsThePhase()
    {
        // Set before the page opens, because discovery starts by itself and has to meet the
        // failure on its first try.
        m_browser->failWith = QStringLiteral("mDNS socket refused");
        // An empty record name makes the title fall back to "Dante".
        const DeviceItem record = m_host->storedEntry(QString());
        MainPage *page = m_host->open(record, m_browser.get(), QSize(800, 600));
        QVERIFY(page);
        QCOMPARE(page->scaffold()->title(), QStringLiteral("Dante"));
        auto *line = page->banner()->findChild<QLabel *>(QStringLiteral("bannerPhase"));
        QTRY_COMPARE(page->phase(), DanteDiscoveryPhase::error);
        QVERIFY2(line->text().startsWith(QStringLiteral("Discovery error: ")), qPrintable(line->text()));
        // No device has been seen yet, so the banner shows the default dialect, and "auto" says
        // that it may still follow the devices.
        QVERIFY(line->text().endsWith(QStringLiteral(" \u00B7 dialect 4.4.1.3 \u00B7 auto")));
        m_host->screenshot(QStringLiteral("dante_banner_error"));

        // The failure is lifted first, so that pressing Scan can succeed.
        m_browser->failWith.reset();
        auto *button = page->banner()->findChild<QPushButton *>(QStringLiteral("bannerButton"));
        // One button serves both ways: it reads Scan while discovery is not running and Stop while
        // it is, so its text is checked before each use in this part.
        QCOMPARE(button->text(), QStringLiteral("Scan"));
        button->click();
        QTRY_COMPARE(page->phase(), DanteDiscoveryPhase::scanning);
        QCOMPARE(button->text(), QStringLiteral("Stop"));
        QTRY_COMPARE(textOf(page, QStringLiteral("devicesEmpty")), QStringLiteral("Waiting for mDNS advertisements\u2026"));
        m_host->screenshot(QStringLiteral("dante_banner_scanning"));

        // A 4.2 device switches the dialect by itself until one is picked.
        announceDevice(*m_browser, QStringLiteral("Old-Box"), m_stage->address(), {"In 1"}, "48000", "4.2.1.3");
        QCOMPARE(page->version(), DanteProtocolVersion::v4_2_1_3);
        waitTask(page->runMenuEntry(QStringLiteral("v44")));
        QVERIFY(page->versionPinned());
        // The same advert that switched the dialect before. Now that a version is pinned it must
        // change nothing, and "auto" disappears from the banner.
        announceDevice(*m_browser, QStringLiteral("Old-Box"), m_stage->address(), {"In 1"}, "48000", "4.2.1.3");
        QCOMPARE(page->version(), DanteProtocolVersion::v4_4_1_3);
        QVERIFY(!line->text().endsWith(QStringLiteral(" \u00B7 auto")));

        button->click();
        QTRY_COMPARE(page->phase(), DanteDiscoveryPhase::stopped);
        QVERIFY(line->text().startsWith(QStringLiteral("Discovery stopped. Device list kept.")));
        // Stopping ends the browsing only. The device found stays in the list, and the probe below
        // needs it.
        QCOMPARE(page->devices().size(), 1);
        m_host->screenshot(QStringLiteral("dante_banner_stopped"));

        // The probe asks the first device with an address.
        waitTask(page->runMenuEntry(QStringLiteral("probe")));
        // Old-Box was announced with the address of the first fake device, so that one answers.
        // ARC does not depend on discovery, which is stopped by now.
        QCOMPARE(m_host->message(), QStringLiteral("ARC reply from Old-Box via 2830 framing."));
        QVERIFY(!page->isBusy());
    }
};

QTEST_MAIN(TestDantePagePeer)
#include "tst_dante_page_peer.moc"
