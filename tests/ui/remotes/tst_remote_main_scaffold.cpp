// The shared remote screen driven through a fake controller: every connection
// state for each brand's settings, both pads sending and repeating from mouse
// and keyboard, errors as messages, and pad settings that reach every open
// page and survive a restart.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/remotes/remote_error_text.h"
#include "core/remotes/remote_pad_settings.h"
#include "support/fake_remote_controller.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/text_fit.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_pairing_coach.h"
#include "ui/remotes/remote_status_banner.h"
#include "ui/widgets/message_bars.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyleHints>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <variant>

using namespace kelzo;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// The settings in which the brands differ. Pairing decides whether the screen may show a coach and
// offer Re-pair, and the number of extras decides whether it offers shortcuts. A brand without a
// label has none to name its TV by.
struct Brand {
    QString title;
    QColor accent;
    bool pairing;
    std::optional<QString> label;
    int extras;
};

// Looks the settings up by short name. QHash::value() gives a default-made Brand for a name that
// is not in the table, so a misspelt one shows up as an empty title, not as a crash.
Brand brand(const QString &name)
{
    const QHash<QString, Brand> brands{
        {"lg", {"LG webOS Remote", QColor(0xFFA50034u), true, QStringLiteral("LG TV"), 3}},
        {"roku", {"Roku Remote", QColor(0xFF6C2BD9u), false, std::nullopt, 0}},
        {"samsung", {"Samsung TV Remote", QColor(0xFF1428A0u), true, QStringLiteral("Samsung TV"), 0}},
        {"appletv", {"Apple TV Remote", QColor(0xFF8E8E93u), true, QStringLiteral("Apple TV"), 0}},
        {"vizio", {"Vizio SmartCast Remote", QColor(0xFF1A1A1Au), true, QStringLiteral("Vizio TV"), 2}},
    };
    return brands.value(name);
}

// The first `count` of three fixed shortcuts, so `count` may be at most 3. Each one adds its id to
// `ran` when it is run. The list is held by pointer and has to outlive the page that owns the
// actions; without a list the shortcut does nothing.
QList<RemotePadAction> extras(int count, QStringList *ran = nullptr)
{
    const QList<QPair<QString, QString>> all{{"guide", "Guide"}, {"input", "Input"}, {"app-netflix", "Netflix"}};
    QList<RemotePadAction> list;
    for (int i = 0; i < count; ++i) {
        const QString id = all[i].first;
        list << RemotePadAction{id, all[i].second, QStringLiteral("apps"), [ran, id]() -> QCoro::Task<> {
                                    if (ran)
                                        *ran << id;
                                    co_return;
                                }};
    }
    return list;
}

// The tag is what the screen shows as its title, ahead of the brand's own title. The address lies
// in the range reserved for documentation, so no real set can be behind it; the fake controller
// decides the state.
DeviceItem tvRecord()
{
    Json map = Json::object();
    map["id"] = 7;
    map["tag"] = QStringLiteral("Lounge TV");
    map["ipaddr"] = QStringLiteral("192.0.2.44");
    map["kvid"] = QStringLiteral("-12");
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Lounge TV");
    map["modelid"] = 0;
    return DeviceItem::staticToItem(map);
}

