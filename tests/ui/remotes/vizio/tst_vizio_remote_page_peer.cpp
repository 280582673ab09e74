// The Vizio page against a scripted Vizio TV, opened the way the device list
// opens it: the PIN dialog on both ports (typed digits and Enter, Cancel,
// neither Escape nor closing the window dismisses it), then the pad's keys,
// the guide and app shortcuts on the wire and a failed launch in the page's message.
#include "core/data/device_data.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/vizio/device.h"
#include "core/remotes/vizio/vizio_remote_controller.h"
#include "core/remotes/vizio/vizio_smartcast_client.h"
#include "peers/vizio/fake_vizio_tv.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/remote_pairing_coach.h"
#include "ui/remotes/vizio/main_page.h"
#include "ui/remotes/vizio/vizio_pin_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::vizio;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// Drives one main window against the scripted TV. The context and the TV belong to the test and
// are held by reference, so both must outlive the host. open() fills record and stored() searches
// by its id, so open() comes first.
class Host
{
public:
    Host(AppContext &context, test::FakeVizioTv &tv) : m_context(context), m_tv(tv)
    {
        waitTask(context.devices().initDatabase());
        m_window = std::make_unique<MainWindow>(context);
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~Host()
    {
        // The bars are closed first, while the window they may sit in still exists.
        closeAllSnackbars();
        m_window.reset();
    }

    DeviceItem record;

    // Stores a device record for the TV, logs a Device in with it and pushes the remote's route
    // with both. With data empty the record holds no pair token, so the page has to pair; with a
    // token in it the page goes straight to ready.
    MainPage *open(const QString &data = QString())
    {
        Json map = Json::object();
        map["id"] = -1;
        map["tag"] = QStringLiteral("Den TV");
        map["ipaddr"] = m_tv.address();
        map["kvid"] = QStringLiteral("-21");
        map["kvidalt"] = QString();
        map["displayName"] = QStringLiteral("Den TV");
        map["modelid"] = 0;
        map["data"] = data;
        record = DeviceItem::staticToItem(map);
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // cannot do, hence the lambda. A failure is recorded but ends only the lambda, and open()
        // carries on.
        [&] { QVERIFY(waitTask(m_context.devices().insertDevice(record))); }();
        auto device = std::make_shared<Device>(m_context);
        // The login's result is not checked here; the tests judge it by the controller's
        // connection state.
        waitTask(device->login(record));
        // A QVariant keeps the exact type it is given, so the pointer is converted to
        // DeviceObjectPtr before it is wrapped.
        QVariantMap args{{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                         {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}};
        m_window->navigator()->pushNamed(QStringLiteral("/MainPageRemoteVizio"), args);
        MainPage *page = nullptr;
        // The page is looked up again on each try, because the route may show it only some event
        // turns later.
        [&] { QTRY_VERIFY((page = m_window->findChild<MainPage *>()) && page->isVisible()); }();
        // The page has to work on the client that was logged in above, not on a second one of its
        // own. A page that never appeared stays null, and the check is left out.
        if (page)
            [&] { QVERIFY(page->controller()->client() == device->client()); }();
        return page;
    }
    // Reads the entry back from the device list by id, which is where the tests look for the pair
    // token and certificate fingerprint. An id that is not there gives a default item.
    DeviceItem stored() const
    {
        for (const DeviceItem &item : m_context.devices().allDevices)
            if (item.id.get() == record.id.get())
                return item;
        return {};
    }
    // Empty when the top page has no message bar or the bar has no text label, so a test can poll
    // it until the text appears.
    QString message() const
    {
        QWidget *bar = pageMessageBar(m_window->navigator()->top());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }
    void shots(const QString &name)
    {
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            m_window->resize(size);
            test::saveScreenshot(m_window.get(), QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        // Back to the size the window started with, with events processed so that later taps meet
        // the restored layout.
        m_window->resize(800, 600);
        QCoreApplication::processEvents();
    }
    // The window with the dialog drawn over it, as the user sees both.
    void dialogShot(QDialog *dialog, const QString &name)
    {
        test::settle(m_window.get());
        const QString dialogPath = test::saveScreenshot(dialog, name + QStringLiteral("_dialog"));
        // Grabbing the window leaves out the dialog, which is a window of its own, so it is
        // painted on at its offset. A dialog at (500, 400) over a window at (300, 200) lands at
        // (200, 200).
        QPixmap picture = m_window->grab();
        QPainter painter(&picture);
        painter.drawPixmap(dialog->geometry().topLeft() - m_window->geometry().topLeft(), dialog->grab());
        painter.end();
        picture.save(QFileInfo(dialogPath).dir().filePath(name + QStringLiteral(".png")));
    }

private:
    AppContext &m_context;
    test::FakeVizioTv &m_tv;
    std::unique_ptr<MainWindow> m_window;
};

// Waits for the pad to be built and shown. On a timeout the test is marked failed and the pad
// comes back as last seen, possibly null.
RemotePad *padOf(MainPage *page)
{
    RemotePad *pad = nullptr;
    [&] { QTRY_VERIFY((pad = page->scaffold()->pad()) && pad->isVisible()); }();
    return pad;
}

// Clicks a key when key is set, otherwise the extra action at index extra. A failed check ends
// only this function, so callers confirm the effect by what the TV received.
void tap(RemotePad *pad, std::optional<RemoteKey> key, int extra = -1)
{
    auto centre = [&] { return key ? pad->keyCentre(*key) : pad->extraCentre(extra); };
    QCoreApplication::processEvents();
    std::optional<QPoint> at = centre();
    QVERIFY(at);
    QWidget *surface = pad->scrollArea()->widget();
    // ensureVisible() expects a point in the scrolled content's coordinates, while the centre is
    // given in the pad's.
    const QPoint onSurface = surface->mapFrom(pad, *at);
    pad->scrollArea()->ensureVisible(onSurface.x(), onSurface.y(), 40, 40);
    QCoreApplication::processEvents();
    // Scrolling may have moved the target, so its centre is asked for again before the click.
    at = centre();
    QWidget *target = pad->childAt(*at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(pad, *at));
}

// Passing the dialog just cancelled as previous keeps it from being taken for the next one while
// the page still returns it.
VizioPinDialog *waitForDialog(MainPage *page, VizioPinDialog *previous = nullptr)
{
    VizioPinDialog *dialog = nullptr;
    [&] {
        QTRY_VERIFY((dialog = page->pinDialog()) && dialog != previous && dialog->isVisible());
    }();
    return dialog;
}

} // namespace

class TestVizioRemotePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeVizioTv> tv;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        // Each test gets its own TV, so logs and scripted replies do not carry over. Where it
        // cannot start, the test is skipped rather than failed.
        tv = std::make_unique<test::FakeVizioTv>();
        if (!tv->start())
            QSKIP(qPrintable(tv->error()));
    }
    // Runs after the test function has returned, so the host that refers to the TV is already
    // gone.
    void cleanup() { tv.reset(); }

