// The Apple TV page against the scripted Apple TV, driven with mouse and
// keyboard: the PIN dialog when the TV asks, PINs it refuses, the pairing
// stored, keys from the drawn remote and the keyboard, the volume rocker
// held, a wrong PIN's text, and the dialog closing when the wait ends.
#include "core/data/device_data.h"
#include "core/remotes/appletv/apple_tv_key_map.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/data/remote_pair_store.h"
#include "peers/appletv/fake_apple_tv.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/appletv/apple_tv_graphic_pad.h"
#include "ui/remotes/appletv/apple_tv_pad_keys.h"
#include "ui/remotes/appletv/apple_tv_pin_dialog.h"
#include "ui/remotes/appletv/main_page.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_pairing_coach.h"
#include "ui/remotes/remote_status_banner.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleHints>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::appletv;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// Builds the record the page opens with. The address is loopback, and the port comes from the
// running fake, so the TV has to be started before this is called.
DeviceItem appleTvRecord(quint16 port)
{
    DeviceItem item = DeviceItem::fromMap(Json::parse(
        R"({"id":-1,"tag":"Den Apple TV","ipaddr":"127.0.0.1","modelid":-1,"kvId":"-17","displayName":"Apple TV","listorder":0})"));
    // The JSON holds no port, so it is written with the pair store's own helper, the same class
    // the tests later read the credentials back through.
    RemotePairStore::writeAppleTvPort(item, port);
    return item;
}

// The buttons pressed on the TV, as HID codes, each once per press and release.
QList<int> pressed(test::FakeAppleTv &tv)
{
    // The whole event log is read again at each call, so the list keeps growing through a test:
    // after Select and Home a further Left makes it three long. Events with state 1 count as
    // presses and the others are passed over, which leaves one code for a press and its release.
    QList<int> codes;
    for (const QJsonObject &event : tv.events(QStringLiteral("hid")))
        if (event.value(QStringLiteral("state")).toInt() == 1)
            codes << event.value(QStringLiteral("code")).toInt();
    return codes;
}

int code(RemoteKey key)
{
    // A key without a code becomes -1, so a comparison with what the TV logged fails as an
    // ordinary mismatch.
    return AppleTvKeyMap::code(key).value_or(-1);
}

void shot(QWidget *widget, const QString &name)
{
    test::saveScreenshot(widget, name); // after the pad's fade
}

} // namespace

