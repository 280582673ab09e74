#include "core/devices/framework/device_families.h"
#include "support/wait_task.h"
#include "core/data/app_data.h"
#include "core/devices/framework/common_logins.h"
#include "core/services/http/http_service.h"
#include "peers/fake_matrix.h"
#include "peers/peer_shapes.h"
#include "support/task_end.h"
#include "support/log_capture.h"
#include "platform/app_paths.h"
#include "support/recording_url_opener.h"
#include "support/ui/home_rows.h"
#include "support/ui/message_wait.h"
#include "support/ui/text_fit.h"
#include "ui/app/app_pages.h"
#include "ui/home/home_device_model.h"
#include "ui/home/home_fixture.h"
#include "ui/widgets/message_bars.h"

#include <QCoro/QCoroTimer>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>

using namespace kelzo;
using test::homeRecord;

namespace {

// A fake matrix whose logins can be made to fail first or to take long.
class FlakyMatrix : public test::fakematrix::Device
{
public:
    using test::fakematrix::Device::Device;
    // The program makes the instances itself through make(), so a test has none to hold and steers
    // the logins through these statics instead. They are shared by the whole process and keep
    // their values until init() zeroes them.
    static inline int attempts = 0;
    // Logins up to this number end with ipError without reaching the peer. With 1 the first fails
    // and the second is a real login; with 2 both attempts of one open fail and the third login of
    // the test is real.
    static inline int failFirst = 0;
    // How long a login waits before its result is decided; at 0 it does not wait at all.
    static inline int delayMs = 0;
    // Logins that have ended, whatever their result.
    static inline int ended = 0;
    // Counts a login when it starts and again when it ends, so a difference between attempts and
    // ended means one is still under way. Tests wait for the two to meet before they claim that a
    // late login opened nothing.
    QCoro::Task<ConnResult> login(DeviceItem record) override
    {
        ++attempts;
        if (delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
        // Decided after the wait, by the count as it stands then. With failFirst at 1, attempt 1
        // gives ipError and attempt 2 asks the base class, which talks to the peer.
        const ConnResult result =
            attempts <= failFirst ? ConnResult::ipError : co_await test::fakematrix::Device::login(record);
        ++ended;
        co_return result;
    }
    static DeviceObjectPtr make(const FamilyServices &context) { return std::make_shared<FlakyMatrix>(context); }
};

// The banner's words as a reader takes them: a path's break points and the
// blanks that do not break read as the path.
QString readable(const QLabel *label)
{
    // text() returns a copy, so the label keeps its break points. Zero-width spaces are removed
    // and shorten the text, while no-break spaces are swapped one for one; a position found in the
    // result therefore has to be mapped back before it is used on the label's own text.
    return label->text().remove(QChar(0x200B)).replace(QChar(0x00A0), u' ');
}

// A KV-719 record that logs in to the fake matrix on loopback.
DeviceItem matrixRecord(qint64 id, const QString &tag, qint64 order, quint16 port, const QString &password = "secret")
{
    // The peer's port travels in the record's data as JSON, because the address field holds the
    // host alone.
    DeviceItem r = homeRecord(id, tag, QStringLiteral("719"), 719, order, QStringLiteral("127.0.0.1"),
                              toJsonText(Json{{"port", port}}));
    // homeRecord() always fills in "secret", so a test that wants the peer to refuse the login
    // gets its own password in here.
    r.password = password;
    return r;
}

// The stored records as tag and list order, in list order.
QStringList storedOrder(DeviceData &store)
{
    // Loads the records anew, so the result tells what was stored and not what the page last held
    // in memory. This refills and sorts the store's shared allDevices list.
    kelzo::test::waitTask(store.getAllDevice());
    store.sortAllDevicesByListOrder();
    QStringList tags;
    // Tag and order are glued together: the record "B" with list order 0 becomes "B0", so one
    // comparison checks both the sequence and the stored numbers.
    for (const DeviceItem &d : store.allDevices)
        tags << d.tag.get() + QString::number(d.listorder.get());
    return tags;
}

// The words of all labels in the page's message bar, joined by blanks, or an empty string without
// a bar. Comparing with an empty string thus checks that no message is up, and a label added to
// the bar changes what the tests read.
QString pageBarText(QWidget *page)
{
    QWidget *bar = pageMessageBar(page);
    if (!bar)
        return QString();
    QStringList texts;
    for (QLabel *l : bar->findChildren<QLabel *>())
        texts << l->text();
    return texts.join(QLatin1Char(' '));
}

// Turns a request into a task without a result, the form noteEnd() is given below. The task is
// taken by value so that the coroutine's own frame keeps it alive while it is suspended.
QCoro::Task<> ignoreReply(QCoro::Task<HttpResponse> request)
{
    co_await std::move(request);
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT
    QVariantMap m_deviceArgs;
    // How often the KV-719 page was built since init(). Together with m_deviceArgs, which keeps
    // the arguments of the latest opening, it is the evidence that an open succeeded.
    int m_devicePages = 0;

    // Registers a plain label as the page of the KV-719 route, so a successful open needs no real
    // control page. The builder keeps a pointer to this object and is only copied into a navigator
    // when a window is set up.
    void captureDeviceRoute()
    {
        m_devicePages = 0;
        m_deviceArgs.clear();
        test::HomeFixture::routeOverrides.insert(QStringLiteral("/MainPageKV719"), [this](AppContext &, const QVariantMap &args) -> QWidget * {
            ++m_devicePages;
            m_deviceArgs = args;
            return new QLabel(QStringLiteral("device page"));
        });
    }

private Q_SLOTS:
    void init()
    {
        FlakyMatrix::attempts = 0;
        FlakyMatrix::failFirst = 0;
        FlakyMatrix::delayMs = 0;
        FlakyMatrix::ended = 0;
        test::HomeFixture::familyStandIns.insert(QStringLiteral("719"), &FlakyMatrix::make);
        captureDeviceRoute();
    }
    // Runs after a failed check too, when the test function has returned early, so the static maps
    // never carry over. Bars are closed because the tests look them up through functions that
    // serve the whole program.
    void cleanup()
    {
        test::HomeFixture::familyStandIns.clear();
        test::HomeFixture::routeOverrides.clear();
        closeAllSnackbars();
    }

    // The records are stored out of order, and record 4 is named as a member by the hub, record 3.
    // The orders 0, 2, 3 and 4 therefore give four rows, while "Bar TV" with order 1 has none
    // until the hub is deleted; then it appears in second place.
    void listsVisibleRecordsInOrderWithOnlineMarks()
    {
        test::HomeFixture home;
        QTcpServer device;
        QVERIFY(device.listen(QHostAddress::LocalHost));
        // The fixture's probe reads this field at each call, so setting it after the construction
        // works as long as the page has not asked yet.
        home.probePort = device.serverPort();
        const QString hubData = QStringLiteral("{\"memberIds\":[4]}");
        home.store({homeRecord(1, "Lobby link", "-3", 10003, 2, "", "{\"webUrl\":\"http://127.0.0.1/\"}"),
                    homeRecord(2, "Rack matrix", "719", 719, 0), homeRecord(3, "Bar hub", "-13", 10013, 3, "", hubData),
                    homeRecord(4, "Bar TV", "-11", 10011, 1), homeRecord(5, "Boardroom", "612", 612, 4, "192.0.2.10")});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        QCOMPARE(page->listGate(), HomeListGate::none);
        QCOMPARE(test::homeRowTags(page), (QStringList{"Rack matrix", "Lobby link", "Bar hub", "Boardroom"}));
        // The mark appears when the probe's answer arrives, hence the wait. The two checks after
        // it hold before and after their rows are asked.
        QTRY_VERIFY(test::homeRowOnline(page, 0));
        QVERIFY(!test::homeRowOnline(page, 1)); // web link: never probed
        QVERIFY(!test::homeRowOnline(page, 3)); // the probe answered false
        QVERIFY(page->findChild<QToolButton *>(QStringLiteral("addDeviceAction"))->isVisible());
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("storageBanner"))->isVisible());
        test::saveScreenshot(home.window(), QStringLiteral("home_list"));