// A window with the application's navigator and one remote screen on top.
class Host
{
public:
    explicit Host(AppContext &context, QSize size = {800, 600}) : m_context(context)
    {
        // The device database is open before the window and the screens are made.
        waitTask(context.devices().initDatabase());
        m_window = std::make_unique<MainWindow>(context);
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    ~Host()
    {
        // Snackbars go first, while the window they were shown over still exists.
        closeAllSnackbars();
        m_window.reset();
    }

    // Opens a screen for a brand and makes the controller behind it. Each call replaces
    // `controller` and `calls`, so with two screens open they belong to the later one. The
    // arguments reach both the screen's options and the navigator.
    RemoteMainScaffold *open(const Brand &b, QVariantMap args = {}, QStringList *ran = nullptr)
    {
        // A caller can bring its own record; otherwise the screen gets the usual one, whose name
        // and address the tests look for.
        if (!args.contains(QStringLiteral("deviceItem")))
            args.insert(QStringLiteral("deviceItem"), QVariant::fromValue(tvRecord()));
        controller = new test::FakeRemoteController;
        // The call log is shared, not part of the controller alone, so it can still be read after
        // the page has closed and its controller may be gone.
        calls = controller->calls();
        RemoteScaffoldOptions options;
        options.title = b.title;
        options.accentColor = b.accent;
        options.supportsPairing = b.pairing;
        options.routeArgs = args;
        options.powerOnHint = QStringLiteral("Reads TV power when reachable; optional Wake-on-LAN if MAC is set.");
        options.approvalTimeout = std::chrono::seconds(90);
        options.brandLabel = b.label;
        options.extras = extras(b.extras, ran);
        auto *screen = new RemoteMainScaffold(m_context, controller, std::move(options));
        m_window->navigator()->push(screen, QStringLiteral("/RemoteUnderTest"), args);
        // QTRY_VERIFY returns without a value when it fails, so it stands in a lambda inside this
        // function that returns a pointer.
        [&] { QTRY_VERIFY(screen->isVisible()); }();
        return screen;
    }
    // Empty when the page on top has no message bar, so a test can poll it until a message
    // appears.
    QString message() const
    {
        QWidget *bar = pageMessageBar(m_window->navigator()->top());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }
    void resize(QSize size)
    {
        m_window->resize(size);
        // Positions and sizes are final only after the layout has settled.
        test::settle(m_window.get());
    }
    QString shot(const QString &name) const { return test::saveScreenshot(m_window.get(), name); }
    Navigator *navigator() const { return m_window->navigator(); }

    test::FakeRemoteController *controller = nullptr;
    std::shared_ptr<test::FakeRemoteController::Calls> calls;

private:
    AppContext &m_context;
    std::unique_ptr<MainWindow> m_window;
};

// The menu as a list of values that can be compared. An entry without a value is a separator and
// appears as "|", so a missing or misplaced one is noticed.
QStringList menuValues(const RemoteMainScaffold *screen)
{
    QStringList values;
    for (const RemoteMenuEntry &e : screen->menuEntries())
        values << (e.value.isEmpty() ? QStringLiteral("|") : e.value);
    return values;
}

// A painted key or extra tile (by its index), scrolled into view: the pad's
// surface under it and the point on that surface.
using PadKey = std::variant<RemoteKey, int>;

// Finds where to click for a fixed key or for an extra given by index. The widget is null when the
// pad has no such key, or when nothing lies at that point after scrolling; callers must check it
// before use.
QPair<QWidget *, QPoint> keyAt(RemotePad *pad, PadKey key)
{
    auto centre = [&] {
        return std::holds_alternative<RemoteKey>(key) ? pad->keyCentre(std::get<RemoteKey>(key))
                                                      : pad->extraCentre(std::get<int>(key));
    };
    // Pending layout work is finished first, as the centre of a key is wrong before that.
    QCoreApplication::processEvents();
    std::optional<QPoint> at = centre();
    if (!at)
        return {nullptr, {}};
    QWidget *surface = pad->scrollArea()->widget();
    const QPoint onSurface = surface->mapFrom(pad, *at);
    pad->scrollArea()->ensureVisible(onSurface.x(), onSurface.y(), 40, 40);
    QCoreApplication::processEvents();
    // Scrolling may have moved the key within the pad, so its centre is read a second time.
    at = centre();
    QWidget *w = pad->childAt(*at);
    return {w, w ? w->mapFrom(pad, *at) : QPoint()};
}

// Press and release follow each other at once, so a key that repeats while held still sends once.
void tap(RemotePad *pad, PadKey key)
{
    auto [w, p] = keyAt(pad, key);
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
}

// Holds a key until `released` says so.
void holdUntil(RemotePad *pad, PadKey key, const std::function<bool()> &released)
{
    auto [w, p] = keyAt(pad, key);
    QVERIFY(w);
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    // Waits for a condition, not a fixed time, so a slow machine only takes longer and does not
    // fail.
    QVERIFY(QTest::qWaitFor(released));
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

// Holds a key that must not repeat for as long as a repeating one would have
// sent `repeats` times: how long it is held is what is tested.
void hold(RemotePad *pad, PadKey key, int repeats)
{
    auto [w, p] = keyAt(pad, key);
    QVERIFY(w);
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    // A repeat begins after the platform's press-and-hold time and then comes once per interval.
    // With `repeats` 3 the key stays down for that time, three intervals and 60 ms to spare.
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + RemotePad::kRepeatInterval_ms * repeats + 60);
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
}

} // namespace

