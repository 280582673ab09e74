// The LG page against a scripted LG TV, driven with mouse and keyboard: the
// pairing coach while the TV waits for the user, then the pad's keys, the
// guide, input and app shortcuts on the wire; power by the TV's state; a
// failed shortcut named in the page's message.
#include "core/data/device_data.h"
#include "core/remotes/lg/device.h"
#include "core/remotes/lg/lg_remote_controller.h"
#include "core/remotes/lg/lg_web_os_client.h"
#include "core/data/remote_pair_store.h"
#include "peers/lg/fake_lg_tv.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/lg/main_page.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_shortcuts_sheet.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/remote_pairing_coach.h"
#include "ui/remotes/remote_status_banner.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::lg;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// A window with the application's navigator, and the LG page opened the way
// the device list opens it: with the logged-in device object and its record.
class Host
{
public:
    // Both references are kept for the host's lifetime, so the sandbox and the TV must outlive it.
    // The database is initialised before the window exists. A failed QVERIFY here leaves the
    // constructor and not the calling test.
    Host(AppContext &context, test::FakeLgTv &tv) : m_context(context), m_tv(tv)
    {
        waitTask(context.devices().initDatabase());
        m_window = std::make_unique<MainWindow>(context);
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Message bars are closed while the window still exists; the window goes afterwards.
    ~Host()
    {
        closeAllSnackbars();
        m_window.reset();
    }

    // Filled by open(); stored() looks an entry up by this record's id, so it has a use only after
    // open().
    DeviceItem record;

    // Stores a record, logs a device in with it and pushes the page. Empty data is a TV with no
    // pairing yet, while {"clientKey":"k"} starts with a key already held. The result can be null
    // or a hidden page if the wait below times out.
    MainPage *open(const QString &data = QString())
    {
        Json map = Json::object();
        map["id"] = -1;
        map["tag"] = QStringLiteral("Living room TV");
        map["ipaddr"] = QStringLiteral("127.0.0.1");
        map["kvid"] = QStringLiteral("-12");
        map["kvidalt"] = QString();
        map["displayName"] = QStringLiteral("Living room TV");
        map["modelid"] = 0;
        map["data"] = data;
        record = DeviceItem::staticToItem(map);
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // value, so a lambda takes it. A failure is recorded, but open() carries on.
        [&] { QVERIFY(waitTask(m_context.devices().insertDevice(record))); }();
        auto device = std::make_shared<Device>(m_context);
        waitTask(device->login(record));
        // The fake reports the port it listens on, so the client is pointed there before the page
        // is pushed.
        device->client()->setPort(m_tv.port());
        device->client()->timeouts().guideWait_ms = 10;
        // A QVariant is read back by its exact type, hence the conversion to DeviceObjectPtr
        // before wrapping.
        QVariantMap args{{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                         {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}};
        m_window->navigator()->pushNamed(QStringLiteral("/MainPageRemoteLg"), args);
        MainPage *page = nullptr;
        // The lookup is part of the polled condition, so page is assigned anew on each try until
        // the page exists and is visible.
        [&] { QTRY_VERIFY((page = m_window->findChild<MainPage *>()) && page->isVisible()); }();
        return page;
    }
    // Searches the device list afresh on each call, so a QTRY_COMPARE around it sees a key or
    // fingerprint written later. Without a match it returns a default item.
    DeviceItem stored() const
    {
        for (const DeviceItem &item : m_context.devices().allDevices)
            if (item.id.get() == record.id.get())
                return item;
        return {};
    }
    // Gives an empty string while there is no bar or label, so it can be polled before the message
    // appears.
    QString message() const
    {
        QWidget *bar = pageMessageBar(m_window->navigator()->top());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }
    // Saves one picture per size, such as lg_remote_pad_800x600, then returns to 800x600 and lets
    // the layout settle, because later taps depend on where the keys lie.
    void shots(const QString &name)
    {
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            m_window->resize(size);
            test::saveScreenshot(m_window.get(), QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        m_window->resize(800, 600);
        QCoreApplication::processEvents();
    }

private:
    AppContext &m_context;
    test::FakeLgTv &m_tv;
    std::unique_ptr<MainWindow> m_window;
};

// Waits for the pad, since the scaffold may have none yet. On a time-out the failure is recorded
// inside the lambda and the caller still gets the last pointer, possibly null.
RemotePad *padOf(MainPage *page)
{
    RemotePad *pad = nullptr;
    [&] { QTRY_VERIFY((pad = page->scaffold()->pad()) && pad->isVisible()); }();
    return pad;
}

// Clicks a painted key (a RemoteKey) or an extra tile (its index) after scrolling it into view.
void tap(RemotePad *pad, std::optional<RemoteKey> key, int extra = -1)
{
    // A given key wins over the index. The centre is a lambda because it is needed twice:
    // scrolling moves the key.
    auto centre = [&] { return key ? pad->keyCentre(*key) : pad->extraCentre(extra); };
    QCoreApplication::processEvents();
    std::optional<QPoint> at = centre();
    QVERIFY(at);
    QWidget *surface = pad->scrollArea()->widget();
    // ensureVisible() takes coordinates of the scrolled widget, while the centre is in the pad's,
    // so it is mapped first.
    const QPoint onSurface = surface->mapFrom(pad, *at);
    pad->scrollArea()->ensureVisible(onSurface.x(), onSurface.y(), 40, 40);
    QCoreApplication::processEvents();
    // Read again after the scroll; the first point would now hit another spot.
    at = centre();
    // QTest delivers a click to the very widget it is given, so the child under the point is
    // looked up and the point mapped into it.
    QWidget *target = pad->childAt(*at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(pad, *at));
}

} // namespace

// A fake that cannot start skips the test with its reason: a skip from a
// helper would only leave the helper, and the test would go on without it.
#define START_TV(...)                                                                                              \
    do {                                                                                                           \
        const QString problem = startTv(__VA_ARGS__);                                                              \
        if (!problem.isEmpty())                                                                                    \
            QSKIP(qPrintable(problem));                                                                            \
    } while (false)

// Each test starts the TV first, then the sandbox, then the host. Locals are destroyed in reverse,
// so the host goes before the sandbox and context it refers to, and the TV lasts until cleanup().
class TestLgRemotePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeLgTv> tv;

    // Returns an empty string when the TV is listening, otherwise the reason, which START_TV turns
    // into a skip in the test function itself.
    [[nodiscard]] QString startTv(const test::FakeLgTv::Config &config)
    {
        tv = std::make_unique<test::FakeLgTv>();
        const QString problem = tv->start(config);
        return problem;
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void cleanup() { tv.reset(); }

    void pairsWithTheCoachThenDrivesTheTv()
    {
        test::FakeLgTv::Config config;
        // With manual approval the prompt stays open until approve() is called, which leaves time
        // to examine the coach.
        config.approval = QStringLiteral("manual");
        START_TV(config);
        test::Sandbox sandbox;
        Host host(sandbox.context(), *tv);
        MainPage *page = host.open();
        RemoteMainScaffold *scaffold = page->scaffold();
        QCOMPARE(scaffold->title(), QStringLiteral("Living room TV"));

        // The TV shows its prompt; the page coaches the user meanwhile.
        QVERIFY(tv->waitForEvents("prompt", 1));
        QTRY_COMPARE(page->controller()->connectionState(), State::awaitingTvApproval);
        QTRY_VERIFY(scaffold->coach()->isVisibleTo(scaffold));
        QVERIFY(scaffold->coach()->countingDown());
        // A lower bound, as the countdown is already running.
        QVERIFY(scaffold->coach()->remainingSeconds() > 80);
        host.shots(QStringLiteral("lg_remote_pairing"));

        tv->approve();
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        QTRY_VERIFY(!scaffold->coach()->isVisibleTo(scaffold));
        // Polled, because the key and fingerprint may reach the stored record after the state
        // turns ready.
        QTRY_COMPARE(RemotePairStore::readClientKey(host.stored()), std::optional<QString>("issued-key-1"));
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(host.stored()), std::optional<QString>(tv->fingerprint()));

        RemotePad *pad = padOf(page);
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOn),
                 QStringLiteral("Reads TV power when reachable; optional Wake-on-LAN if MAC is set."));
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOff), QStringLiteral("Skips if TV already reports off"));
        // The order matters: the taps on extra tiles below go by index, 1 being input and 4
        // app-prime.
        QStringList extras;
        for (const RemotePadAction &action : pad->options().extras)
            extras << action.id + QLatin1Char('=') + action.label;
        QCOMPARE(extras, (QStringList{"guide=Guide", "input=Input", "app-disney=disney", "app-peacock=peacock",
                                      "app-prime=prime", "app-youtube=youtube", "app-hbo=hbo"}));

        // The pointer socket must be open before the log is cleared; otherwise its opening could
        // fall among the counted events, and the first arrow key could come too early.
        QTRY_VERIFY(tv->events("pointer-open").size() == 1);
        tv->clearEvents();
        // Counts run on from the cleared log, and each press is awaited before the next to keep
        // the order fixed. Up and select arrive as pointer frames; volume up is one request and
        // mute two, getMute then setMute, which makes three.
        tap(pad, RemoteKey::up);
        QTRY_COMPARE(tv->pointerFrames().size(), 1);
        tap(pad, RemoteKey::select);
        QTRY_COMPARE(tv->pointerFrames().size(), 2);
        tap(pad, RemoteKey::volUp);
        QTRY_COMPARE(tv->requestUris().size(), 1);
        tap(pad, RemoteKey::mute);
        QTRY_COMPARE(tv->requestUris().size(), 3);
        QTest::keyClick(scaffold, Qt::Key_Down);
        QTRY_COMPARE(tv->pointerFrames().size(), 3);
        // The drawn remote offers the shortcuts in a sheet headed "Shortcuts"; the grid shows them as tiles.
        RemoteShortcutsSheet *shortcuts = scaffold->openShortcuts();
        QVERIFY(shortcuts);
        QTRY_VERIFY(shortcuts->isVisible());
        QCOMPARE(shortcuts->findChild<QLabel *>(QStringLiteral("shortcutsHeading"))->text(), QStringLiteral("Shortcuts"));
        test::saveScreenshot(shortcuts, QStringLiteral("lg_shortcuts_sheet"));
        QListWidget *rows = shortcuts->list();
        // Item rectangles are in viewport coordinates, so the click goes to the viewport.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(shortcuts->row(QStringLiteral("guide"))).center());
        QTRY_VERIFY(!scaffold->findChild<RemoteShortcutsSheet *>());
        QTRY_COMPARE(tv->pointerFrames().size(), 4);
        host.shots(QStringLiteral("lg_remote_pad"));
        scaffold->choose(QStringLiteral("layout-grid"));
        // The pad is fetched again after the layout change. Its 24 tiles are 17 keys and the seven
        // extras listed above.
        QTRY_VERIFY((pad = page->scaffold()->pad()) && pad->isVisible() && pad->tileCount() == 17 + 7);
        tap(pad, std::nullopt, 1);
        tap(pad, std::nullopt, 4);
        // Three earlier requests, one launch from the guide shortcut, the input picker and one app
        // launch make six.
        QTRY_COMPARE(tv->requestUris().size(), 6);
        QCOMPARE(tv->pointerFrames(), (QStringList{"type:button\nname:UP\n\n", "type:button\nname:ENTER\n\n",
                                                   "type:button\nname:DOWN\n\n", "type:button\nname:GUIDE\n\n"}));
        QCOMPARE(tv->requestUris(), (QStringList{"ssap://audio/volumeUp", "ssap://audio/getMute", "ssap://audio/setMute",
                                                 "ssap://system.launcher/launch",
                                                 "ssap://com.webos.surfacemanager/showInputPicker",
                                                 "ssap://system.launcher/launch"}));
        // Both launches share one URI, so the payload's id tells them apart: the first belongs to
        // the guide, the second to the app-prime tile.
        QStringList launched;
        for (const QJsonObject &request : tv->events("request"))
            if (request.value("uri") == QLatin1String("ssap://system.launcher/launch"))
                launched << request.value("payload").toObject().value("id").toString();
        QCOMPARE(launched, (QStringList{"com.webos.app.lgchannels", "amazon"}));

        // The TV is on: power on sends nothing and says why.
        tv->clearEvents();
        tap(pad, RemoteKey::powerOn);
        QTRY_COMPARE(scaffold->banner()->text(), QStringLiteral("LG already on"));
        // Comparing the whole list proves that the power state was read and nothing else
        // requested.
        QCOMPARE(tv->requestUris(), QStringList{"ssap://com.webos.service.tvpower/power/getPowerState"});
        host.shots(QStringLiteral("lg_remote_grid"));
    }

    void failedShortcutsNameThemselves()
    {
        test::FakeLgTv::Config config;
        // The TV and the stored record hold the same key, so the page becomes ready without a
        // prompt, as checked below.
        config.clientKey = QStringLiteral("k");
        config.pointer = QStringLiteral("foreign");
        config.errorUris << QStringLiteral("ssap://com.webos.surfacemanager/showInputPicker");
        START_TV(config);
        test::Sandbox sandbox;
        Host host(sandbox.context(), *tv);
        MainPage *page = host.open(QStringLiteral("{\"clientKey\":\"k\"}"));
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        // The TV named a pointer socket elsewhere: the banner says navigation is limited.
        QTRY_COMPARE(page->scaffold()->banner()->text(), LgRemoteController::pointerLimitedText());
        QCOMPARE(tv->events("prompt").size(), 0);
        page->scaffold()->choose(QStringLiteral("layout-grid"));
        RemotePad *pad = nullptr;
        // More than 17 tiles means the extras are there to be tapped.
        QTRY_VERIFY((pad = page->scaffold()->pad()) && pad->isVisible() && pad->tileCount() > 17);
        tap(pad, std::nullopt, 1);
        QTRY_COMPARE(host.message(), QStringLiteral("Input failed: Bad state: {}"));
        // Clears the input failure so that the next message read is the guide's.
        closeAllSnackbars();
        tap(pad, std::nullopt, 0);
        QTRY_COMPARE(host.message(), QStringLiteral("Guide failed: Bad state: LG pointer socket unavailable for GUIDE"));
        host.shots(QStringLiteral("lg_remote_limited"));
        // No pointer socket was opened on this TV, which is why the guide fails while the
        // connection itself is ready.
        QCOMPARE(tv->events("pointer-open").size(), 0);
    }
};

QTEST_MAIN(TestLgRemotePage)
#include "tst_lg_remote_page_peer.moc"