// Each test gets its own TV, sandbox and stored record from init(). Input goes in through the real
// widgets, the controller carries it over loopback, and the result is read in three places: the
// controller's state, the TV's event log and the credentials in the store. Since the connection is
// asynchronous, most checks poll with a time limit.
class TestAppleTvPagePeer : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<test::FakeAppleTv> m_tv;
    // Declared after the sandbox and the TV, so it is destroyed before them even if cleanup() has
    // not run; the window works on the sandbox's context.
    std::unique_ptr<MainWindow> m_window;
    DeviceItem m_record;

    // Valid only between init() and cleanup(), while the sandbox exists.
    DeviceData &store() { return m_sandbox->context().devices(); }

    // Looks the record up in the store by id, because the pairing is saved there and m_record is
    // the test's own copy from before it. Without a match the result is a default-constructed
    // item.
    DeviceItem stored()
    {
        for (const DeviceItem &item : store().allDevices)
            if (item.id.get() == m_record.id.get())
                return item;
        return DeviceItem();
    }

    // Opens the page by its route in a shown main window. It returns null if the window is never
    // exposed or no page turns up; callers check that before going on.
    MainPage *open(QSize size = {800, 600})
    {
        m_window = std::make_unique<MainWindow>(m_sandbox->context());
        m_window->resize(size);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        m_window->navigator()->pushNamed(QStringLiteral("/MainPageRemoteAppleTv"),
                                         {{QStringLiteral("deviceItem"), QVariant::fromValue(m_record)}});
        // The wait's condition assigns the pointer on every try, so it holds the last page found
        // when the wait ends, even if that page never became visible.
        MainPage *page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = m_window->findChild<MainPage *>()) && page->isVisible(); });
        return page;
    }

    static AppleTvPinDialog *dialogOf(MainPage *page)
    {
        (void)QTest::qWaitFor([&] { return page->pinDialog() && page->pinDialog()->isVisible(); }, 15000);
        // The wait's own result is dropped, so this is null if no dialog came within 15 seconds.
        // The limit is long because the TV has to be reached and ask for the PIN first.
        return page->pinDialog();
    }

    static AppleTvGraphicPad *padOf(MainPage *page)
    {
        // Stays null until the scaffold's pad is the graphic one; the condition sets it on each
        // try.
        AppleTvGraphicPad *pad = nullptr;
        (void)QTest::qWaitFor([&] { return (pad = qobject_cast<AppleTvGraphicPad *>(page->scaffold()->padWidget())); });
        return pad;
    }

    static void click(QAbstractButton *button)
    {
        // A failed check here leaves only this helper: the test is marked as failed, but the
        // caller runs on.
        QVERIFY(button);
        // The walk goes up through all ancestors, so a button inside nested scroll areas is
        // brought into view in each of them. In the small window the pad's lower keys may lie
        // outside the visible part.
        for (QWidget *w = button->parentWidget(); w; w = w->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(w))
                scroll->ensureWidgetVisible(button);
        // Lets the scrolling take effect before the click is sent.
        QCoreApplication::processEvents();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    static void type(AppleTvPinDialog *dialog, const QString &text)
    {
        // The field takes four characters at most, so what is left of an earlier attempt would
        // crowd out the next: with "-123" still in it, "1234" would not fit.
        dialog->field()->clear();
        // Real key events go through the field's own length limit, which setText() in code would
        // not show in the same way as a user's typing.
        QTest::keyClicks(dialog->field(), text);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }

    void init()
    {
        // The TV starts first because its port goes into the record.
        m_tv = std::make_unique<test::FakeAppleTv>();
        // An empty text means it started; otherwise the text is the reason, and the test is
        // skipped with it instead of failing.
        const QString problem = m_tv->start({});
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        m_sandbox = std::make_unique<test::Sandbox>();
        // The database has to be ready before the record can be inserted.
        waitTask(store().initDatabase());
        m_record = appleTvRecord(m_tv->port());
        QVERIFY(waitTask(store().insertDevice(m_record)));
    }

    void cleanup()
    {
        // The window goes first since it uses the sandbox's context. The TV goes last, so it is
        // still there while the page shuts its connection.
        m_window.reset();
        m_sandbox.reset();
        m_tv.reset();
    }

    void pairsThroughTheDialogThenSendsKeys()
    {
        MainPage *page = open();
        QVERIFY(page);
        AppleTvPinDialog *dialog = dialogOf(page);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Apple TV pairing PIN"));
        QCOMPARE(dialog->field()->placeholderText(), QStringLiteral("4-digit PIN from the TV"));
        QCOMPARE(dialog->field()->maxLength(), 4);
        QVERIFY(dialog->field()->hasFocus());
        QCOMPARE(page->controller()->connectionState(), State::awaitingTvApproval);
        shot(m_window.get(), QStringLiteral("appletv_page_pin_dialog"));
        shot(dialog, QStringLiteral("appletv_pin_dialog"));

        // While the TV waits for the PIN the pad takes no keys.
        AppleTvGraphicPad *waiting = padOf(page);
        QVERIFY(!waiting->acceptsKeys());

        // Only exactly four digits are taken; the rest leave the dialog open.
        for (const QString &refused : {QStringLiteral("-123"), QStringLiteral("+123"), QStringLiteral("123"),
                                       QStringLiteral("12a4"), QStringLiteral(" 12 ")}) {
            // All five fit the field's length limit, so the dialog itself has to turn them down. A
            // plain number conversion would let "-123" and "+123" through, and " 12 " has four
            // characters but two digits.
            type(dialog, refused);
            QVERIFY2(dialog->isVisible(), qPrintable(refused));
            QVERIFY(dialog->problem()->isVisible());
        }
        shot(dialog, QStringLiteral("appletv_pin_dialog_refused"));
        // The refusals stayed in the dialog: the TV saw neither a wrong PIN nor a pairing.
        QVERIFY(m_tv->events(QStringLiteral("wrong-pin")).isEmpty());
        QVERIFY(m_tv->events(QStringLiteral("paired")).isEmpty());

        type(dialog, QStringLiteral("1234"));
        QTRY_VERIFY(!page->pinDialog());
        QTRY_COMPARE_WITH_TIMEOUT(page->controller()->connectionState(), State::ready, 15000);
        // Polled apart from the state, so the test does not depend on the credentials being stored
        // at the very moment the controller turns ready.
        QTRY_VERIFY(RemotePairStore::readAppleTvCredentials(stored()).has_value());

        AppleTvGraphicPad *pad = padOf(page);
        // The pad must take keys before the first click, as it refused them during the PIN wait.
        QTRY_VERIFY(pad->acceptsKeys());
        click(pad->key(QStringLiteral("Select")));
        click(pad->key(QStringLiteral("Home")));
        QTRY_COMPARE(pressed(*m_tv), (QList<int>{code(RemoteKey::select), code(RemoteKey::home)}));
        // The keyboard drives the click pad.
        page->scaffold()->setFocus();
        QTest::keyClick(page->scaffold(), Qt::Key_Left);
        // Select and Home are two presses, so Left makes three. Waiting for it here shows that
        // Left arrived before Return is typed.
        QTRY_COMPARE(pressed(*m_tv).size(), 3);
        QTest::keyClick(page->scaffold(), Qt::Key_Return);
        // mid(2) drops the two mouse presses. Return gives the same code as the pad's Select.
        QTRY_COMPARE(pressed(*m_tv).mid(2),
                     (QList<int>{code(RemoteKey::left), code(RemoteKey::select)}));
        shot(m_window.get(), QStringLiteral("appletv_page_800x600"));
        m_window->resize(1920, 1080);
        shot(m_window.get(), QStringLiteral("appletv_page_1920x1080"));
        // At 1920 pixels the pad's body stops at its maximum width and does not fill the window.
        QCOMPARE(pad->body()->width(), AppleTvGraphicPad::kBodyMaxWidth);
    }

    void wrongPinShowsWhatToDo()
    {
        MainPage *page = open();
        QVERIFY(page);
        AppleTvPinDialog *dialog = dialogOf(page);
        QVERIFY(dialog);
        type(dialog, QStringLiteral("0042")); // leading zeros are digits like any other
        // The dialog goes away with the PIN handed over; the TV's refusal is waited for separately
        // below.
        QTRY_VERIFY(!page->pinDialog());
        QTRY_COMPARE_WITH_TIMEOUT(page->controller()->connectionState(), State::failed, 15000);
        QVERIFY(m_tv->waitForEvents(QStringLiteral("wrong-pin"), 1));
        const QString wanted =
            QStringLiteral("Wrong PIN or Apple TV rejected the code. Check the PIN on screen and click Retry.");
        // The pairing coach tells it, with Retry and Re-pair.
        RemotePairingCoach *coach = page->scaffold()->coach();
        auto *body = coach->findChild<QLabel *>(QStringLiteral("coachBody"));
        QVERIFY(body);
        // The label's text is the failure message, so a mismatch shows what the coach said
        // instead.
        QTRY_VERIFY2(body->text().contains(wanted), qPrintable(body->text()));
        QVERIFY(coach->isVisible());
        QVERIFY(coach->findChild<QPushButton *>(QStringLiteral("coachRePair"))->isVisible());
        // A refused pairing must leave no credentials in the store.
        QVERIFY(!RemotePairStore::readAppleTvCredentials(stored()).has_value());
        shot(m_window.get(), QStringLiteral("appletv_page_wrong_pin"));
    }

    void dialogClosesWhenTheWaitEnds()
    {
        // Built by hand, so the PIN wait is short before the scaffold starts the controller.
        auto *page = new MainPage(m_sandbox->context(), DevicePageArguments{m_record, nullptr});
        page->controller()->setPinTimeout(400);
        page->resize(800, 600);
        page->show();
        // Deletes the page on every way out, including a failed check, and does so before
        // cleanup() takes down the sandbox it uses.
        const std::unique_ptr<MainPage> owner(page);
        AppleTvPinDialog *dialog = dialogOf(page);
        QVERIFY(dialog);
        // Five seconds leave ample room over the 400 ms PIN wait on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!page->pinDialog(), 5000);
        QTRY_COMPARE(page->controller()->connectionState(), State::failed);
        QCOMPARE(page->controller()->statusText(),
                 QStringLiteral("Timed out waiting for the PIN on the Apple TV. Try again while the code is still on screen."));

        // Cancel gives up the next pairing at once.
        page->controller()->setPinTimeout(AppleTvRemoteController::kPinTimeout_ms);
        // After the failure a key press starts a new pairing, which brings the dialog back. The
        // key itself is not sent on: the last check finds no press on the TV.
        QTest::keyClick(page->scaffold(), Qt::Key_Up);
        dialog = dialogOf(page);
        QVERIFY(dialog);
        click(dialog->cancelButton());
        QTRY_VERIFY(!page->pinDialog());
        QTRY_COMPARE(page->controller()->statusText(), QStringLiteral("Pairing cancelled."));
        QVERIFY(pressed(*m_tv).isEmpty());
    }

    void heldVolumeRepeatsUntilReleased()
    {
        MainPage *page = open();
        QVERIFY(page);
        type(dialogOf(page), QStringLiteral("1234"));
        QTRY_COMPARE_WITH_TIMEOUT(page->controller()->connectionState(), State::ready, 15000);
        AppleTvGraphicPad *pad = padOf(page);
        QTRY_VERIFY(pad->acceptsKeys());
        AppleTvRockerHalf *up = pad->rockerHalf(QStringLiteral("Vol +"));
        QVERIFY(up);
        // The test presses and releases in two steps, so click() cannot be used and the scrolling
        // is done here.
        pad->scrollArea()->ensureWidgetVisible(up);

        QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
        QTRY_VERIFY(up->repeating());
        // One press and no release so far, so three codes can only come from the repeat.
        QTRY_VERIFY(pressed(*m_tv).size() >= 3);
        QTest::mouseRelease(up, Qt::LeftButton, {}, up->rect().center());
        // Checked without waiting: the release has to stop the repeat at once.
        QVERIFY(!up->repeating());

        // A tap sends one key; the lower half turns it down. The keys go out in
        // order, so every held one arrived before it.
        click(pad->key(QStringLiteral("Vol \u2212")));
        // The empty test comes first because constLast() may not be called on an empty list.
        QTRY_VERIFY(!pressed(*m_tv).isEmpty() && pressed(*m_tv).constLast() == code(RemoteKey::volDown));
        QCOMPARE(pressed(*m_tv).count(code(RemoteKey::volDown)), 1);
        // Cuts off the tap at the end: up, up, up, down becomes up, up, up, and what remains must
        // all be volume up.
        const QList<int> held = pressed(*m_tv).mid(0, pressed(*m_tv).size() - 1);
        QVERIFY(held.size() >= 3);
        QVERIFY(std::all_of(held.begin(), held.end(), [](int c) { return c == code(RemoteKey::volUp); }));

        // Leaving the page while holding stops the repeat.
        QTest::mousePress(up, Qt::LeftButton, {}, up->rect().center());
        QTRY_VERIFY(up->repeating());
        // Popping the page may delete the button, and then the guard turns null. Either a deleted
        // button or one that no longer repeats counts as stopped; no mouse release is sent.
        QPointer<AppleTvRockerHalf> guard(up);
        m_window->navigator()->pop();
        QTRY_VERIFY(!guard || !guard->repeating());
    }
};

QTEST_MAIN(TestAppleTvPagePeer)
#include "tst_appletv_page_peer.moc"