        // Once the hub is gone its member has a row again.
        QVERIFY(test::waitTask(home.devices().deleteDevice(3)));
        // Waits for a full reload, so the rows are read after the list was built again without the
        // hub.
        test::waitTask(page->controller()->init());
        QCOMPARE(test::homeRowTags(page), (QStringList{"Rack matrix", "Bar TV", "Lobby link", "Boardroom"}));
    }

    // The mark means the device's own port answers: a host that refuses it,
    // as one with a free address does, is not online; the placeholder of a
    // record without an address is not shown as one.
    void onlineMeansTheDevicesPortAnswers_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("online");
        QTest::newRow("device port accepts") << "719" << "127.0.0.1" << true << true;
        QTest::newRow("host refuses the port") << "719" << "127.0.0.1" << false << false;
        QTest::newRow("record without an address") << "719" << "999.999.999.999" << false << false;
    }
    // Checks the answer of the reachability check itself as well as the mark, because a row that
    // stays offline gives no event to wait for.
    void onlineMeansTheDevicesPortAnswers()
    {
        QFETCH(QString, kvId);
        QFETCH(QString, address);
        QFETCH(bool, listening);
        QFETCH(bool, online);
        test::HomeFixture home;
        QTcpServer device;
        QVERIFY(device.listen(QHostAddress::LocalHost));
        // Read while the server still listens, as a closed one reports port 0. Closing it
        // afterwards leaves a real number that the host refuses, which a made-up port would not
        // guarantee.
        const quint16 port = device.serverPort();
        if (!listening)
            device.close();
        // The fixture's probe would decide the answer by itself. With it gone the program's own
        // check runs, and testPorts points that check at the port this test controls.
        home.context().home().probe = nullptr;
        home.context().home().testPorts = {port};
        home.store({homeRecord(1, "Rack matrix", kvId, kvId.toInt(), 0, address)});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        const DeviceItem record = home.devices().allDevices.first();
        QCOMPARE(test::waitTask(page->controller()->refreshOnlineStatus(record)), online);
        QCOMPARE(test::homeRows(page)->model()->index(0, 0).data(HomeDeviceModel::AddressRole).toString(),
                 address == kDemoAddress ? QString() : address);
        if (online)
            QTRY_VERIFY(test::homeRowOnline(page, 0));
    }

    // With no records the gate is emptyState: the three start buttons stand in the page and the
    // two tool buttons of a filled list are hidden. The last step checks that the add button leads
    // to the category page.
    void emptyHomeOffersTheStartButtons()
    {
        test::HomeFixture home;
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        QCOMPARE(page->listGate(), HomeListGate::emptyState);
        for (const char *name : {"addDeviceButton", "runDemoButton", "viewCatalogButton"})
            QVERIFY2(page->findChild<QPushButton *>(QLatin1String(name))->isVisible(), name);
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("addDeviceAction"))->isVisible());
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("catalogButton"))->isVisible());
        test::saveScreenshot(home.window(), QStringLiteral("home_empty"));

        page->findChild<QPushButton *>(QStringLiteral("addDeviceButton"))->click();
        QCOMPARE(home.navigator()->topRouteName(), QStringLiteral("/CategoryPage"));
    }

    // The attempts column is the number of logins one open should make, which is two at most. A
    // failed first login is repeated and may succeed; a wrong password is refused both times and
    // ends in a message instead of a page.
    void opensTheDevicePageAfterTheLogin_data()
    {
        QTest::addColumn<int>("failFirst");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message");
        QTest::newRow("first attempt") << 0 << "secret" << 1 << true << QString();
        QTest::newRow("second attempt") << 1 << "secret" << 2 << true << QString();
        QTest::newRow("wrong password twice") << 0 << "wrong" << 2 << false << "Username/password is invalid";
    }
    void opensTheDevicePageAfterTheLogin()
    {
        QFETCH(int, failFirst);
        QFETCH(QString, password);
        QFETCH(int, attempts);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        FlakyMatrix::failFirst = failFirst;
        FlakyMatrix::delayMs = 150; // time for a second tap during the login
        test::fakematrix::Peer matrix;
        test::HomeFixture home;
        home.store({matrixRecord(7, "Rack matrix", 0, matrix.port(), password)});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        // Capturing starts after the first load, so the lines searched below come from the open.
        test::LogCapture log;
        test::clickHomeRow(page, 0);
        QTRY_VERIFY(page->controller()->isOpening);
        QVERIFY(!overlayMessageBars().isEmpty()); // "Connecting..."
        // A second tap during the login does nothing (the overlay blocks the
        // pointer; the controller refuses the tap as well).
        HomeDeviceView *rows = test::homeRows(page);
        test::waitTask(page->controller()->onLogin(rows, rows->deviceModel()->record(0)));
        // An open ends in two ways. A failure clears isOpening; a success leaves it set while the
        // device page is up, so there the page count has to end the wait.
        QTRY_VERIFY(!page->controller()->isOpening || m_devicePages > 0);
        QCOMPARE(FlakyMatrix::attempts, attempts);
        QCOMPARE(m_devicePages, opened ? 1 : 0);
        QCOMPARE(pageBarText(page), message);
        // The failing row stops here: no device page was built, so there are no arguments to look
        // at and nothing to pop.
        if (!opened) {
            QCOMPARE(page->controller()->lastLogin.result, ConnResult::nameOrPassError);
            return;
        }
        // The log counts attempts from 0: a login that succeeds at once is logged as attempt 0,
        // one that needed a second try as attempt 1.
        QVERIFY(log.contains(QStringLiteral("logged in on attempt %1").arg(attempts - 1)));
        QVERIFY(overlayMessageBars().isEmpty());
        // The page is given the record and the device object of the login, so it can go on with
        // the connection state that object holds.
        const DeviceItem item = m_deviceArgs.value(QStringLiteral("deviceItem")).value<DeviceItem>();
        QCOMPARE(item.id.get(), 7);
        QVERIFY(m_deviceArgs.value(QStringLiteral("device")).value<DeviceObjectPtr>());
        QVERIFY(page->controller()->isOpening);
        // The open ends once the device page is closed: the list reloads.
        home.navigator()->pop();
        QTRY_VERIFY(!page->controller()->isOpening);
        QCOMPARE(home.navigator()->depth(), 1);
    }

    // Both logins fail after 300 ms each, with the fixture's 50 ms pause between them, so the
    // progress stays up for roughly 650 ms. That is long enough to read its text during the first
    // and the second attempt.
    void aFailedOpenKeepsItsProgressAndThenItsAdvice()
    {
        FlakyMatrix::failFirst = 2;
        FlakyMatrix::delayMs = 300;
        test::fakematrix::Peer matrix;
        test::HomeFixture home;
        home.store({matrixRecord(7, "Rack matrix", 0, matrix.port())});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        test::clickHomeRow(page, 0);
        QTRY_VERIFY(!overlayMessageBars().isEmpty());
        // Looks the label up anew at each poll, since the overlay may be replaced or gone between
        // two polls; without one it gives an empty text rather than following a stale pointer.
        const auto progressText = [] {
            const QList<QWidget *> overlays = overlayMessageBars();
            auto *label = overlays.isEmpty() ? nullptr : overlays.first()->findChild<QLabel *>(QStringLiteral("loadingMessage"));
            return label ? label->text() : QString();
        };
        // The second argument is the attempt counted from 0, so 0 is the text of the first login
        // and 1 that of the repeat.
        QCOMPARE(progressText(), HomePageController::connectingText(QStringLiteral("Rack matrix"), 0));
        test::saveScreenshot(home.window(), QStringLiteral("home_connecting"));
        // Still there for the second attempt, saying so.
        QTRY_COMPARE(progressText(), HomePageController::connectingText(QStringLiteral("Rack matrix"), 1));
        QTRY_VERIFY(!page->controller()->isOpening);
        // Once isOpening drops, the progress must already be gone, leaving the advice as the only
        // message.
        QVERIFY(overlayMessageBars().isEmpty());
        QCOMPARE(FlakyMatrix::attempts, 2);
        QCOMPARE(pageBarText(page), QStringLiteral("Network connection error"));
        QWidget *bar = pageMessageBar(page);
        QVERIFY(bar->findChild<QPushButton *>(QStringLiteral("dismissButton")));
        test::saveScreenshot(home.window(), QStringLiteral("home_open_failed_advice"));
        KELZO_VERIFY_TEXT_FITS(home.window());
        // The advice outlasts a timed note and goes when dismissed.
        QVERIFY(test::outlastATimedNote());
        // The bar found before the wait is used again for the click, so the advice has to be the
        // same widget throughout and not one shown afresh.
        QCOMPARE(pageBarText(page), QStringLiteral("Network connection error"));
        QTest::mouseClick(bar->findChild<QPushButton *>(QStringLiteral("dismissButton")), Qt::LeftButton);
        QVERIFY(!pageMessageBar(page));
    }

    // A failed open's advice is about that device only: opening another one,
    // or a page over the list, takes it away.
    void aFailedOpensAdviceGoesWithTheList_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("another device opened") << "open";
        QTest::newRow("another page over the list") << "page";
    }
    void aFailedOpensAdviceGoesWithTheList()
    {
        QFETCH(QString, next);
        // Uses up both attempts of the first open. The open of the other row is then login 3,
        // above the limit of 2, and succeeds.
        FlakyMatrix::failFirst = 2;
        FlakyMatrix::delayMs = 300;
        test::fakematrix::Peer matrix;
        test::HomeFixture home;
        home.store({matrixRecord(7, "Rack matrix", 0, matrix.port()), matrixRecord(8, "Stage matrix", 1, matrix.port())});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        test::clickHomeRow(page, 0);
        QTRY_COMPARE(pageBarText(page), QStringLiteral("Network connection error"));
        // The advice may show shortly before the open is over, and a tap during an open is
        // refused, so the next step waits for the end.
        QTRY_VERIFY(!page->controller()->isOpening);
        if (next == QLatin1String("open")) {
            test::clickHomeRow(page, 1);
            QTRY_VERIFY(!overlayMessageBars().isEmpty());
            // The old advice has to go as soon as the next open shows its progress, not only when
            // that open has succeeded.
            QVERIFY(!pageMessageBar(page));
            QTRY_COMPARE(m_devicePages, 1);
        } else {
            // Covers the list with a page that has nothing to do with the failed device.
            page->runMenuEntry(QStringLiteral("Demo"));
            QTRY_VERIFY(home.navigator()->top() != page);
        }
        // Either branch has put exactly one page over the list, so one pop brings it back. The
        // advice must not return with it.
        home.navigator()->pop();
        QTRY_COMPARE(home.navigator()->top(), page);
        QTRY_VERIFY(!page->controller()->isOpening);
        QVERIFY(!pageMessageBar(page));
    }

    // The cancelled login is not cut short here: its 400 ms wait goes on in the background while
    // the second row is opened. The test shows that its late success is ignored.
    void cancelStopsAnOpenSoAnotherRowCanBeOpened()
    {
        FlakyMatrix::delayMs = 400;
        test::fakematrix::Peer matrix;
        test::HomeFixture home;
        home.store({matrixRecord(7, "Unreachable", 0, matrix.port()), matrixRecord(8, "Rack matrix", 1, matrix.port())});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        test::clickHomeRow(page, 0);
        QTRY_VERIFY(!overlayMessageBars().isEmpty());
        QWidget *overlay = overlayMessageBars().first();
        // A tap beside the button says the open goes on rather than doing nothing.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(overlay->findChild<QLabel *>(QStringLiteral("loadingNote"))->isVisible());
        KELZO_VERIFY_TEXT_FITS(overlay);
        QTest::mouseClick(overlay->findChild<QPushButton *>(QStringLiteral("loadingCancelButton")), Qt::LeftButton);
        QVERIFY(overlayMessageBars().isEmpty());
        // Checked without waiting: Cancel frees the page at once, although the login behind it is
        // still running.
        QVERIFY(!page->controller()->isOpening);
        // The other row opens; the cancelled login, once it ends, opens nothing.
        test::clickHomeRow(page, 1);
        QTRY_COMPARE(m_devicePages, 1);
        QCOMPARE(m_deviceArgs.value(QStringLiteral("deviceItem")).value<DeviceItem>().id.get(), 8);
        // The two are the cancelled login and that of the second row. Only when both have ended
        // can the page count be taken as final.
        QTRY_COMPARE(FlakyMatrix::ended, 2);
        test::settle(page);
        QCOMPARE(m_devicePages, 1);
        // The home page and one device page; a late opening by the cancelled login would make it
        // 3.
        QCOMPARE(home.navigator()->depth(), 2);
        home.navigator()->pop();
        QTRY_VERIFY(!page->controller()->isOpening);
    }

    // Cancel ends the login on the wire: the device's connection closes
    // while a request sent after the login, with a shorter total than the
    // login's own, is still open.
    void cancelEndsTheLoginOnTheWire()
    {
        test::PeerShape slow(test::PeerShape::trickling);
        QVERIFY2(slow.problem().isEmpty(), qPrintable(slow.problem()));
        test::HomeFixture home;
        home.store({homeRecord(9, QStringLiteral("Slow matrix"), QStringLiteral("641"), 641, 0, slow.address(), QString())});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        test::clickHomeRow(page, 0);
        QTRY_VERIFY(!overlayMessageBars().isEmpty());
        // Cancel proves something only once the login has reached the peer, so wait for its
        // connection first.
        QTRY_COMPARE_WITH_TIMEOUT(slow.connections(), 1, test::kPeerWait_ms);
        HttpCancelToken stop;
        HttpOptions later;
        // Half the login's total makes this request a clock. Were the total 10 s and this request
        // started 1 s after the login, it would run out at 6 s, before the login could time out at
        // 10 s. While it is still open, a closed login connection can only be the work of Cancel.
        later.totalTimeout_ms = LoginSxOptions().total_ms / 2;
        later.cancelToken = &stop;
        const auto sentinel = std::make_shared<test::TaskEnd>();
        QCoro::Task<> request =
            test::noteEnd(ignoreReply(home.context().http().get(QStringLiteral("http://%1/").arg(slow.address()), later)),
                          sentinel);
        // The second connection is the clock's. Waiting for it here makes sure it is running
        // before Cancel is pressed.
        QTRY_COMPARE_WITH_TIMEOUT(slow.connections(), 2, test::kPeerWait_ms);
        QTest::mouseClick(overlayMessageBars().first()->findChild<QPushButton *>(QStringLiteral("loadingCancelButton")),
                          Qt::LeftButton);
        // One of the two connections has closed. The next check, that the later request has not
        // ended, shows that it was the login's.
        QTRY_COMPARE_WITH_TIMEOUT(slow.closedConnections(), 1, test::kPeerWait_ms);
        QVERIFY(!sentinel->ended);
        // The options hold a pointer to this local token, so the request is stopped and awaited
        // before the token goes out of scope.
        stop.cancel();
        test::waitTask(std::move(request));
        QTRY_VERIFY(!page->controller()->isOpening);
    }

    // Dragging works only by the handle, which exists in edit mode; outside it the handle's
    // rectangle is empty. So the test enters the mode by a long press first and then drags the
    // first row below the last.
    void dragMovesARowAndStoresTheOrder()
    {
        test::HomeFixture home;
        home.store({homeRecord(1, "A", "612", 612, 0), homeRecord(2, "B", "612", 612, 1), homeRecord(3, "C", "612", 612, 2)});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        DeviceListWidget *list = page->deviceList();
        HomeDeviceView *view = list->view();
        QVERIFY(view->handleRect(0).isEmpty());
        // A long press switches the edit mode on.
        const QPoint onFirst = test::homeRowPoint(view, 0);
        // The button stays down until the mode switches, because it is the holding that counts.
        // Releasing earlier would be an ordinary click, which opens the row.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onFirst);
        QTRY_VERIFY(list->editMode());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onFirst);
        QVERIFY(!view->handleRect(0).isEmpty());
        QCOMPARE(m_devicePages, 0); // a long press opens nothing

        const QPoint handle = view->handleRect(0).center();
        // Two pixels above the lower edge of the last card, in its lower half, so the row lands
        // after "C" and not before it: A, B, C becomes B, C, A.
        const QPoint below(handle.x(), test::homeRowCard(view, 2).bottom() - 2);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, handle);
        QTest::mouseMove(view->viewport(), below);
        test::saveScreenshot(home.window(), QStringLiteral("home_dragging"));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, below);
        QTRY_COMPARE(test::homeRowTags(page), (QStringList{"B", "C", "A"}));
        QVERIFY(list->editMode());
        // Stored: orders 0..n-1 in the new order.
        QTRY_COMPARE(storedOrder(home.devices()), (QStringList{"B0", "C1", "A2"}));
        test::saveScreenshot(home.window(), QStringLiteral("home_edit_mode"));
    }

    void longPressTogglesTheEditMode_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::newRow("on a row") << true;
        QTest::newRow("beside the rows") << false;
    }
    // A long press works the same on a row and on the empty space of the list. The first one
    // switches the edit mode on, the second switches it off, and neither opens a page.
    void longPressTogglesTheEditMode()
    {
        QFETCH(bool, onRow);
        test::HomeFixture home;
        home.store({homeRecord(1, "A", "612", 612, 0), homeRecord(2, "B", "612", 612, 1)});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        HomeDeviceView *view = test::homeRows(page);
        // The second point lies 40 pixels under the last card, in the middle of the list. The
        // check after it makes sure it is still inside the view, or the press would miss the list
        // and show nothing.
        const QPoint at = onRow ? test::homeRowPoint(view, 1)
                                : QPoint(view->viewport()->width() / 2, test::homeRowCard(view, 1).bottom() + 40);
        QVERIFY(view->viewport()->rect().contains(at));
        // A short press there toggles nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!page->deviceList()->editMode());
        // The mode has to change while the button is held, and the release must not change it
        // back, so it is compared on both sides of the release.
        for (const bool expected : {true, false}) {
            QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
            QTRY_COMPARE(page->deviceList()->editMode(), expected);
            // Held on: nothing more is pending, so it stays one toggle.
            QVERIFY(!view->longPressPending());
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(page->deviceList()->editMode(), expected);
        }
        QCOMPARE(m_devicePages, 0);
        QCOMPARE(home.navigator()->depth(), 1);
    }

    void keyboardMovesOpensAndEditsTheCurrentRow()
    {
        test::fakematrix::Peer matrix;
        test::HomeFixture home;
        // The record of a kind the catalog lacks has no row to stop on.
        home.store({matrixRecord(7, "First", 0, matrix.port()), homeRecord(9, "Unknown kind", "999", 999, 1),
                    matrixRecord(8, "Second", 2, matrix.port())});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        HomeDeviceView *view = test::homeRows(page);
        // The model keeps the unknown record as row 1 and the view hides it. That is why one press
        // of Down goes from row 0 to row 2, and why row numbers here are the model's and not
        // places on the screen.
        QVERIFY(view->isRowHidden(1));
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 2);
        test::saveScreenshot(home.window(), QStringLiteral("home_keyboard_focus"));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(m_devicePages, 1);
        QCOMPARE(m_deviceArgs.value(QStringLiteral("deviceItem")).value<DeviceItem>().id.get(), 8);
        home.navigator()->pop();
        QTRY_VERIFY(!page->controller()->isOpening);

        QVariantMap args;
        // The window already exists, so the builder goes straight to its navigator; an entry in
        // routeOverrides would only reach the next window.
        home.navigator()->overrideBuilder(QStringLiteral("/AddEditPage"), [&args](AppContext &, const QVariantMap &a) -> QWidget * {
            args = a;
            return new QLabel(QStringLiteral("edit page"));
        });
        // The device page took the focus, so the list needs it back before it can receive keys.
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_F2);
        QTRY_COMPARE(home.navigator()->topRouteName(), QStringLiteral("/AddEditPage"));
        // The builder refers to the local args, which is destroyed before the fixture, so it is
        // taken out as soon as the page is open.
        home.navigator()->overrideBuilder(QStringLiteral("/AddEditPage"), {});
        QCOMPARE(args.value(QStringLiteral("item")).value<DeviceItem>().tag.get(), QStringLiteral("First"));
    }

    // Changes one record, deletes one, adds one and moves one, and expects the matching single
    // model signal for each and no reset. A reset would make the view lose its current row and
    // scroll position.
    void storeChangesUpdateTheRowsInPlace()
    {
        test::HomeFixture home;
        home.store({homeRecord(1, "A", "612", 612, 0), homeRecord(2, "B", "612", 612, 1), homeRecord(3, "C", "612", 612, 2)});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        HomeDeviceView *view = test::homeRows(page);
        QAbstractItemModel *model = view->model();
        view->setCurrentIndex(model->index(1, 0));
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);

        DeviceItem b = home.devices().allDevices.at(1);
        b.tag = QStringLiteral("B renamed");
        QVERIFY(test::waitTask(home.devices().updateDevice(b)));
        // The rows' reachability checks may answer meanwhile; only the record's change counts here.
        QList<int> recordChanges;
        // The third argument of dataChanged is the list of roles, the first the index of the first
        // changed row. Signals that carry the online role come from the probes and are left out.
        for (const QList<QVariant> &change : std::as_const(changed))
            if (!change.at(2).value<QList<int>>().contains(HomeDeviceModel::OnlineRole))
                recordChanges.append(change.at(0).value<QModelIndex>().row());
        QCOMPARE(recordChanges, QList<int>{1});
        QVERIFY(test::waitTask(home.devices().deleteDevice(1)));
        test::waitTask(page->controller()->init());
        QCOMPARE(removed.size(), 1);
        DeviceItem d = homeRecord(4, "D", "612", 612, 3);
        QVERIFY(test::waitTask(home.devices().insertDevice(d)));
        test::waitTask(page->controller()->init());
        QCOMPARE(inserted.size(), 1);
        // After the deletion and the insertion the rows are B, C, D. Moving row 2 to place 0 gives
        // D, B, C.
        test::waitTask(page->deviceList()->dropRow(2, 0));
        QCOMPARE(moved.size(), 1);

        QCOMPARE(resets.size(), 0);
        QCOMPARE(test::homeRowTags(page), (QStringList{"D", "B renamed", "C"}));
        // The row the user was on stays current through all of it.
        QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("B renamed"));
    }

    void listUsesTheWidthOfTheWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    // The same five records in a narrow and a wide window: a long tag, a model without a control
    // page, a web link without an address and an IPv6 address, so the texts have to fit in both.
    void listUsesTheWidthOfTheWindow()
    {
        QFETCH(QSize, window);
        // Record 3 is of a model in the catalog that no family offers, so
        // this build has no control page for it.
        const Json unbuilt = {{"id", "9001"},           {"modelName", "KV-9001"},   {"kvid", "9001"},
                              {"kvidalt", ""},          {"displayName", "Unbuilt matrix"}, {"category", "HDMI Matrix"},
                              {"haspass", true},        {"totalportnum", 16},       {"totalmodenum", 8},
                              {"mainActivity", "MainPageKV9001"}, {"addActivity", "AddEditPage"},
                              {"editActivity", "AddEditPage"}, {"image", ""},      {"data", ""}};
        // Passing an extra product makes the fixture work on its own copy of the data files, so
        // the shipped catalog is not touched.
        test::HomeFixture home(QList<Json>{unbuilt});
        QTcpServer device;
        QVERIFY(device.listen(QHostAddress::LocalHost));
        home.probePort = device.serverPort();
        home.store({homeRecord(1, "Rack matrix", "719", 719, 0),
                    homeRecord(2, "Boardroom switch behind the projector screen on the left-hand wall, second rack from the door", "612", 612, 1, "192.0.2.10"),
                    homeRecord(3, "Matrix core", "9001", 9001, 2, "192.0.2.11"),
                    homeRecord(4, "Lobby link", "-3", 10003, 3, "", "{\"webUrl\":\"http://127.0.0.1/\"}"),
                    homeRecord(5, "Studio", "612", 612, 4, "fd12:3456:789a:1::1f")});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        // showHome() sets its own size of 900 by 640, so the size under test is applied only now.
        home.window()->resize(window);
        HomeDeviceView *view = test::homeRows(page);
        QTRY_VERIFY(test::homeRowOnline(page, 0));
        const QModelIndex noPage = view->model()->index(2, 0);
        QVERIFY(noPage.data(HomeDeviceModel::NoControlPageRole).toBool());
        QVERIFY(!view->model()->index(0, 0).data(HomeDeviceModel::NoControlPageRole).toBool());
        // The text for screen readers holds tag, model name and address, followed by the note that
        // there is no control page, so the reason is not given by looks alone.
        QCOMPARE(noPage.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Matrix core, %1, 192.0.2.11, %2")
                     .arg(noPage.data(HomeDeviceModel::ModelNameRole).toString(), AppPages::kNoControlPageText));
        view->setCurrentIndex(view->model()->index(1, 0));
        // The list may be up to 60 pixels narrower than the window, so 740 is enough at 800. The
        // layout follows the resize later, hence the wait.
        QTRY_VERIFY(view->viewport()->width() >= window.width() - 60);

        // The rows lie in one centred column at most 1000 wide, the long tag
        // on two lines making its row taller.
        const int middle = view->viewport()->width() / 2;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QRect card = test::homeRowCard(view, row);
            // One pixel of difference is allowed, because halving an odd width rounds.
            QVERIFY2(qAbs(card.center().x() - middle) <= 1, qPrintable(QString::number(row)));
            QVERIFY(card.width() <= HomeDeviceDelegate::kColumnMaxWidth - 32);
            QVERIFY(card.height() >= HomeDeviceDelegate::kMinRowHeight);
        }
        // Checked only in the narrow window, where the long tag is sure to need a second line.
        if (window.width() < 1000)
            QVERIFY(test::homeRowCard(view, 1).height() > test::homeRowCard(view, 0).height());
        test::saveScreenshot(home.window(), QStringLiteral("home_list_%1x%2").arg(window.width()).arg(window.height()));
        KELZO_VERIFY_TEXT_FITS(home.window());
    }

    // The list channel is announced only when a change calls for new rows: a new address leaves
    // the count at 0, a new tag brings it to exactly 1.
    void storeChangesRedrawOnlyWhatTheRowsShow()
    {
        test::HomeFixture home;
        home.store({homeRecord(1, "A", "612", 612, 0), homeRecord(2, "B", "612", 612, 1)});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        int redraws = 0;
        connect(page->controller(), &HomePageController::updated, this, [&redraws](const QStringList &channels) {
            // contains() gives true or false, which adds 1 or 0, so signals for other channels are
            // not counted.
            redraws += channels.contains(kDeviceListChannel);
        });
        DeviceItem b = home.devices().allDevices.at(1);
        b.ipaddr = QStringLiteral("127.0.0.9");
        QVERIFY(test::waitTask(home.devices().updateDevice(b)));
        QCOMPARE(redraws, 0);
        b.tag = QStringLiteral("Renamed");
        QVERIFY(test::waitTask(home.devices().updateDevice(b)));
        QCOMPARE(redraws, 1);
        QCOMPARE(test::homeRowTags(page), (QStringList{"A", "Renamed"}));

        // The in-memory banner follows the store's flag.
        home.devices().storageFallbackMode.setValue(true);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("storageBanner"))->isVisible());
        home.devices().storageFallbackMode.setValue(false);
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("storageBanner"))->isVisible());
    }

    // A damaged list set aside: the banner says so at every start until the
    // user dismisses it, which the store keeps for the next start, in three
    // lines at most at 800x600; it says how many devices were read of how
    // many the list held and names the kept file and the program's data
    // folder with its path. Its button shows that folder; a desktop whose
    // opener cannot open it says why, with the path to copy. A damaged
    // settings box's notice follows once the first is dismissed; the
    // in-memory banner has neither button.
    void damagedListBannerIsDismissed()
    {
        // Follows two notices through one banner: the damaged list first, the damaged settings
        // after it is dismissed, and last the in-memory notice.
        test::HomeFixture home;
        home.store({homeRecord(1, "A", "612", 612, 0)});
        auto opener = std::make_shared<test::RecordingUrlOpener>();
        // Takes the place of the desktop's opener, so the test sees what the page asks to open,
        // chooses the answer and starts no file manager.
        home.context().platform().registerService<UrlOpener>(QStringLiteral("url_launcher"), opener);
        const QString folder = home.context().paths().documents();
        const QString keptName = QStringLiteral("devices.sqlite.corrupt-2026-12-29T10-00-00.000");
        const QString settingsKept = QStringLiteral("app_prefs.sqlite.corrupt-2026-12-29T10-00-00.000");
        for (const QString &name : {keptName, settingsKept}) {
            QFile kept(QDir(folder).filePath(name));
            QVERIFY(kept.open(QIODevice::WriteOnly));
        }
        // Written in the form the store looks for at a start: how many devices were read, how many
        // the list held, and the full path of the kept file.
        test::waitTask(home.settings().set(
            QStringLiteral("device_list_damage_notice"),
            toJsonText(Json{{"read", 1482}, {"held", 3000}, {"kept", QDir(folder).filePath(keptName)}})));
        test::waitTask(home.settings().set(
            QStringLiteral("settings_damage_notice"),
            toJsonText(Json{{"read", 12}, {"held", 14}, {"lost", Json::array({"mcp_port", "mcp_enabled"})},
                            {"kept", QDir(folder).filePath(settingsKept)}})));
        // The next start finds both notices.
        home.context().kv().closeAll();
        test::waitTask(home.devices().initDatabase());
        // The box was closed for the simulated restart, so check that it opened again; otherwise
        // the page below would have no list to show.
        QVERIFY(home.devices().hasDevicesBox());
        const QString notice =
            QStringLiteral("Your device list was damaged; 1482 of its 3000 devices were read. An older export adds "
                           "the rest (App Settings \u2192 Load raw configuration, \u201cInsert only\u201d). The damaged file is kept as %1 in the program's data folder, %2.")
                .arg(keptName, QDir::toNativeSeparators(folder));
        QCOMPARE(home.devices().damagedListNotice, notice);
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        auto *banner = page->findChild<QLabel *>(QStringLiteral("storageBanner"));
        auto *dismiss = page->findChild<QToolButton *>(QStringLiteral("dismissStorageBanner"));
        auto *show = page->findChild<QPushButton *>(QStringLiteral("showDamagedFile"));
        auto *notOpened = page->findChild<QWidget *>(QStringLiteral("damagedFileNotOpened"));
        QVERIFY(show && notOpened);
        QTRY_VERIFY(banner->isVisible());
        // The label carries extra break points in its path, so its text is compared in readable
        // form.
        QCOMPARE(readable(banner), notice);
        QVERIFY(dismiss->isVisible());
        QVERIFY(show->isVisible());
        home.window()->resize(800, 600);
        QTRY_VERIFY(banner->visibleRegion().boundingRect().width() > 0);
        const QFontMetrics metrics(banner->font());
        // The height of the wrapped text divided by the line spacing: with a spacing of 15, a
        // height of 45 makes 3 lines. The text is measured as the label holds it, since its break
        // points decide where it can wrap.
        const int lines = metrics.boundingRect(banner->contentsRect(), Qt::TextWordWrap, banner->text()).height()
                          / metrics.lineSpacing();
        test::saveScreenshot(home.window(), QStringLiteral("home_damaged_list_banner"));
        QVERIFY2(lines <= 3, qPrintable(QString::number(lines)));
        KELZO_VERIFY_TEXT_FITS(home.window());
        show->click();
        // The page asks for the folder and not for the damaged file itself, and does so once for
        // one click.
        QCOMPARE(opener->asked, QStringList{QUrl::fromLocalFile(folder).toString()});
        // A desktop whose opener runs and cannot open the folder: its words,
        // and the path to copy.
        const QString words = QStringLiteral("xdg-open: no method available for opening '%1'").arg(folder);
        opener->failure = words;
        show->click();
        auto *notOpenedText = page->findChild<QLabel *>(QStringLiteral("damagedFileNotOpenedText"));
        QTRY_VERIFY(notOpened->isVisible());
        QCOMPARE(notOpenedText->text(), QStringLiteral("The folder could not be opened: %1. Open it yourself at %2")
                                            .arg(words, QDir::toNativeSeparators(folder)));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("copyDamagedFilePath")), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QDir::toNativeSeparators(folder));
        test::saveScreenshot(home.window(), QStringLiteral("home_damaged_list_banner_not_opened"));
        KELZO_VERIFY_TEXT_FITS(home.window());
        // A desktop that starts nothing says so too.
        opener->answer = false;
        show->click();
        QTRY_VERIFY(notOpenedText->text().startsWith(
            QStringLiteral("The folder could not be opened: no program could be started to open it.")));

        // Dismissing has to clear the flag, hide the note about the opener and delete the stored
        // setting. If the setting stayed, the notice would be back at the next start.
        dismiss->click();
        QVERIFY(!home.devices().damagedListNoticeShown.value());
        QVERIFY(!notOpened->isVisible());
        QCOMPARE(test::waitTask(home.settings().get(QStringLiteral("device_list_damage_notice"))), std::nullopt);
        // The same label now shows the second notice, so Dismiss takes away one notice at a time.
        QTRY_COMPARE(readable(banner), home.devices().damagedSettingsNotice);
        QVERIFY2(readable(banner).startsWith(QStringLiteral("Your app settings were damaged: 12 of 14 could be read and "
                                                          "were kept; these are back at their defaults: mcp_port, "
                                                          "mcp_enabled.")),
                 qPrintable(banner->text()));
        QVERIFY(show->isVisible());
        dismiss->click();
        QVERIFY(!banner->isVisible());
        QCOMPARE(test::waitTask(home.settings().get(QStringLiteral("settings_damage_notice"))), std::nullopt);
        // The in-memory notice describes a state that still lasts and has no file behind it, so it
        // comes without the dismiss and show buttons.
        home.devices().storageFallbackMode.setValue(true);
        QVERIFY(banner->isVisible());
        QVERIFY(!dismiss->isVisible());
        QVERIFY(!show->isVisible());
    }

    // A damaged file kept in a folder of long names: with the text at one
    // and a half times its size, the banner's path wraps only right after a
    // folder sign, never inside a folder's name (at 800 wide it wraps; at
    // 1920 the words fit whole).
    void damagedListPathBreaksAtAFolderSign_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("800x600") << QSize(800, 600) << true;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
    }
    // Works out where the label's lines break and checks each break inside the path. QLabel does
    // not tell its line breaks, so the text is laid out a second time with the same font, width
    // and wrapping.
    void damagedListPathBreaksAtAFolderSign()
    {
        QFETCH(QSize, size);
        QFETCH(bool, wraps);
        test::HomeFixture home;
        home.store({homeRecord(1, "A", "612", 612, 0)});
        const QString folder = QDir(home.context().paths().documents())
                                   .filePath(QStringLiteral("Kelzo Control damaged lists kept aside/devices of the hall "
                                                            "rack/2026-12-29 morning copy"));
        QVERIFY(QDir().mkpath(folder));
        const QString kept = QDir(folder).filePath(QStringLiteral("devices.sqlite.corrupt-2026-12-29T10-00-00.000"));
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        test::waitTask(home.settings().set(QStringLiteral("device_list_damage_notice"),
                                           toJsonText(Json{{"read", 1482}, {"held", 3000}, {"kept", kept}})));
        // Closing the boxes and opening the database again stands for a restart, the point at
        // which a stored notice is picked up.
        home.context().kv().closeAll();
        test::waitTask(home.devices().initDatabase());
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        home.window()->resize(size);
        auto *banner = page->findChild<QLabel *>(QStringLiteral("storageBanner"));
        QTRY_VERIFY(banner->isVisible());
        // The banner's small text (12 px) at one and a half times its size.
        banner->setStyleSheet(QStringLiteral("font-size: 18px;"));
        // A style sheet reaches font() only when the widget is polished. Without this the
        // measuring below could still use the smaller font.
        banner->ensurePolished();
        QCOMPARE(banner->font().pixelSize(), 18);
        QTRY_VERIFY(banner->visibleRegion().boundingRect().width() > 0);
        // The width decides the breaks, so they are computed only after the window has its final
        // size.
        QTRY_COMPARE(home.window()->size(), size);
        test::saveScreenshot(home.window(), QStringLiteral("home_damaged_list_banner_long_path_%1").arg(size.width()));
        KELZO_VERIFY_TEXT_FITS(home.window());

        const QString shown = banner->text();
        const QString path = QDir::toNativeSeparators(folder);
        // Found in the readable text, where the break points are missing, so this is not yet a
        // position in the label's own text.
        const qsizetype from = readable(banner).indexOf(path);
        QVERIFY(from >= 0);
        // Where the path stands in the shown words (break points and all).
        qsizetype start = 0;
        // Walks the shown text and counts only the characters that are also in the readable one.
        // With from at 3 and a break point at position 1, start ends at 4: three plain characters
        // and one break point have been passed.
        for (qsizetype plain = 0; plain < from; ++start)
            if (shown.at(start) != QChar(0x200B))
                ++plain;
        qsizetype end = start;
        // The same walk over the length of the path, so end is the position just after its last
        // character.
        for (qsizetype plain = 0; plain < path.size(); ++end)
            if (shown.at(end) != QChar(0x200B))
                ++plain;
        QTextLayout layout(shown, banner->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<qsizetype> breaks;
        // createLine() gives an invalid line once the text is used up, which ends the loop. The
        // first line starts at 0 and is no break.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(banner->contentsRect().width());
            if (line.textStart() > 0)
                breaks << line.textStart();
        }
        layout.endLayout();
        int insidePath = 0;
        for (const qsizetype at : std::as_const(breaks)) {
            // A break right before the path, or at its end or later, splits no folder name and is
            // left out.
            if (at <= start || at >= end)
                continue;
            ++insidePath;
            // A break point stands after the folder sign and stays on the upper line, so when the
            // last character there is one, the sign is one place further back.
            const QChar before = shown.at(at - 1) == QChar(0x200B) ? shown.at(at - 2) : shown.at(at - 1);
            QVERIFY2(before == u'/' || before == u'\\',
                     qPrintable(QStringLiteral("breaks after \"%1\"").arg(shown.mid(start, at - start))));
        }
        // Without this the narrow case would also pass if the path fitted on one line and no break
        // had been checked.
        if (wraps)
            QVERIFY2(insidePath > 0, "the path fits one line: the test shows nothing");
    }

    // A long list asks whether a device is online only for the rows the user
    // can see; a row further down asks once it is scrolled into view.
    void longListProbesTheRowsItShows()
    {
        test::HomeFixture home;
        constexpr int kRecords = 400;
        QList<DeviceItem> records;
        for (int i = 0; i < kRecords; ++i)
            records << homeRecord(i + 1, QStringLiteral("Device %1").arg(i + 1), "612", 612, i,
                                  QStringLiteral("127.0.%1.%2").arg(i / 200).arg(i % 200 + 1));
        home.store(records);
        QSet<QString> probed;
        // Notes the address and answers false at once, so no socket is opened. It replaces the
        // fixture's probe before the page exists, so the first question is seen too.
        home.context().home().probe = [&probed](QString address) -> QCoro::Task<bool> {
            probed.insert(address);
            co_return false;
        };
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        QTRY_VERIFY(probed.contains(records.first().ipaddr.get()));
        QCoreApplication::processEvents();
        QVERIFY(!probed.contains(records.last().ipaddr.get()));
        // Fewer than 100 of the 400: the rows in view and some margin, far from the whole list.
        QVERIFY2(probed.size() < kRecords / 4, qPrintable(QString::number(probed.size())));

        // The rows are laid out in batches: scroll again until the last one shows.
        HomeDeviceView *view = test::homeRows(page);
        // The comma makes each poll scroll first and then look, since the end of the list moves
        // down as further batches are laid out.
        QTRY_VERIFY((view->scrollToBottom(), probed.contains(records.last().ipaddr.get())));
        // The jump to the end passes over the middle rows, so fewer than 200 may have been asked
        // by then.
        QVERIFY2(probed.size() < kRecords / 2, qPrintable(QString::number(probed.size())));
    }

    // A reload hands its rows to the views before the catalog check reads
    // every record; the check's outcome follows when it ends.
    void rowsShowBeforeTheCatalogCheck()
    {
        test::HomeFixture home;
        home.store({homeRecord(1, "A", "612", 612, 0), homeRecord(2, "B", "612", 612, 1)});
        test::LogCapture log;
        // A controller without a page, so the test can connect to its signal before the first load
        // starts.
        HomePageController controller(home.context(), nullptr);
        int checkLinesAtFirstRows = -1;
        connect(&controller, &HomePageController::updated, this, [&](const QStringList &channels) {
            // Takes the count of check lines once, at the first update that brings rows; -1 stands
            // for no such update yet. A result of 0 means the rows came before the check had
            // logged anything, while -1 would mean they never came.
            if (checkLinesAtFirstRows < 0 && channels.contains(kDeviceListChannel) && !controller.homeDevices.isEmpty())
                checkLinesAtFirstRows = int(log.lines().filter(QStringLiteral("checkDbEntries")).size());
        });
        test::waitTask(controller.init());
        QCOMPARE(checkLinesAtFirstRows, 0);
        QVERIFY(log.contains(QStringLiteral("checkDbEntries - checked 2 devices")));
        QCOMPARE(controller.homeDevices.size(), 2);
        QVERIFY(!controller.products.isEmpty());
    }

    void editOpensTheAddRouteWithTheCatalogPasswordFlag_data()
    {
        QTest::addColumn<QString>("kvId");
        QTest::addColumn<qint64>("modelId");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("hasPass");
        QTest::newRow("matrix") << "719" << qint64(719) << "/AddEditPage" << true;
        QTest::newRow("av over ip system") << "627" << qint64(627) << "/AddEditPageNoIp" << false;
        QTest::newRow("layout") << "-2" << qint64(10002) << "/AddEditPageLayout" << false;
    }
    // The catalog entry decides which edit route opens and whether it asks for a password: a
    // matrix does, while an AV over IP system and a layout have routes of their own without one.
    void editOpensTheAddRouteWithTheCatalogPasswordFlag()
    {
        QFETCH(QString, kvId);
        QFETCH(qint64, modelId);
        QFETCH(QString, route);
        QFETCH(bool, hasPass);
        test::HomeFixture home;
        home.store({homeRecord(3, "Edited", kvId, modelId, 0)});
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        QVariantMap args;
        home.navigator()->overrideBuilder(route, [&args](AppContext &, const QVariantMap &a) -> QWidget * {
            args = a;
            return new QLabel(QStringLiteral("edit page"));
        });
        test::clickHomeRowEdit(page, 0);
        QTRY_COMPARE(home.navigator()->topRouteName(), route);
        // As the builder refers to the local args, it is removed before they go.
        home.navigator()->overrideBuilder(route, {});
        QCOMPARE(args.value(QStringLiteral("mode")).toString(), QStringLiteral("edit"));
        QCOMPARE(args.value(QStringLiteral("hasPass")).toBool(), hasPass);
        // Despite its name this argument carries the record's id, 3 in all rows, and not the model
        // number such as 719.
        QCOMPARE(args.value(QStringLiteral("modelid")).toLongLong(), 3);
        QCOMPARE(args.value(QStringLiteral("item")).value<DeviceItem>().tag.get(), QStringLiteral("Edited"));
        QCOMPARE(args.value(QStringLiteral("product")).value<ProductItem>().kvId, kvId);
    }

    // The app bar's menu lists its entries in order, each with its icon.
    void menuListsItsEntriesWithTheirIcons()
    {
        test::HomeFixture home;
        MyHomePage *page = home.showHome();
        QVERIFY(page);
        auto *button = page->findChild<QToolButton *>(QStringLiteral("homeMenu"));
        QVERIFY(button && button->menu());
        QMenu *menu = button->menu();
        // popup() returns at once, so the test can go on and read the open menu; exec() would
        // block until it is closed.
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        QTRY_VERIFY(menu->isVisible());
        QStringList labels;
        for (QAction *action : menu->actions()) {
            labels << action->text();
            // An icon whose image cannot be loaded gives a null pixmap, so this finds a missing
            // picture and not only a missing icon.
            QVERIFY2(!action->icon().pixmap(24, 24).isNull(), qPrintable(action->text()));
        }
        QCOMPARE(labels, (QStringList{"About", "Demo", "Network Test", "Web Config", "Tools", "App Settings"}));
        test::saveScreenshot(menu, QStringLiteral("home_menu"));
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
    }

    // The program shows its main window once the root page leaves the
    // progress of its first load, so the page must say when it does.
    void mainWindowLearnsWhenTheHomeShowsItsContent_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("singleDeviceEntry");
        QTest::addColumn<HomeListGate>("gateAfterLoad");
        QTest::newRow("empty store") << 0 << false << HomeListGate::emptyState;
        QTest::newRow("stored records") << 2 << false << HomeListGate::none;
        QTest::newRow("single-device entry") << 1 << true << HomeListGate::none;
    }
    void mainWindowLearnsWhenTheHomeShowsItsContent()
    {
        QFETCH(int, records);
        QFETCH(bool, singleDeviceEntry);
        QFETCH(HomeListGate, gateAfterLoad);
        test::HomeFixture home;
        home.context().home().singleDeviceModeAtLaunch = singleDeviceEntry;
        QList<DeviceItem> stored;
        for (int i = 0; i < records; ++i)
            stored << homeRecord(i + 1, QStringLiteral("Room %1").arg(i + 1), "612", 612, i, "192.0.2.10");
        home.store(stored);
        // Built here and not by showHome(), which returns only after the first load, when the
        // change under test is already over.
        MainWindow window(home.context());
        auto *page = qobject_cast<MyHomePage *>(window.navigator()->top());
        QVERIFY(page);
        // Connected before the event loop runs again, so the signal at the end of the load cannot
        // be missed.
        QSignalSpy shown(&window, &MainWindow::rootContentShown);
        // The placeholder of the single-device entry is content; the progress is not.
        QCOMPARE(window.rootShowsContent(), singleDeviceEntry);
        QCOMPARE(page->showsContent(), singleDeviceEntry);
        QTRY_VERIFY(page->initialLoadDone());
        QVERIFY(window.rootShowsContent());
        QCOMPARE(page->listGate(), gateAfterLoad);
        // The single-device entry shows content from the start, so there is no change to announce;
        // the other rows announce it once.
        QCOMPARE(shown.count(), singleDeviceEntry ? 0 : 1);
    }

    void singleDeviceModeOpensTheDefaultDevice_data()
    {
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<int>("loginDelayMs");
        QTest::addColumn<bool>("opened");
        QTest::newRow("default device") << "7" << 0 << true;
        QTest::newRow("no such record") << "99" << 0 << false;
        QTest::newRow("not a number") << "seven" << 0 << false;
        QTest::newRow("login slower than the limit") << "7" << 1200 << false;
    }
    // With the single-device entry the home page stays covered while the default device is opened.
    // If there is no such device, or its login takes longer than the limit, the list must appear
    // without a message and a late login must open nothing.
    void singleDeviceModeOpensTheDefaultDevice()
    {
        QFETCH(QString, defaultId);
        QFETCH(int, loginDelayMs);
        QFETCH(bool, opened);
        FlakyMatrix::delayMs = loginDelayMs;
        test::fakematrix::Peer matrix;
        test::HomeFixture home;
        home.context().home().singleDeviceModeAtLaunch = true;
        // A prompt login stays inside the limit on a busy machine too; a slow one
        // only gets slower there.
        home.context().home().autoLaunchLimitMs = loginDelayMs > 0 ? 400 : 30000;
        home.store({matrixRecord(7, "Rack matrix", 0, matrix.port())});
        test::waitTask(home.settings().set(QStringLiteral("single_device_mode_enabled"), QStringLiteral("true")));
        test::waitTask(home.settings().set(QStringLiteral("default_device_id"), defaultId));
        MainWindow window(home.context());
        for (auto it = test::HomeFixture::routeOverrides.cbegin(); it != test::HomeFixture::routeOverrides.cend(); ++it)
            window.navigator()->overrideBuilder(it.key(), it.value());
        window.show();
        auto *page = qobject_cast<MyHomePage *>(window.navigator()->top());
        QVERIFY(page);
        QVERIFY(page->obscuredForSingleDeviceEntry());
        if (opened) {
            // The device page lies over the home page, so it is closed first; the checks after it
            // are about the list underneath.
            QTRY_COMPARE_WITH_TIMEOUT(m_devicePages, 1, 20000);
            window.navigator()->pop();
        }
        QTRY_VERIFY(page->initialLoadDone());
        QVERIFY(!page->obscuredForSingleDeviceEntry());
        QCOMPARE(page->listGate(), HomeListGate::none);
        QCOMPARE(pageBarText(page), QString());
        // A login that ends after the limit opens nothing.
        QTRY_COMPARE_WITH_TIMEOUT(FlakyMatrix::ended, FlakyMatrix::attempts, 20000);
        test::settle(page);
        QCOMPARE(m_devicePages, opened ? 1 : 0);
        QCOMPARE(window.navigator()->depth(), 1);
    }
};

// Creates the QApplication the widgets need and runs the private slots as tests. The moc output is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