class TestRemoteMainScaffold : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void everyStateForEachBrand_data()
    {
        QTest::addColumn<QString>("brandName");
        QTest::newRow("LG pairs, with shortcuts") << "lg";
        QTest::newRow("Roku does not pair") << "roku";
        QTest::newRow("Samsung pairs") << "samsung";
        QTest::newRow("Apple TV pairs") << "appletv";
        QTest::newRow("Vizio pairs, with shortcuts") << "vizio";
    }
    void everyStateForEachBrand()
    {
        QFETCH(QString, brandName);
        const Brand b = brand(brandName);
        test::Sandbox sandbox;
        Host host(sandbox.context());
        RemoteMainScaffold *screen = host.open(b);
        QCOMPARE(screen->title(), QStringLiteral("Lounge TV"));
        // The screen asks its controller to connect once by itself when it opens. Later counts
        // start from this 1.
        QTRY_COMPARE(host.calls->ensureReady, 1);

        // A state to set, then what the chip, coach, banner, pad and menu must show for it.
        struct Step {
            State state;
            QString status;
            QString chip;
            bool coach;
            QString banner;
            bool padEnabled;
            bool repair;
        };
        const QString failure = QStringLiteral("The TV refused the connection.");
        // The coach takes the place of the pad only for a brand that pairs, and only while waiting
        // or after a failure. The banner is then empty, as the coach does the talking. A failure
        // on the LG screen shows the coach and no banner; on the Roku screen it shows the pad,
        // enabled, with the failure as banner text.
        const QList<Step> steps{
            {State::idle, {}, "Idle", false, {}, false, false},
            {State::connecting, {}, "Connecting", false, "Connecting\u2026", false, false},
            {State::awaitingTvApproval, {}, "Pairing", b.pairing, {}, false, false},
            {State::awaitingTvApproval, "Enter the PIN shown on the TV", "Pairing", b.pairing,
             b.pairing ? QString() : "Enter the PIN shown on the TV", false, false},
            {State::ready, {}, "Connected", false, {}, true, b.pairing},
            {State::ready, "TV already on - skipped.", "Connected", false, "TV already on - skipped.", true, b.pairing},
            {State::failed, failure, "Offline", b.pairing, b.pairing ? QString() : failure, true, b.pairing},
        };
        int i = 0;
        // All steps run on one screen, so each also checks that nothing is left over from the one
        // before, such as a banner text after the state has moved on.
        for (const Step &step : steps) {
            host.controller->set(step.state, step.status);
            // The position in the list is the message of a failed check, and it is also part of
            // the screenshot names.
            const QByteArray where = QByteArray::number(i);
            QVERIFY2(screen->chip()->text() == step.chip, where);
            // Asks about visibility within the screen, which does not depend on whether the window
            // itself is showing.
            QVERIFY2(screen->coach()->isVisibleTo(screen) == step.coach, where);
            QVERIFY2(screen->banner()->text() == step.banner, where);
            QVERIFY2(screen->pad()->isVisibleTo(screen) == !step.coach, where);
            QVERIFY2(screen->pad()->isEnabled() == step.padEnabled, where);
            const QStringList values = menuValues(screen);
            QVERIFY2(values.contains("repair") == step.repair, where);
            QVERIFY2(values.contains("shortcuts") == (b.extras > 0), where);
            // The zoom and layout entries open the menu in every state, with a separator between
            // them. What follows depends on the brand and the state.
            QVERIFY2(values.mid(0, 6) == QStringList({"zoom-fit", "zoom-full", "zoom-compact", "|", "layout-graphic", "layout-grid"}), where);
            // Two brands are enough for the pictures: one with a coach and shortcuts, and one with
            // neither.
            if (brandName == QLatin1String("lg") || brandName == QLatin1String("roku")) {
                for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                    host.resize(size);
                    host.shot(QStringLiteral("remote_%1_state%2_%3x%4").arg(brandName).arg(i).arg(size.width()).arg(size.height()));
                }
            }
            ++i;
        }

        // Retry from the coach or the banner asks the controller again; Re-pair pairs again.
        if (b.pairing) {
            // The last step left the screen in the failed state, so the coach with its buttons is
            // showing.
            QTest::mouseClick(screen->coach()->findChild<QPushButton *>("coachRetry"), Qt::LeftButton);
            // The second request, after the one made on opening.
            QTRY_COMPARE(host.calls->ensureReady, 2);
            QTest::mouseClick(screen->coach()->findChild<QPushButton *>("coachRePair"), Qt::LeftButton);
            QTRY_COMPARE(host.calls->rePair, 1);
            QCOMPARE(screen->coach()->findChild<QLabel *>("coachBody")->text(), failure);
            // Without a reason from the controller the coach falls back on its own words.
            host.controller->set(State::failed, QString());
            QVERIFY(screen->coach()->findChild<QLabel *>("coachBody")->text().startsWith("The TV didn\u2019t approve in time"));
        } else {
            // Without pairing there is no coach, and Retry is on the banner.
            QTest::mouseClick(screen->banner()->retryButton(), Qt::LeftButton);
            QTRY_COMPARE(host.calls->ensureReady, 2);
        }
        screen->choose(QStringLiteral("repair"));
        // For a brand that pairs this is the second time, after the coach's button. For one that
        // does not, choosing an entry its menu lacks must do nothing.
        QTRY_COMPARE(host.calls->rePair, b.pairing ? 2 : 0);

        // Closing the page disposes of the controller.
        host.navigator()->pop();
        // Read from the shared log, because the controller itself may be gone by now.
        QTRY_COMPARE(host.calls->dispose, 1);
    }

    // A set that never answered did not fail to pair: no pairing coach and no
    // Re-pair button but the pad, and a banner that says the TV does not
    // answer, what to check, and offers Retry.
    void unansweringTvKeepsThePad_data()
    {
        QTest::addColumn<QString>("brandName");
        QTest::addColumn<QString>("said");
        QTest::newRow("Samsung") << "samsung" << "The Samsung TV does not answer at 192.0.2.44.";
        QTest::newRow("Apple TV") << "appletv" << "The Apple TV does not answer at 192.0.2.44.";
        QTest::newRow("Vizio") << "vizio" << "The Vizio TV does not answer at 192.0.2.44.";
    }
    void unansweringTvKeepsThePad()
    {
        QFETCH(QString, brandName);
        QFETCH(QString, said);
        test::Sandbox sandbox;
        Host host(sandbox.context());
        RemoteMainScaffold *screen = host.open(brand(brandName));
        QTRY_COMPARE(host.calls->ensureReady, 1);
        // The last argument says that the set was never reached. The same failed state without it
        // would bring up the coach for these brands, as the end of this test shows.
        host.controller->set(State::failed, QStringLiteral("Cannot reach the TV."), true);
        QVERIFY(!screen->coach()->isVisibleTo(screen));
        QVERIFY(screen->pad()->isVisibleTo(screen));
        // The pad stays usable after a failure, so a key can still be tried.
        QVERIFY(screen->pad()->isEnabled());
        // The screen words this itself from the brand's label and the record's address; the
        // controller's own text was a different one.
        QVERIFY2(screen->banner()->text().startsWith(said), qPrintable(screen->banner()->text()));
        QVERIFY(screen->banner()->text().contains(QStringLiteral("switched on and on the same network")));
        if (brandName == QLatin1String("samsung")) {
            // This is a long banner text, so it is checked in three window sizes to be shown
            // without being cut off.
            for (QSize size : {QSize(800, 600), QSize(1280, 800), QSize(1920, 1080)}) {
                host.resize(size);
                KELZO_VERIFY_TEXT_FITS(screen);
                host.shot(QStringLiteral("remote_unanswering_tv_%1x%2").arg(size.width()).arg(size.height()));
            }
        }
        QTest::mouseClick(screen->banner()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(host.calls->ensureReady, 2);
        // A set that answered and refused still gets the pairing coach.
        host.controller->set(State::failed, QStringLiteral("The TV denied access."), false);
        // The state is still failed; only the unreached mark has changed, and that alone brings
        // the coach back in place of the pad.
        QVERIFY(screen->coach()->isVisibleTo(screen));
        QVERIFY(!screen->pad()->isVisibleTo(screen));
    }

    void padsSendAndRepeatFromMouseAndKeyboard()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), {1024, 800});
        QStringList ran;
        RemoteMainScaffold *screen = host.open(brand("lg"), {}, &ran);
        host.controller->set(State::ready);
        RemotePad *pad = screen->pad();
        // A reference into the shared log. Clearing it between the parts lets each one compare
        // only its own keys.
        auto &sent = host.calls->sent;

        // Graphic: taps send once, only the volume keys repeat while held.
        tap(pad, RemoteKey::select);
        tap(pad, RemoteKey::up);
        tap(pad, RemoteKey::volUp);
        // Compared without a wait: a click has sent its key by the time it returns.
        QCOMPARE(sent, QList<RemoteKey>({RemoteKey::select, RemoteKey::up, RemoteKey::volUp}));
        sent.clear();
        // The first send and two repeats at least. The exact number depends on timing, so only a
        // lower limit is set.
        holdUntil(pad, RemoteKey::volUp, [&] { return sent.size() >= 3; });
        QVERIFY2(sent.size() >= 3, qPrintable(QString::number(sent.size())));
        // Holding one key must not send any other.
        QCOMPARE(sent.count(RemoteKey::volUp), sent.size());
        sent.clear();
        hold(pad, RemoteKey::home, 3);
        hold(pad, RemoteKey::left, 3);
        // Both were held long enough for three repeats and still sent once each.
        QCOMPARE(sent, QList<RemoteKey>({RemoteKey::home, RemoteKey::left}));
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOn), QStringLiteral("Reads TV power when reachable; optional Wake-on-LAN if MAC is set."));
        // Assistive technology meets every painted key as a button named by its label, and can press it.
        QStringList named;
        // The pad gives each of its keys an object name that starts with "padKey_", which is how
        // they are found here.
        for (QAbstractButton *key : pad->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^padKey_")))) {
            QAccessibleInterface *button = QAccessible::queryAccessibleInterface(key);
            QVERIFY(button);
            QCOMPARE(button->role(), QAccessible::Button);
            named << button->text(QAccessible::Name);
        }
        for (const char *label : {"Up", "OK", "Home", "Vol +", "Mute"})
            QVERIFY2(named.contains(QLatin1String(label)), qPrintable(named.join(QLatin1Char(','))));
        sent.clear();
        QAccessibleInterface *volume =
            QAccessible::queryAccessibleInterface(pad->findChild<QAbstractButton *>(QStringLiteral("padKey_Vol +")));
        QVERIFY(volume && volume->actionInterface());
        // Presses the key through the accessibility interface, with no mouse position involved.
        // The result is waited for, as such a press need not take effect at once.
        volume->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(sent, QList<RemoteKey>{RemoteKey::volUp});
        QCOMPARE(pad->keyTooltip(RemoteKey::powerOff), QStringLiteral("Off"));

        // The keyboard: Escape is left to the window.
        sent.clear();
        // The clicks before may have left the focus on the pad, so the screen takes it back before
        // keys are typed.
        screen->setFocus();
        // The desktop keys the screen understands and the remote key each must send, pressed once
        // in this order.
        const QList<QPair<int, RemoteKey>> keys{{Qt::Key_Up, RemoteKey::up}, {Qt::Key_Return, RemoteKey::select},
                                               {Qt::Key_Backspace, RemoteKey::back}, {Qt::Key_Home, RemoteKey::home},
                                               {Qt::Key_Space, RemoteKey::playPause}, {Qt::Key_Plus, RemoteKey::volUp},
                                               {Qt::Key_Minus, RemoteKey::volDown}, {Qt::Key_M, RemoteKey::mute}};
        QList<RemoteKey> expected;
        for (const auto &[key, remoteKey] : keys) {
            QTest::keyClick(screen, Qt::Key(key));
            expected << remoteKey;
        }
        QStringList names;
        // Names are gathered only so that a failure prints something readable.
        for (RemoteKey k : sent)
            names << remoteKeyName(k);
        QVERIFY2(sent == expected, qPrintable(names.join(',')));
        sent.clear();
        // QTest sends a single press here with no repeats from the system, so any further sends
        // come from the screen's own repeating.
        QTest::keyPress(screen, Qt::Key_Plus);
        QTRY_VERIFY(sent.size() >= 3);
        QVERIFY(screen->keyRepeating());
        QTest::keyRelease(screen, Qt::Key_Plus);
        // The number is kept to check that every send so far was Volume up.
        const qsizetype held = sent.size();
        QCOMPARE(sent.count(RemoteKey::volUp), held);
        // The release stops the repeat: nothing more can follow.
        QVERIFY(!screen->keyRepeating());

        // The grid: seventeen fixed tiles, then the shortcuts in order.
        sent.clear();
        screen->choose(QStringLiteral("layout-grid"));
        // Seventeen fixed tiles and the three LG shortcuts.
        QTRY_VERIFY(screen->pad() && screen->pad()->tileCount() == 20);
        // The layout has changed, so the pad is fetched again and the earlier pointer is not used
        // any further.
        pad = screen->pad();
        tap(pad, RemoteKey::mute);
        // The extras count from 0, so 2 is the third one, Netflix. It runs its own action, which
        // writes to `ran`, and sends no remote key.
        tap(pad, 2);
        QTRY_COMPARE(ran, QStringList{"app-netflix"});
        hold(pad, RemoteKey::volDown, 2);
        QCOMPARE(sent.first(), RemoteKey::mute);
        QVERIFY(sent.size() >= 3);
        // Everything after the first entry is Volume down. If four keys were sent, one is Mute and
        // the other three must be Volume down, so the grid repeats the volume too.
        QCOMPARE(sent.count(RemoteKey::volDown), sent.size() - 1);

        // Nothing reacts while the controller is not ready.
        host.controller->set(State::connecting);
        sent.clear();
        // Fetched anew after the change of state, in case the screen has put another pad in place.
        pad = screen->pad();
        QVERIFY(!pad->isEnabled());
        tap(pad, RemoteKey::mute);
        QTest::keyClick(screen, Qt::Key_Up);
        // Neither a click on the disabled pad nor a key on the screen may reach the controller.
        QCOMPARE(sent, QList<RemoteKey>());
        waitTask(RemotePadSettings::of(sandbox.context()).setLayout(RemotePadLayout::graphic));
    }

    void aFailedSendShowsTheFriendlyText()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context());
        RemoteMainScaffold *screen = host.open(brand("samsung"));
        host.controller->set(State::failed, QStringLiteral("Offline"));
        // The pad has to be visible and enabled for the tap, so the controller is ready again
        // before sends are made to fail.
        host.controller->set(State::ready);
        host.controller->failSends = RemoteError(RemoteErrorKind::unsupported, QStringLiteral("no mapping for info"));
        tap(screen->pad(), RemoteKey::home);
        QTRY_VERIFY(!host.message().isEmpty());
        // The expected text comes from the same function the screen should use, with the brand's
        // title as the name. The check is that the raw text of the error does not reach the user,
        // not how the message is worded.
        QCOMPARE(host.message(), friendlyRemoteError(*host.controller->failSends, QStringLiteral("Samsung TV Remote")));
    }

    void padSettingsReachEveryPageAndSurviveARestart()
    {
        // The folder and the secrets live outside the inner block, so the second sandbox finds
        // what the first one wrote.
        test::TestRoot root;
        auto secrets = std::make_shared<test::MemorySecretStore>();
        {
            // The first run ends with this block. Host is destroyed before its sandbox, since
            // locals go in reverse order.
            test::Sandbox first(root.path(), secrets);
            Host host(first.context());
            // The second page goes on top of the first, which stays open below it and has to
            // follow a setting changed from the page above.
            RemoteMainScaffold *one = host.open(brand("lg"));
            RemoteMainScaffold *two = host.open(brand("roku"));
            QCOMPARE(one->pad()->options().zoom, RemotePadZoom::fit);
            two->choose(QStringLiteral("zoom-compact"));
            QTRY_COMPARE(one->pad()->options().zoom, RemotePadZoom::compact);
            QCOMPARE(two->pad()->options().zoom, RemotePadZoom::compact);
            two->choose(QStringLiteral("layout-grid"));
            QTRY_COMPARE(one->pad()->options().layout, RemotePadLayout::grid);
            const QList<RemoteMenuEntry> entries = one->menuEntries();
            // Exactly one zoom and one layout may be ticked, also in the menu of the page on which
            // nothing was chosen.
            for (const RemoteMenuEntry &e : entries)
                QCOMPARE(e.checked, e.value == "zoom-compact" || e.value == "layout-grid");
        }
        test::Sandbox restarted(root.path(), secrets);
        waitTask(restarted.context().devices().initDatabase());
        RemotePadSettings &settings = RemotePadSettings::of(restarted.context());
        // Reads the stored choice back; the values below can only come from the first run's data,
        // as they are not the defaults.
        waitTask(settings.load());
        QCOMPARE(settings.zoom(), RemotePadZoom::compact);
        QCOMPARE(settings.layout(), RemotePadLayout::grid);

        // Only the exact stored names count.
        waitTask(restarted.context().settings().set(QStringLiteral("remote_pad_zoom"), QStringLiteral("Full")));
        waitTask(restarted.context().settings().set(QStringLiteral("remote_pad_layout"), QStringLiteral("GRID")));
        const int before = settings.revision();
        waitTask(settings.load());
        QCOMPARE(settings.zoom(), RemotePadZoom::fit);
        QCOMPARE(settings.layout(), RemotePadLayout::graphic);
        // One load raises the revision by one, even though both the zoom and the layout changed.
        QCOMPARE(settings.revision(), before + 1);
    }

    void embeddedHasNeitherTitleNorBack()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context());
        // The flag travels in the route arguments, not in the scaffold's options.
        RemoteMainScaffold *screen = host.open(brand("lg"), {{QStringLiteral("embedded"), true}});
        QVERIFY(screen->embedded());
        // These parts must not be created at all when embedded; finding them hidden would not be
        // enough.
        QVERIFY(!screen->findChild<QToolButton *>("remoteBack"));
        QVERIFY(!screen->findChild<QLabel *>("remoteTitle"));
        QVERIFY(!screen->findChild<QWidget *>("remoteAccentLine"));
        // The bar remains, as it still holds the rest of its contents, at a fixed height of 40.
        QCOMPARE(screen->findChild<QWidget *>("remoteTopBar")->height(), 40);
        host.shot(QStringLiteral("remote_embedded_800x600"));
    }

    void zoomsOfBothPads()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context());
        host.open(brand("lg"));
        host.controller->set(State::ready);
        RemotePadSettings &settings = RemotePadSettings::of(sandbox.context());
        // Two layouts, three zooms and two window sizes give twelve screenshots. Nothing is
        // compared here; the pictures are for looking at.
        for (RemotePadLayout layout : {RemotePadLayout::graphic, RemotePadLayout::grid}) {
            for (RemotePadZoom zoom : {RemotePadZoom::fit, RemotePadZoom::full, RemotePadZoom::compact}) {
                // Changed through the settings object, so the open page has to pick the values up
                // by itself.
                waitTask(settings.setLayout(layout));
                waitTask(settings.setZoom(zoom));
                for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                    host.resize(size);
                    host.shot(QStringLiteral("remote_pad_%1_%2_%3x%4")
                                  .arg(RemotePadSettings::layoutName(layout), RemotePadSettings::zoomName(zoom))
                                  .arg(size.width())
                                  .arg(size.height()));
                }
            }
        }
    }

    void graphicPadSizing_data()
    {
        QTest::addColumn<QSize>("space");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("scrolls");
        // The pad's drawing is 340 wide at scale 1, so a space of 300 gives 300 / 340, about 0.88,
        // and the whole pad fits.
        QTest::newRow("fit, scaled down to 300 wide") << QSize(300, 800) << int(RemotePadZoom::fit) << 300.0 / 340 << false;
        // A width of 250 would need about 0.74, which is below what fitting allows. The pad then
        // stays at full size, and a height of 700 is still enough to do without scrolling.
        QTest::newRow("fit, too narrow: unscaled") << QSize(250, 700) << int(RemotePadZoom::fit) << 1.0 << false;
        // The same width with less height: still unscaled, but now the pad is taller than the
        // space and scrolls.
        QTest::newRow("fit, too small: scrolls") << QSize(250, 500) << int(RemotePadZoom::fit) << 1.0 << true;
        // The width alone would allow 1200 / 340, about 3.5, so it is not what holds the scale at
        // 1.5.
        QTest::newRow("fit, scaled up to the height") << QSize(1200, 915) << int(RemotePadZoom::fit) << 1.5 << false;
        // Full keeps scale 1 and scrolls even in a space as high as 900, where fit would not need
        // to.
        QTest::newRow("full scrolls in a bounded space") << QSize(800, 900) << int(RemotePadZoom::full) << 1.0 << true;
    }
    void graphicPadSizing()
    {
        QFETCH(QSize, space);
        QFETCH(int, zoom);
        QFETCH(double, scale);
        QFETCH(bool, scrolls);
        RemotePadOptions options;
        // The zoom comes as an int column and is turned back into the enum here.
        options.zoom = RemotePadZoom(zoom);
        RemotePad pad(options);
        pad.resize(space);
        pad.show();
        // The sizes are worked out for a window that is really on the screen, so the checks wait
        // for that.
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        // QCOMPARE allows for rounding between doubles, so a fraction such as 300 / 340 can be
        // compared directly.
        QCOMPARE(pad.graphicScale(), scale);
        QCOMPARE(pad.scrolls(), scrolls);
    }

    void gridTilesAndCompactLabels()
    {
        RemotePadOptions options;
        options.layout = RemotePadLayout::grid;
        RemotePad plain(options);
        plain.resize(400, 600);
        plain.show();
        // The number of fixed tiles, on which the index of the extras builds.
        QCOMPARE(plain.tileCount(), 17);
        options.extras = extras(3);
        RemotePad withExtras(options);
        withExtras.resize(400, 600);
        withExtras.show();
        QCOMPARE(withExtras.tileCount(), 20);
        // Instant replay is the last fixed key, so the first extra has to lie in the same row or a
        // lower one. The 1 leaves room for rounding between tiles of one row.
        QVERIFY(withExtras.extraCentre(0)->y() > withExtras.keyCentre(RemoteKey::instantReplay)->y() - 1);
    }

    void coachCountsDown()
    {
        RemotePairingCoach coach;
        coach.resize(480, 320);
        coach.show();
        // Builds the inputs anew for each call; only the state and the time allowed differ between
        // the steps.
        auto inputs = [](State state, int seconds) {
            RemotePairingCoachInputs in;
            in.state = state;
            in.brandLabel = QStringLiteral("LG TV");
            in.accentColor = QColor(0xFFA50034u);
            in.timeout = std::chrono::seconds(seconds);
            return in;
        };
        // Reads the label each time it is called, so QTRY_COMPARE can follow the seconds as they
        // pass.
        auto waiting = [&] { return coach.findChild<QLabel *>("coachWaiting")->text(); };
        coach.setInputs(inputs(State::awaitingTvApproval, 90));
        // Of 90 seconds the first text already shows 89.
        QCOMPARE(waiting(), QStringLiteral("Waiting for TV approval \u00B7 89s"));
        QVERIFY(coach.findChild<QLabel *>("coachBody")->text().startsWith("A prompt should appear on the LG TV screen."));
        QVERIFY(coach.countingDown());
        test::saveScreenshot(&coach, QStringLiteral("remote_coach_waiting"));
        // The same state again keeps the countdown; a failure stops it; a new wait starts afresh.
        QTRY_COMPARE(waiting(), QStringLiteral("Waiting for TV approval \u00B7 88s"));
        coach.setInputs(inputs(State::awaitingTvApproval, 90));
        // The inputs are the same as before, so the wait goes on from 88. A countdown started
        // again would read 89 here.
        QVERIFY(waiting() != QStringLiteral("Waiting for TV approval \u00B7 89s"));
        QVERIFY(coach.countingDown());
        coach.setInputs(inputs(State::failed, 90));
        QVERIFY(!coach.countingDown());
        QCOMPARE(coach.findChild<QLabel *>("coachHeadline")->text(), QStringLiteral("Pairing didn\u2019t finish"));
        coach.setInputs(inputs(State::awaitingTvApproval, 90));
        // The failure ended the first wait, so the full time is given again.
        QCOMPARE(waiting(), QStringLiteral("Waiting for TV approval \u00B7 89s"));
        // No time is left at all, and the coach then shows words in place of a count of zero.
        coach.setInputs(inputs(State::awaitingTvApproval, 0));
        QCOMPARE(waiting(), QStringLiteral("Almost out of time\u2026"));
        coach.setInputs(inputs(State::ready, 0));
        // The coach hides itself when the TV is ready; the test did not hide it.
        QVERIFY(!coach.isVisible());
    }

    // The words fit what the TV shows, and name what a desktop user does.
    void coachWordsFitThePrompt_data()
    {
        QTest::addColumn<int>("prompt");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("waiting");
        // The prompt and the state are passed as int columns and cast back in the test.
        const int allow = int(RemotePairingPrompt::allowOnTv);
        const int pin = int(RemotePairingPrompt::pinOnTv);
        QTest::newRow("allow prompt, waiting")
            << allow << int(State::awaitingTvApproval)
            << "A prompt should appear on the Den TV screen. Choose Allow or Accept there with the TV\u2019s remote to "
               "pair with Kelzo Control. This only needs to happen once."
            << "Waiting for TV approval \u00B7 89s";
        // An empty last column means that the waiting line must be hidden, since after a failure
        // there is nothing to wait for.
        QTest::newRow("allow prompt, failed")
            << allow << int(State::failed)
            << "The TV didn\u2019t approve in time, or the prompt was denied. Keep the TV on the same network, then try "
               "again. Use Re-pair if you previously denied this app."
            << QString();
        QTest::newRow("PIN, waiting")
            << pin << int(State::awaitingTvApproval)
            << "A PIN should appear on the Den TV screen. Type it into the PIN box here and click Pair. This only "
               "needs to happen once."
            << "Waiting for the PIN \u00B7 89s";
        // A failed PIN is explained by the PIN and a new one is offered, where the allow prompt
        // speaks of being denied.
        QTest::newRow("PIN, failed")
            << pin << int(State::failed)
            << "The PIN wasn\u2019t entered in time, or the TV refused it. Keep the TV on and on the same network, then "
               "try again. Re-pair asks the TV for a new PIN."
            << QString();
    }
    void coachWordsFitThePrompt()
    {
        QFETCH(int, prompt);
        QFETCH(int, state);
        QFETCH(QString, body);
        QFETCH(QString, waiting);
        RemotePairingCoach coach;
        coach.resize(480, 320);
        coach.show();
        RemotePairingCoachInputs in;
        in.state = State(state);
        in.prompt = RemotePairingPrompt(prompt);
        in.brandLabel = QStringLiteral("Den TV");
        in.timeout = std::chrono::seconds(90);
        // An empty function, so the coach has a retry action to offer although nothing here runs
        // it.
        in.onRetry = [] {};
        coach.setInputs(in);
        const QString shown = coach.findChild<QLabel *>("coachBody")->text();
        QCOMPARE(shown, body);
        // The words must suit a mouse and not a touch screen, so "tap" may not appear in any
        // spelling of its capitals.
        QVERIFY(!shown.contains(QLatin1String("tap"), Qt::CaseInsensitive));
        auto *line = coach.findChild<QLabel *>("coachWaiting");
        // The coach itself is shown, so isVisible() tells directly whether the line was hidden.
        QCOMPARE(line->isVisible(), !waiting.isEmpty());
        if (!waiting.isEmpty())
            QCOMPARE(line->text(), waiting);
        // The row's name becomes a file name: "allow prompt, waiting" turns into
        // "allow_prompt_waiting".
        test::saveScreenshot(&coach, QStringLiteral("remote_coach_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',')));
    }
};

QTEST_MAIN(TestRemoteMainScaffold)
#include "tst_remote_main_scaffold.moc"
