// The device panel's host and overlay over scripted adapters and logins:
// which request wins when several overlap, the pad marks they leave behind,
// which kinds are logged in, the error panels, the releases on close and
// teardown, the panel's width, the dimming layer and the keyboard focus.
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/layout/panel/device_panel_host.h"
#include "ui/layout/panel/device_panel_overlay.h"
#include "ui/layout/panel/remote_device_panel_adapter.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/navigator.h"
#include "ui/devices/framework/device_page.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/busy_spinner.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::waitTask;

namespace {

// Builds a stored device row with the least it needs. The display name differs from the tag on
// purpose of the checks: a panel or title reading "Den Roku" got its text from the tag, as the
// display name would read "Display Den Roku". The id doubles as the list order.
DeviceItem record(qint64 id, const QString &tag, const QString &kvId)
{
    return DeviceItem::fromMap(Json{{"id", id},          {"tag", tag},          {"ipaddr", "127.0.0.9"},
                                    {"username", ""},     {"password", ""},      {"modelid", 0},
                                    {"kvId", kvId},       {"kvIdAlt", ""},       {"displayName", "Display " + tag},
                                    {"modenamelist", ""}, {"portnamelist", ""}, {"savemodelist", ""},
                                    {"data", "{}"},       {"layoutData", ""},    {"listorder", id}});
}

// The first two carry kind "-10" and go to ScriptedAdapter; the third has kind "719", which that
// adapter refuses.
constexpr qint64 kDen = 21;
constexpr qint64 kBar = 22;
constexpr qint64 kMatrix = 23;

// Holds a scripted step until the test releases its gate; a null gate lets the step through at
// once. The pointer is taken by value, so the coroutine frame keeps the latch alive while it
// waits, even if the test drops its own copy.
QCoro::Task<> pass(std::shared_ptr<SignalLatch> gate)
{
    // Asked first because a signal emitted before the await is not seen again: waiting on a latch
    // that is already released would hang.
    if (gate && !gate->isReleased())
        co_await qCoro(gate.get(), &SignalLatch::released);
}

// A logged-in device object that needs nothing.
class IdleDevice : public DeviceObject
{
public:
    using DeviceObject::DeviceObject;
    // Succeeds without any traffic. The login function in Bench hands the object out ready made
    // and does not call this.
    QCoro::Task<ConnResult> login(DeviceItem) override { co_return ConnResult::success; }
};

// What the scripted parts were asked, shared with the adapter.
struct Script
{
    // Each of the three lists takes the device id in the order of the calls. Logins and builds are
    // written before the gate is awaited, so a test can wait for an entry and know that the
    // request now stands at that gate.
    QList<qint64> logins;
    QList<qint64> builds;
    QList<qint64> releases;
    // Gates by device id. A device without an entry yields a null pointer from value(), which
    // pass() treats as an open gate.
    QHash<qint64, std::shared_ptr<SignalLatch>> loginGates;
    QHash<qint64, std::shared_ptr<SignalLatch>> buildGates;
    // Looked up after the gate, so a failure can be held back and let loose at a chosen moment.
    QSet<qint64> failLogin;
    QSet<qint64> failBuild;
    bool failRelease = false;
    // Guarded pointers that turn null when a panel is destroyed. They show the deletion without
    // taking part in the ownership.
    QList<QPointer<QWidget>> panels;
    // The objects the logins handed out.
    QList<std::weak_ptr<DeviceObject>> objects;
};

// Takes the kind "-10": a label naming the device, released into the script.
class ScriptedAdapter : public DevicePanelAdapter
{
public:
    explicit ScriptedAdapter(std::shared_ptr<Script> script) : m_script(std::move(script)) {}
    bool supports(const DeviceItem &item) const override { return item.kvId.get() == QLatin1String("-10"); }
    // Records the call, waits at the gate, then throws or hands back a label with its release
    // function. The script is copied into a local first: after the wait nothing is read through
    // the adapter itself, so the coroutine does not depend on the adapter still being there.
    QCoro::Task<DevicePanelBuildResult> buildPanel(DeviceObjectPtr device, DeviceItem item,
                                                   std::function<void()>) override
    {
        const std::shared_ptr<Script> script = m_script;
        const qint64 id = item.id.get();
        script->builds << id;
        const std::shared_ptr<SignalLatch> gate = script->buildGates.value(id);
        co_await pass(gate);
        if (script->failBuild.contains(id))
            throw KelzoException(QStringLiteral("pad refused"));
        // Made without a parent; whoever receives the result has to place or delete it.
        auto *panel = new QLabel(QStringLiteral("Panel of ") + item.tag.get());
        panel->setObjectName(QStringLiteral("scriptedPanel"));
        // The panel works on the device object for as long as it lives.
        QObject::connect(panel, &QObject::destroyed, [device] { Q_UNUSED(device); });
        script->panels << panel;
        // The release function captures the script and the id by value, since it runs long after
        // buildPanel has ended.
        co_return DevicePanelBuildResult{panel, [script, id]() -> QCoro::Task<> {
                                             script->releases << id;
                                             // The id is already noted when this throws, so a
                                             // failed release still counts as one that was asked
                                             // for.
                                             if (script->failRelease)
                                                 throw KelzoException(QStringLiteral("controller stuck"));
                                             // Without this statement the lambda would hold no
                                             // coroutine keyword in its body and would be a plain
                                             // function that returns no task.
                                             co_return;
                                         }};
    }

private:
    std::shared_ptr<Script> m_script;
};

// A DevicePanelHost over a real device store and a real controller pool, with scripted logins and
// panels. Tests set gates and failures in the script before they call open(), then compare the
// script's lists with the host's session and the pool's pad marks.
class Bench
{
public:
    Bench() : pool(nullptr)
    {
        // The tables have to exist before the three records can be inserted.
        waitTask(context().devices().initDatabase());
        for (DeviceItem item : {record(kDen, "Den Roku", "-10"), record(kBar, "Bar Roku", "-10"),
                                record(kMatrix, "Matrix", "719")})
            waitTask(context().devices().insertDevice(item));
        // The adapters are given with the scripted one first. UnsupportedDevicePanelAdapter is
        // there for the kinds the scripted one turns down.
        host = std::make_unique<DevicePanelHost>(
            context(),
            DevicePanelAdapterRegistry({std::make_shared<ScriptedAdapter>(script),
                                        std::make_shared<UnsupportedDevicePanelAdapter>()}),
            [script = script, contextOf = &context()](DeviceItem item) -> QCoro::Task<LoginResult> {
                // Stands in for the real login: notes the id, waits at the gate, then fails or
                // hands out an IdleDevice. The lambda captures the script and a context pointer,
                // not the bench.
                const qint64 id = item.id.get();
                script->logins << id;
                const std::shared_ptr<SignalLatch> gate = script->loginGates.value(id);
                co_await pass(gate);
                if (script->failLogin.contains(id))
                    co_return LoginResult{ConnResult::failed, {}};
                auto device = std::make_shared<IdleDevice>(*contextOf);
                // Kept weakly, so that the script does not prolong the object's life and a test
                // can see when its last owner lets go.
                script->objects << device;
                co_return LoginResult{ConnResult::success, device};
            },
            &pool);
    }
    AppContext &context() { return sandbox.context(); }
    // Reads as idle when there is no session, so a check needs no null test of its own.
    DevicePanelPhase phase() const { return host->session() ? host->session()->phase : DevicePanelPhase::idle; }
    std::optional<qint64> shownId() const
    {
        return host->session() ? std::optional<qint64>(host->session()->request.targetDeviceId) : std::nullopt;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // host goes while the pool and the sandbox's context, which it was given by address, still
    // exist.
    test::Sandbox sandbox;
    hub::RemoteControllerPool pool;
    // Set by its initialiser before the constructor's body runs, where the adapter and the login
    // function take their copies.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<DevicePanelHost> host;
};

} // namespace

class TestLayoutDevicePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    // Rows on both sides of each step in the width rule. Up to 236 the panel takes the whole
    // screen, from there to 599 it leaves 36 free, and from 600 it is fixed at 400. So 237 gives
    // 237 - 36 = 201, and 599 gives 563.
    void panelWidth_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("panel");
        QTest::newRow("no room") << 0 << 0;
        QTest::newRow("negative") << -10 << 0;
        QTest::newRow("narrow: all of it") << 200 << 200;
        QTest::newRow("edge of all") << 236 << 236;
        // The width drops here, from 236 to 201: past this edge a strip of the page stays visible
        // beside the panel.
        QTest::newRow("just past") << 237 << 201;
        QTest::newRow("medium") << 500 << 464;
        QTest::newRow("below 600") << 599 << 563;
        // A second drop, from 563 at 599 to the fixed 400.
        QTest::newRow("600 up") << 600 << 400;
        QTest::newRow("wide") << 1920 << 400;
    }
    void panelWidth()
    {
        QFETCH(int, screen);
        QFETCH(int, panel);
        QCOMPARE(DevicePanelOverlay::panelWidthFor(screen), panel);
    }

    void opensOnceAndClosesWhatItTook()
    {
        Bench b;
        QVERIFY(waitTask(b.host->open({kDen})));
        QCOMPARE(b.phase(), DevicePanelPhase::open);
        QVERIFY(b.host->isOpen());
        QVERIFY(b.pool.isPadActive(kDen));
        QCOMPARE(qobject_cast<QLabel *>(b.host->session()->panel.data())->text(), QStringLiteral("Panel of Den Roku"));
        // The open panel of the same device: nothing new.
        QVERIFY(waitTask(b.host->open({kDen})));
        // Still one login and one build after two calls of open(): the second found the device's
        // panel open and answered true without any work.
        QCOMPARE(b.script->logins, QList<qint64>{kDen});
        QCOMPARE(b.script->builds, QList<qint64>{kDen});

        // The task ends only after the release has run and the mark is gone, so the next three
        // checks need no polling. The widget's deletion may follow later, hence the polled check.
        waitTask(b.host->close());
        QVERIFY(!b.host->isOpen());
        QVERIFY(!b.pool.isPadActive(kDen));
        QCOMPARE(b.script->releases, QList<qint64>{kDen});
        QTRY_VERIFY(!b.script->panels.first());
        // Nothing keeps the logged-in object once its panel is gone.
        QTRY_VERIFY(b.script->objects.first().expired());
        // Another device replaces an open panel, giving the first one's back.
        QVERIFY(waitTask(b.host->open({kDen})));
        QVERIFY(waitTask(b.host->open({kBar})));
        QCOMPARE(b.shownId(), std::optional<qint64>(kBar));
        QVERIFY(!b.pool.isPadActive(kDen));
        QVERIFY(b.pool.isPadActive(kBar));
        // One entry from the close above and one from Bar taking Den's place. Bar's own panel is
        // still open and has no entry.
        QCOMPARE(b.script->releases, (QList<qint64>{kDen, kDen}));
    }

    // The two places where a first request can be overtaken: before it has a device object, and
    // after the login while its panel is being made.
    void lastRequestWins_data()
    {
        QTest::addColumn<bool>("duringBuild");
        QTest::newRow("first still logging in") << false;
        QTest::newRow("first still building") << true;
    }
    void lastRequestWins()
    {
        QFETCH(bool, duringBuild);
        Bench b;
        auto gate = std::make_shared<SignalLatch>();
        (duringBuild ? b.script->buildGates : b.script->loginGates).insert(kDen, gate);
        // Keeping the task instead of waiting for it leaves Den's request running up to its gate.
        QCoro::Task<bool> first = b.host->open({kDen});
        // Bar may be asked for only once Den stands at the gate; otherwise the row would not test
        // the stage it names.
        QTRY_COMPARE(duringBuild ? b.script->builds.size() : b.script->logins.size(), 1);
        QCOMPARE(b.phase(), DevicePanelPhase::opening);

        // Bar runs through to an open panel while Den is still held. Den is let go afterwards, so
        // it comes back to a host that already shows another device, and has to answer false.
        QVERIFY(waitTask(b.host->open({kBar})));
        gate->release();
        QVERIFY(!waitTask(std::move(first)));

        QCOMPARE(b.shownId(), std::optional<qint64>(kBar));
        QCOMPARE(b.phase(), DevicePanelPhase::open);
        QTRY_VERIFY(!b.pool.isPadActive(kDen));
        QVERIFY(b.pool.isPadActive(kBar));
        // A panel built too late goes with its release.
        QCOMPARE(b.script->releases, duringBuild ? QList<qint64>{kDen} : QList<qint64>{});
        // Held in the build, Den still produces its label after the release, so two labels were
        // made and one must go. Held in the login, Den never reaches the build and Bar's label is
        // the only one.
        QTRY_COMPARE(std::count_if(b.script->panels.cbegin(), b.script->panels.cend(),
                                   [](const QPointer<QWidget> &panel) { return !panel.isNull(); }),
                     1);
        waitTask(b.host->close());
        QVERIFY(!b.pool.isPadActive(kBar));
    }

    void closingWhileOpeningLeavesNoMark()
    {
        Bench b;
        auto gate = std::make_shared<SignalLatch>();
        b.script->loginGates.insert(kDen, gate);
        QCoro::Task<bool> opening = b.host->open({kDen});
        QTRY_COMPARE(b.script->logins.size(), 1);
        // Closes while the login is still at its gate, when there is no panel to release yet.
        waitTask(b.host->close());
        QVERIFY(!b.host->isOpen());
        gate->release();
        QVERIFY(!waitTask(std::move(opening)));
        QVERIFY(!b.pool.isPadActive(kDen));
        // The login itself succeeds once the gate opens, but its result is dropped before any
        // panel is built.
        QVERIFY(b.script->builds.isEmpty());
    }

    void failuresShowAnErrorPanel_data()
    {
        QTest::addColumn<bool>("loginFails");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QTest::newRow("login refused") << true << "Could not connect to Den Roku" << "";
        QTest::newRow("panel fails") << false << "pad refused" << "DevicePanelHost.open failed: pad refused";
    }
    void failuresShowAnErrorPanel()
    {
        QFETCH(bool, loginFails);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        Bench b;
        (loginFails ? b.script->failLogin : b.script->failBuild).insert(kDen);
        // Has to exist before open(), as the failure is logged during that call.
        test::LogCapture log;
        // An error panel counts as shown, but not as an open panel.
        QVERIFY(waitTask(b.host->open({kDen})));
        QCOMPARE(b.phase(), DevicePanelPhase::error);
        QCOMPARE(b.host->session()->errorText, std::optional<QString>(shown));
        QVERIFY(b.host->isOpen());
        QVERIFY(!b.pool.isPadActive(kDen));
        // The log is searched just for a row that expects a line there. An exception from the
        // build is logged with the host's prefix, while the panel shows the bare message.
        if (!logged.isEmpty())
            QVERIFY(log.contains(logged));
        // Answers false where the host's own open() answered true for the same error: this helper
        // tells whether a working panel came up.
        QVERIFY(!waitTask(openDevicePanelFor(b.host.get(), nullptr, kDen)));
        // An error panel does not count as already open for its device, so the second request
        // logged in again.
        QCOMPARE(b.script->logins.size(), 2);
        waitTask(b.host->close());
        QVERIFY(!b.host->isOpen());
    }

    void unknownDeviceOpensNothing()
    {
        Bench b;
        QWidget page;
        page.show();
        // Both ways in refuse an id that is not in the store, and neither leaves a session behind.
        QVERIFY(!waitTask(openDevicePanelFor(b.host.get(), &page, 999)));
        QVERIFY(!waitTask(b.host->open({999})));
        QVERIFY(!b.host->session());
        // A missing host is a plain false too, so a caller does not have to test for it.
        QVERIFY(!waitTask(openDevicePanelFor(nullptr, &page, kDen)));
    }

    void unsupportedKindIsNeverLoggedIn()
    {
        Bench b;
        // The note counts as an open panel: the answer is true, although no login took place.
        QVERIFY(waitTask(openDevicePanelFor(b.host.get(), nullptr, kMatrix)));
        QVERIFY(b.script->logins.isEmpty());
        QWidget *panel = b.host->session()->panel;
        QVERIFY(panel);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("unsupportedPanelTitle"))->text(),
                 QStringLiteral("Panel not supported"));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("unsupportedPanelText"))->text(),
                 QStringLiteral("Matrix (kvId 719) cannot open in the layout panel yet. Remotes are supported in v1; "
                                "other products need a DevicePanelAdapter."));
        // The mark is set for this kind as well, so closing the note has to clear it.
        QVERIFY(b.pool.isPadActive(kMatrix));
        panel->findChild<QPushButton *>(QStringLiteral("unsupportedPanelClose"))->click();
        // The click only starts the close, whose task nobody here waits for, so both checks poll.
        QTRY_VERIFY(!b.host->isOpen());
        QTRY_VERIFY(!b.pool.isPadActive(kMatrix));
    }

    void releaseFailureIsLoggedAndTheMarkStillGoes()
    {
        Bench b;
        b.script->failRelease = true;
        QVERIFY(waitTask(b.host->open({kDen})));
        test::LogCapture log;
        // The exception from the release stays inside the host. Were it to come out of close(), it
        // would end the test here.
        waitTask(b.host->close());
        QVERIFY(log.contains(QStringLiteral("DevicePanelHost releaseOnClose failed: controller stuck")));
        QVERIFY(!b.pool.isPadActive(kDen));
    }

    void teardownReleasesWithoutWaiting()
    {
        Bench b;
        QVERIFY(waitTask(b.host->open({kDen})));
        QPointer<QWidget> panel = b.host->session()->panel.data();
        // A destructor cannot wait for a coroutine, so the release may finish after the host is
        // gone. The mark and the widget are therefore polled.
        b.host.reset();
        QTRY_VERIFY(!b.pool.isPadActive(kDen));
        QCOMPARE(b.script->releases, QList<qint64>{kDen});
        QTRY_VERIFY(!panel);
    }

    // Every TV kind whose page this build has shows that page without its
    // title bar, on a navigator of its own; a kind without one says so.
    void remoteKindsEmbedTheirOwnPage_data()
    {
        // A new row needs a kind for which RemoteHubStore knows a main activity, because the test
        // dereferences that answer.
        QTest::addColumn<QString>("kvId");
        for (const char *kvId : {"-10", "-11", "-12", "-14", "-16", "-17", "-18", "-19", "-20", "-21"})
            QTest::newRow(kvId) << QString::fromLatin1(kvId);
    }
    void remoteKindsEmbedTheirOwnPage()
    {
        QFETCH(QString, kvId);
        test::Sandbox sandbox;
        RemoteDevicePanelAdapter adapter(sandbox.context(), nullptr);
        const DeviceItem tv = record(31, QStringLiteral("Lounge TV"), kvId);
        QVERIFY(adapter.supports(tv));
        const QString route = Navigator::normalizeRouteName(*hub::RemoteHubStore::mainActivityForRemote(tv));
        const QList<FamilyPage> pages = collectedFamilyPages();
        // Whether the kind's page is part of this build decides which half of the test applies, so
        // the rows hold with any selection of pages.
        const bool built = std::any_of(pages.cbegin(), pages.cend(),
                                       [&route](const FamilyPage &page) { return page.route == route; });
        DevicePanelBuildResult result = waitTask(adapter.buildPanel(nullptr, tv, {}));
        // Takes over the widget, which has no parent here, and deletes it on each way out of the
        // test.
        std::unique_ptr<QWidget> panel(result.panel);
        QVERIFY(panel);
        QVERIFY(result.release);
        if (!built) {
            auto *note = panel->findChild<QLabel *>(QStringLiteral("remotePanelWithoutPageText"));
            QVERIFY(note);
            QCOMPARE(note->text(), QStringLiteral("No panel UI for remote kvId ") + kvId);
            return;
        }
        // The name ends in the record's id, 31.
        QCOMPARE(panel->objectName(), QStringLiteral("device-panel-nav-31"));
        QVERIFY(Navigator::of(panel->findChildren<QWidget *>().constFirst()));
        // A page in the device frame: no back control, no second title.
        if (auto *framed = panel->findChild<DevicePage *>()) {
            // Asks isHidden() and not isVisible(): the panel is never shown in this test, so
            // isVisible() would be false for a control that was left in place too.
            QVERIFY(framed->scaffold()->backButton()->isHidden());
            QVERIFY(framed->scaffold()->titleLabel()->isHidden());
            return;
        }
        auto *scaffold = panel->findChild<RemoteMainScaffold *>();
        QVERIFY2(scaffold, qPrintable(route));
        QVERIFY2(scaffold->embedded(), qPrintable(route));
        QVERIFY(!scaffold->findChild<QWidget *>(QStringLiteral("remoteBack")));
    }

    void overlayDrawsTheSessionAndKeepsTheFocus()
    {
        Bench b;
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *opener = new QPushButton(QStringLiteral("Open"), &page);
        auto *field = new QLineEdit(&page);
        column->addWidget(opener);
        column->addWidget(field);
        column->addStretch(1);
        auto *overlay = new DevicePanelOverlay(b.host.get(), &page);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The overlay has to bring the focus back to this button after the close, so it must hold
        // it before the panel opens.
        opener->setFocus();
        QVERIFY(overlay->isHidden());

        auto gate = std::make_shared<SignalLatch>();
        b.script->loginGates.insert(kDen, gate);
        // Gate and failure together let one request show both states: the spinner while the login
        // is held, then the error once it is released.
        b.script->failLogin.insert(kDen);
        QCoro::Task<bool> opening = b.host->open({kDen});
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(overlay->sheet()->geometry(), QRect(400, 0, 400, 600));
        QVERIFY(overlay->headerSpinner()->isVisible());
        QCOMPARE(overlay->titleLabel()->text(), QStringLiteral("Den Roku"));
        // The sheet keeps to the right edge through a resize: at 1920 it starts at 1920 - 400 =
        // 1520.
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            page.resize(size);
            QTRY_COMPARE(overlay->sheet()->geometry(), QRect(size.width() - 400, 0, 400, size.height()));
            test::saveScreenshot(&page, QStringLiteral("device_panel_opening_%1x%2").arg(size.width()).arg(size.height()));
        }
        gate->release();
        QVERIFY(waitTask(std::move(opening)));
        QVERIFY(!overlay->headerSpinner()->isVisible());
        QVERIFY(overlay->errorLabel()->isVisible());
        QCOMPARE(overlay->errorLabel()->text(), QStringLiteral("Could not connect to Den Roku"));
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            page.resize(size);
            QTRY_COMPARE(overlay->sheet()->width(), 400);
            test::saveScreenshot(&page, QStringLiteral("device_panel_error_%1x%2").arg(size.width()).arg(size.height()));
        }

        // What the page adds meanwhile stays under the panel.
        auto *later = new QLabel(QStringLiteral("Next page"), &page);
        later->show();
        // Qt paints later siblings over earlier ones, so the overlay must be the last child again
        // as soon as the new label is shown.
        QCOMPARE(page.children().constLast(), overlay);
        // Tab and Shift+Tab go round inside the sheet.
        QTRY_VERIFY(overlay->sheet()->isAncestorOf(QApplication::focusWidget()));
        for (int i = 0; i < 4; ++i) {
            // Even rounds press Tab, odd ones Shift+Tab. The focus widget is read anew each time,
            // as the press before may have moved it.
            QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QVERIFY(overlay->sheet()->isAncestorOf(QApplication::focusWidget()));
        }
        // A click on the dimmed page closes the panel; the focus is back on the opener.
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(overlay->isHidden());
        QVERIFY(!b.host->isOpen());
        QCOMPARE(QApplication::focusWidget(), opener);
        // A narrow page gives the panel all but 36.
        QVERIFY(waitTask(b.host->open({kMatrix})));
        // The panel opened at 1920 wide and has to follow the page down: 500 - 36 = 464, starting
        // at 36.
        page.resize(500, 400);
        QTRY_COMPARE(overlay->sheet()->geometry(), QRect(36, 0, 464, 400));
        overlay->closeButton()->click();
        QTRY_VERIFY(overlay->isHidden());
        // Escape inside the panel closes it before the window's Back takes it.
        int backs = 0;
        // Stands in for the window's own Back, which listens for the same key.
        auto *back = new QShortcut(QKeySequence(Qt::Key_Escape), &page);
        connect(back, &QShortcut::activated, this, [&backs] { ++backs; });
        QVERIFY(waitTask(b.host->open({kMatrix})));
        QTRY_VERIFY(overlay->sheet()->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(overlay->isHidden());
        QCOMPARE(backs, 0);
        // With the panel closed the same key reaches the shortcut, which proves that the zero
        // above was the overlay's doing and not a dead shortcut.
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(backs, 1);
    }
};

QTEST_MAIN(TestLayoutDevicePanel)
#include "tst_layout_device_panel.moc"