    void pinDialogOnBothPorts()
    {
        test::Sandbox sandbox;
        // Declared after the sandbox and therefore destroyed before it, since the window uses the
        // sandbox's context.
        Host host(sandbox.context(), *tv);
        MainPage *page = host.open();
        QCOMPARE(page->scaffold()->title(), QStringLiteral("Den TV"));

        // Port 7345: the TV shows a PIN and the page asks for it.
        VizioPinDialog *first = waitForDialog(page);
        QCOMPARE(first->windowTitle(), QStringLiteral("Vizio pairing PIN"));
        QCOMPARE(first->field()->placeholderText(), QStringLiteral("PIN shown on the TV"));
        QTRY_VERIFY(first->field()->hasFocus());
        QCOMPARE(page->controller()->connectionState(), State::awaitingTvApproval);
        // Behind the dialog the page says what the TV shows and what to do with it here.
        RemotePairingCoach *coach = page->scaffold()->coach();
        QTRY_VERIFY(coach->isVisible());
        QCOMPARE(coach->findChild<QLabel *>(QStringLiteral("coachBody"))->text(),
                 QStringLiteral("A PIN should appear on the Vizio TV screen. Type it into the PIN box here and click "
                                "Pair. This only needs to happen once."));
        QVERIFY(coach->findChild<QLabel *>(QStringLiteral("coachWaiting"))->text().startsWith(QLatin1String("Waiting for the PIN")));
        host.dialogShot(first, QStringLiteral("vizio_remote_pin_7345"));
        // Neither Escape nor the window's close button dismisses it; letters do not go in.
        QTest::keyClick(first, Qt::Key_Escape);
        first->close();
        QCoreApplication::processEvents();
        QVERIFY(first->isVisible());
        QTest::keyClicks(first->field(), QStringLiteral("12ab"));
        QCOMPARE(first->field()->text(), QStringLiteral("12"));
        QTest::mouseClick(first->cancelButton(), Qt::LeftButton);

        // Cancelled: pairing moves on to 9000, which asks again.
        VizioPinDialog *second = waitForDialog(page, first);
        // The whole log is compared, so cancelling must not have sent any further request to port
        // 7345.
        QCOMPARE(tv->log(), (QStringList{"PUT /pairing/start :7345", "PUT /pairing/start :9000"}));
        host.dialogShot(second, QStringLiteral("vizio_remote_pin_9000"));
        QTest::keyClicks(second->field(), QStringLiteral("4711"));
        QTest::keyClick(second->field(), Qt::Key_Return);
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        QVERIFY(!page->pinDialog() || !page->pinDialog()->isVisible());
        QCOMPARE(tv->log().last(), QStringLiteral("PUT /pairing/pair :9000"));
        // The PIN travels as a JSON string, not as a number.
        QCOMPARE(tv->requests().last().body.at("RESPONSE_VALUE"), Json("4711"));
        // Polled, since the token and fingerprint may reach the device list after the state has
        // turned ready.
        QTRY_COMPARE(RemotePairStore::readPairToken(host.stored()), std::optional<QString>(tv->authToken));
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(host.stored()), std::optional<QString>(tv->fingerprint()));
    }

    void padAndShortcutsReachTheTv()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *tv);
        MainPage *page = host.open(QStringLiteral("{\"pairToken\":\"%1\"}").arg(tv->authToken));
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        QVERIFY(!page->pinDialog());
        RemotePad *pad = padOf(page);
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOn),
                 QStringLiteral("Reads TV power when reachable; optional Wake-on-LAN if MAC is set."));
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOff), QStringLiteral("Sends SmartCast power-off when the TV reports on"));
        QStringList extras;
        for (const RemotePadAction &action : pad->options().extras)
            extras << action.id + QLatin1Char('=') + action.label;
        QCOMPARE(extras, (QStringList{"guide=Guide", "app-disney=disney", "app-peacock=peacock", "app-prime=prime",
                                      "app-youtube=youtube", "app-hbo=hbo"}));

        // From here the key count starts at zero, so each press can be awaited by the size of the
        // list, which also fixes their order: up is 3/8, volume down 5/0, and M on the keyboard
        // 5/4.
        tv->clearRecords();
        tap(pad, RemoteKey::up);
        QTRY_COMPARE(tv->keys().size(), 1);
        tap(pad, RemoteKey::volDown);
        QTRY_COMPARE(tv->keys().size(), 2);
        page->scaffold()->setFocus();
        QTest::keyClick(page->scaffold(), Qt::Key_M);
        QTRY_COMPARE(tv->keys(), (QStringList{"3/8", "5/0", "5/4"}));
        // The TV reports on: power-off goes out.
        tap(pad, RemoteKey::powerOff);
        QTRY_COMPARE(tv->keys().last(), QStringLiteral("11/0"));
        host.shots(QStringLiteral("vizio_remote_pad"));

        page->scaffold()->choose(QStringLiteral("layout-grid"));
        // The pad is fetched again after the layout change, since the old pointer need not be the
        // one now shown.
        QTRY_VERIFY((pad = page->scaffold()->pad()) && pad->isVisible() && pad->tileCount() > 13);
        tv->clearRecords();
        // Extra 0 is the guide and extra 1 the first app, in the order compared above.
        tap(pad, std::nullopt, 0);
        QTRY_COMPARE(tv->requests().size(), 1);
        QCOMPARE(tv->requests().first().body.at("VALUE").at("APP_ID"), Json("3014"));
        // Scripted only after the guide's launch has arrived, so the failure meets the app's
        // launch alone.
        tv->scripted[QStringLiteral("/app/launch")] = {test::FakeVizioReply{500, "{\"ERROR\":\"busy\"}", false}};
        tap(pad, std::nullopt, 1);
        QTRY_COMPARE(host.message(), QStringLiteral("Launch failed: Bad state: Vizio request failed (HTTP 500 Error)"));
        host.shots(QStringLiteral("vizio_remote_grid"));
    }
};

QTEST_MAIN(TestVizioRemotePage)
#include "tst_vizio_remote_page_peer.moc"
