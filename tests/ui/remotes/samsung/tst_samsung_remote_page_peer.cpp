// The Samsung page against a scripted Samsung TV, opened the way the device
// list opens it and driven with mouse and keyboard: the coach while the TV
// asks the user, then the pad's keys as frames on the wire, power tracked
// from the last power key, and a refused app coached with its reason.
#include "core/data/device_data.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/samsung/device.h"
#include "core/remotes/samsung/samsung_remote_controller.h"
#include "core/remotes/samsung/samsung_tizen_client.h"
#include "peers/samsung/fake_samsung_tv.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/remote_pairing_coach.h"
#include "ui/remotes/remote_status_banner.h"
#include "ui/remotes/samsung/main_page.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::samsung;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// Holds the window, the record under test and the device object that the page is opened with. A
// test calls open() first; stored() and reopen() rely on the record and device it leaves behind.
class Host
{
public:
    Host(AppContext &context, test::FakeSamsungTv &tv) : m_context(context), m_tv(tv)
    {
        // The database must be open before open() inserts a record into it.
        waitTask(context.devices().initDatabase());
        m_window = std::make_unique<MainWindow>(context);
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~Host()
    {
        // Snackbars are closed while the window still exists; only then is the window destroyed.
        closeAllSnackbars();
        m_window.reset();
    }

    DeviceItem record;
    std::shared_ptr<Device> device;

    MainPage *open(const QString &data = QString())
    {
        Json map = Json::object();
        map["id"] = -1;
        map["tag"] = QStringLiteral("Bar TV");
        map["ipaddr"] = m_tv.address();
        map["kvid"] = QStringLiteral("-11");
        map["kvidalt"] = QString();
        map["displayName"] = QStringLiteral("Bar TV");
        map["modelid"] = 0;
        // The JSON kept with the record. It is empty by default, so the first visit starts without
        // a token; a test that needs an earlier pairing passes one in.
        map["data"] = data;
        record = DeviceItem::staticToItem(map);
        // QVERIFY returns without a value when it fails, which would not compile in a function
        // that returns a pointer, so it sits in a lambda. A failed check leaves only the lambda
        // and the function runs on.
        [&] { QVERIFY(waitTask(m_context.devices().insertDevice(record))); }();
        device = std::make_shared<Device>(m_context);
        // Login comes before the push, so the device object has its client by the time the page is
        // built and can take it over.
        waitTask(device->login(record));
        QVariantMap args{{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                         {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}};
        m_window->navigator()->pushNamed(QStringLiteral("/MainPageRemoteSamsung"), args);
        MainPage *page = nullptr;
        [&] { QTRY_VERIFY((page = m_window->findChild<MainPage *>()) && page->isVisible()); }();
        // The page must drive the client that the device object already has, not a second one of
        // its own.
        if (page)
            [&] { QVERIFY(page->controller()->client() == device->client()); }();
        return page;
    }
    // The same route again, with the same device object, after the page was left.
    MainPage *reopen()
    {
        m_window->navigator()->pop();
        // Waits until the old page is destroyed. Otherwise findChild below could return it and the
        // test would go on with the page it had just left.
        [&] { QTRY_VERIFY(!m_window->findChild<MainPage *>()); }();
        // Takes the record from the device list as it stands now, so that the new page gets the
        // token saved during the first visit.
        QVariantMap args{{QStringLiteral("deviceItem"), QVariant::fromValue(stored())},
                         {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}};
        m_window->navigator()->pushNamed(QStringLiteral("/MainPageRemoteSamsung"), args);
        MainPage *page = nullptr;
        [&] { QTRY_VERIFY((page = m_window->findChild<MainPage *>()) && page->isVisible()); }();
        return page;
    }
    // Looks the record up by id on each call and returns a copy, so a QTRY check that calls it
    // again sees later writes. When no id matches, the result is a default-made item.
    DeviceItem stored() const
    {
        for (const DeviceItem &item : m_context.devices().allDevices)
            if (item.id.get() == record.id.get())
                return item;
        return {};
    }
    void shots(const QString &name)
    {
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            m_window->resize(size);
            test::saveScreenshot(m_window.get(), QStringLiteral("%1_%2x%3").arg(name).arg(size.width()).arg(size.height()));
        }
        // Goes back to the size the window was opened with, so the clicks after a screenshot meet
        // the same layout as before it.
        m_window->resize(800, 600);
        QCoreApplication::processEvents();
    }

private:
    AppContext &m_context;
    test::FakeSamsungTv &m_tv;
    std::unique_ptr<MainWindow> m_window;
};

// Waits for the pad to be shown, since the coach can be in its place until the controller is
// ready.
RemotePad *padOf(MainPage *page)
{
    RemotePad *pad = nullptr;
    [&] { QTRY_VERIFY((pad = page->scaffold()->pad()) && pad->isVisible()); }();
    return pad;
}

// Clicks the child widget found under the key's centre, as a user would, instead of calling the
// pad's own methods.
void tap(RemotePad *pad, RemoteKey key)
{
    QCoreApplication::processEvents();
    std::optional<QPoint> at = pad->keyCentre(key);
    QVERIFY(at);
    QWidget *surface = pad->scrollArea()->widget();
    // The key's centre is given in pad coordinates, but the scroll area expects a point on its
    // inner surface.
    const QPoint onSurface = surface->mapFrom(pad, *at);
    pad->scrollArea()->ensureVisible(onSurface.x(), onSurface.y(), 40, 40);
    QCoreApplication::processEvents();
    // Scrolling may have moved the key within the pad, so its centre is asked for again before the
    // click.
    at = pad->keyCentre(key);
    QWidget *target = pad->childAt(*at);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(pad, *at));
}

} // namespace

class TestSamsungRemotePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeSamsungTv> tv;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        // Each test gets a new TV with its default answers, and is skipped when the fake cannot
        // start. The Host of a test is a local there, so it is gone before cleanup() drops the TV.
        tv = std::make_unique<test::FakeSamsungTv>();
        if (!tv->start())
            QSKIP(qPrintable(tv->error()));
    }
    void cleanup() { tv.reset(); }

    void coachesTheApprovalThenDrivesTheTv()
    {
        // Holds the approval back for a second and a half, long enough to see the coach before the
        // connection becomes ready.
        tv->approvalDelay_ms = 1500;
        test::Sandbox sandbox;
        Host host(sandbox.context(), *tv);
        MainPage *page = host.open();
        RemoteMainScaffold *scaffold = page->scaffold();
        QCOMPARE(scaffold->title(), QStringLiteral("Bar TV"));
        QTRY_COMPARE(page->controller()->connectionState(), State::awaitingTvApproval);
        QTRY_VERIFY(scaffold->coach()->isVisibleTo(scaffold));
        QVERIFY(scaffold->coach()->countingDown());
        host.shots(QStringLiteral("samsung_remote_approval"));

        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        QTRY_VERIFY(!scaffold->coach()->isVisibleTo(scaffold));
        // The token and the certificate the device object's client met are both stored.
        QTRY_COMPARE(RemotePairStore::readPairToken(host.stored()), std::optional<QString>("71463592"));
        QTRY_COMPARE(RemotePairStore::readTlsCertFp(host.stored()), std::optional<QString>(tv->fingerprint()));

        RemotePad *pad = padOf(page);
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOn),
                 QStringLiteral("Skips if already on (tracked from the last command). Network standby required to wake."));
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOff), QStringLiteral("Power off skips if already off"));
        tap(pad, RemoteKey::up);
        tap(pad, RemoteKey::select);
        tap(pad, RemoteKey::volUp);
        // Backspace has to reach the page itself, so the focus is taken off whatever the clicks
        // left it on.
        scaffold->setFocus();
        QTest::keyClick(scaffold, Qt::Key_Backspace);
        // The frames arrive over a socket, hence the wait. The order is checked too, and Backspace
        // comes out as KEY_RETURN.
        QTRY_COMPARE(tv->keyCodes(), (QStringList{"KEY_UP", "KEY_ENTER", "KEY_VOLUP", "KEY_RETURN"}));

        // Power follows the last power key: on once, then "already on".
        tap(pad, RemoteKey::powerOn);
        // Four keys before, plus this one.
        QTRY_COMPARE(tv->keyCodes().size(), 5);
        // The second press is skipped on the strength of this stored value, so it must be written
        // before the key is pressed again.
        QTRY_COMPARE(RemotePairStore::readSamsungPowerOn(host.stored()), std::optional<bool>(true));
        tap(pad, RemoteKey::powerOn);
        QTRY_COMPARE(scaffold->banner()->text(), QStringLiteral("Samsung already on"));
        // The banner has been waited for, so the second press is already dealt with: still five
        // codes means that it sent nothing.
        QCOMPARE(tv->keyCodes().size(), 5);
        host.shots(QStringLiteral("samsung_remote_pad"));

        // Left and opened again with the same device object: the page connects anew with the stored token.
        page = host.reopen();
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        QCOMPARE(tv->queries().last().queryItemValue(QStringLiteral("token")), QStringLiteral("71463592"));
    }

    void refusedAppIsCoachedAndForgotten()
    {
        // Set before the page opens, because opening it starts the connection.
        tv->answer = test::FakeSamsungTv::Answer::unauthorized;
        test::Sandbox sandbox;
        Host host(sandbox.context(), *tv);
        // Starts with a token and a known power state, so that the checks below can show the
        // refusal removed both.
        MainPage *page = host.open(QStringLiteral("{\"pairToken\":\"71463592\",\"samsungPower\":\"on\"}"));
        QTRY_COMPARE(page->controller()->connectionState(), State::failed);
        QTRY_VERIFY(page->scaffold()->coach()->isVisibleTo(page->scaffold()));
        QTRY_COMPARE(page->controller()->statusText(),
                     QStringLiteral("The TV denied or revoked access. Click Re-pair, then Allow / Accept on the Samsung TV."));
        QTRY_COMPARE(RemotePairStore::readPairToken(host.stored()), std::nullopt);
        QCOMPARE(RemotePairStore::readSamsungPowerOn(host.stored()), std::nullopt);
        host.shots(QStringLiteral("samsung_remote_refused"));

        // Re-pair from the options menu connects without a token, and the TV lets it in.
        tv->answer = test::FakeSamsungTv::Answer::admit;
        page->scaffold()->choose(QStringLiteral("repair"));
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        // The last query belongs to the connection just made. It has no token, as the refused one
        // was not offered again.
        QVERIFY(!tv->queries().last().hasQueryItem(QStringLiteral("token")));
    }
};

QTEST_MAIN(TestSamsungRemotePage)
#include "tst_samsung_remote_page_peer.moc"
