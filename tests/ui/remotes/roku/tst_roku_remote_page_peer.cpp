// The Roku page against a fake Roku, driven with mouse and keyboard: the
// exact ECP requests of both pads, the keyboard dialog and the channel strip;
// held keys in order; the channel picker; pinned channels and the pad layout
// across a restart; failures in the banner and as messages.
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/remotes/roku/device.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_pad_settings.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_status_banner.h"
#include "ui/remotes/roku/main_page.h"
#include "ui/remotes/roku/roku_channel_picker.h"
#include "ui/remotes/roku/roku_graphic_pad.h"
#include "ui/remotes/roku/roku_grid_pad.h"
#include "ui/remotes/roku/roku_icon_button.h"
#include "ui/remotes/roku/roku_keyboard_pad.h"
#include "ui/remotes/roku/roku_services_strip.h"
#include "ui/widgets/message_bars.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleHints>
#include <QStyleOptionViewItem>
#include <QtTest>

#include <algorithm>

using namespace kelzo;
using namespace kelzo::roku;
using State = RemoteConnectionState;
using kelzo::test::waitTask;

namespace {

// Builds the record through DeviceItem::staticToItem, the way a stored JSON map becomes an item.
// Only the address varies, so that it can point at the running fake; the name is the one the title
// checks compare with.
DeviceItem rokuRecord(const QString &address)
{
    Json map = Json::object();
    map["id"] = 7;
    map["tag"] = QStringLiteral("Den Roku");
    map["ipaddr"] = address;
    map["kvid"] = QStringLiteral("-10");
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Den Roku");
    map["modelid"] = 0;
    return DeviceItem::staticToItem(map);
}

// Only the id and the name matter to these tests: pinned channels are compared by id, tiles by
// name. The optional fields stay empty.
RokuApp channel(const QString &id, const QString &name)
{
    return {id, name, std::nullopt, QStringLiteral("appl"), std::nullopt};
}

// A window with the application's navigator and the Roku page on top.
class Host
{
public:
    // The database and the pad settings are loaded before the window exists, so the page finds
    // pinned channels and the layout in place when it builds its pad. The exposure wait comes last
    // because mouse events need a window that is really on screen.
    Host(AppContext &context, test::FakeRokuEcp &roku, QSize size = {800, 600}) : m_context(context), m_roku(roku)
    {
        waitTask(context.devices().initDatabase());
        waitTask(RokuPadSettings::of(context).load());
        m_window = std::make_unique<MainWindow>(context);
        m_window->resize(size);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The message bars go first, while the window they belong to still exists. Tests declare the
    // sandbox before the Host, so the window is also gone before the context it refers to.
    ~Host()
    {
        closeAllSnackbars();
        m_window.reset();
    }

    // Pushes the page by its route and returns it. Without a "deviceItem" argument it gets a
    // record for the fake Roku; the "none" marker suppresses that default. Pass waitReady as false
    // when the device is set up to fail or to answer slowly, since the ready state would then not
    // come in time.
    MainPage *open(QVariantMap args = {}, bool waitReady = true)
    {
        if (!args.contains(QStringLiteral("deviceItem")) && !args.contains(QStringLiteral("none")))
            args.insert(QStringLiteral("deviceItem"), QVariant::fromValue(rokuRecord(m_roku.address())));
        // The marker is meant for this helper alone, so it is taken out before the arguments reach
        // the page.
        args.remove(QStringLiteral("none"));
        m_window->navigator()->pushNamed(QStringLiteral("/MainPageRemoteRoku"), args);
        MainPage *page = nullptr;
        // The QTRY macros leave with a plain return, which does not compile in a function that
        // returns a pointer; the lambda gives them a void body. A failure therefore ends only the
        // lambda, and the code after it still runs, which is why the page is tested for null
        // below.
        [&] { QTRY_VERIFY((page = m_window->findChild<MainPage *>()) && page->isVisible()); }();
        if (page && waitReady)
            [&] { QTRY_COMPARE(page->controller()->connectionState(), State::ready); }();
        return page;
    }
    // Text of the message bar that belongs to the given widget, or to the navigator's top page
    // when none is given. No bar and no label both give an empty string, so callers can poll it
    // and can also compare with an empty text to say that nothing was shown.
    QString message(QWidget *in = nullptr) const
    {
        QWidget *bar = pageMessageBar(in ? in : m_window->navigator()->top());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }
    // Waits for the layout to settle, so that a screenshot taken next shows the new size.
    void resize(QSize size)
    {
        m_window->resize(size);
        test::settle(m_window.get());
    }
    void shot(QWidget *widget, const QString &name) const
    {
        test::saveScreenshot(widget ? widget : m_window.get(), name);
    }
    MainWindow *window() const { return m_window.get(); }

private:
    AppContext &m_context;
    test::FakeRokuEcp &m_roku;
    std::unique_ptr<MainWindow> m_window;
};

// Polls until the scaffold holds a pad of the wanted type: qobject_cast gives null while there is
// no pad or one of the other kind, as just after a layout choice. The result is null if the time
// runs out. Fetch the pad again after anything that rebuilds it.
template <typename Pad>
Pad *padOf(MainPage *page)
{
    Pad *pad = nullptr;
    [&] { QTRY_VERIFY((pad = qobject_cast<Pad *>(page->scaffold()->padWidget()))); }();
    return pad;
}

// Clicks a widget inside a scroll area after scrolling it into view.
void click(QWidget *widget)
{
    QVERIFY(widget);
    // Goes up through every ancestor, so a widget in a scroll area that itself lies in another one
    // is brought into view in both.
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
            // ensureWidgetVisible works only for descendants of the area's content widget; other
            // children of the area, such as its scroll bars, are left out.
            if (scroll->widget() && scroll->widget()->isAncestorOf(widget))
                scroll->ensureWidgetVisible(widget);
        }
    // Lets pending layout and scroll events run, so that the click lands where the widget has
    // ended up.
    QCoreApplication::processEvents();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Holds a key that must not repeat for as long as a repeating one would have
// sent `repeats` times: how long it is held is what is tested.
void hold(QWidget *widget, int repeats)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    // The wait is the platform's press-and-hold interval, plus one tick per repeat, plus 70 ms of
    // slack. With an interval of 800 ms, a tick of 100 ms and 3 repeats it would be 800 + 300 + 70
    // = 1170 ms. qWait keeps the event loop running, so a repeat timer would get its chance to
    // fire.
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + RokuChipKey::kRepeatInterval_ms * repeats + 70);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Clicks `marker` and waits until its request arrived: the requests go one at
// a time and in order, so everything sent before it has arrived too.
QStringList commandsBefore(test::FakeRokuEcp &roku, QWidget *marker, const QString &markerPath)
{
    // The marker must send a path that the key under test does not send and that is not already
    // last in the log; otherwise the wait would end before the marker's own request came in. Clear
    // the log before pressing the tested key, as the whole log but its last entry is returned.
    click(marker);
    [&] { QTRY_VERIFY(!roku.commands().isEmpty() && roku.commands().last() == markerPath); }();
    return roku.commands().mid(0, roku.commands().size() - 1);
}

// The centre of a row's check box square, as the list's style places it.
QPoint checkBoxCentre(QListWidget *list, QListWidgetItem *item)
{
    // The style places the square according to what else the row shows, so the option has to
    // describe the row's text, icon, icon size and check state. The point is in viewport
    // coordinates, as visualItemRect is, and must be clicked on the viewport.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
                      | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = list->iconSize();
    option.text = item->text();
    option.icon = item->icon();
    option.checkState = item->checkState();
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list).center();
}

// Keeps the order of the settings, so comparing the result checks the pin order as well as the set
// of channels.
QStringList favoriteIds(AppContext &context)
{
    QStringList ids;
    for (const RokuApp &app : RokuPadSettings::of(context).favoriteApps())
        ids << app.id;
    return ids;
}

} // namespace

// Each test function, and each data row, gets its own fake Roku from init(), so request logs,
// forced statuses and delays do not carry over. Sandbox and Host are locals of the test and are
// destroyed before cleanup() takes the fake away.
class TestRokuRemotePage : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::FakeRokuEcp> roku;

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init()
    {
        roku = std::make_unique<test::FakeRokuEcp>();
        QVERIFY(roku->start());
    }
    void cleanup() { roku.reset(); }

    // Clicks the keys by their labels and compares with the ECP names they stand for, which often
    // differ: "OK" sends Select, "Replay" sends InstantReplay, "Find" sends FindRemote.
    void graphicPadSendsTheRightKeys()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        MainPage *page = host.open();
        QCOMPARE(page->scaffold()->title(), QStringLiteral("Den Roku"));
        auto *pad = padOf<RokuGraphicPad>(page);
        QCOMPARE(pad->key("On")->toolTip(),
                 QStringLiteral("Power on requires the Roku to be reachable on the network (standby networking)."));
        QCOMPARE(pad->key("Off")->toolTip(), QStringLiteral("Power off"));
        roku->clearLog();
        // The clicks do not wait for answers, so the one comparison below covers the order of the
        // queued requests as well as their paths.
        for (const char *label : {"Home", "Up", "OK", "Vol +", "Play", "Replay", "Search", "Find", "On"})
            click(pad->key(label));
        QTRY_COMPARE(roku->commands(),
                     (QStringList{"/keypress/Home", "/keypress/Up", "/keypress/Select", "/keypress/VolumeUp",
                                  "/keypress/Play", "/keypress/InstantReplay", "/keypress/Search",
                                  "/keypress/FindRemote", "/keypress/PowerOn"}));
        // A held key of the drawn remote sends once.
        roku->clearLog();
        // Held long enough for three repeats, yet only one VolumeUp may come before the Home
        // marker. The same key on the grid pad does repeat.
        hold(pad->key("Vol +"), 3);
        QCOMPARE(commandsBefore(*roku, pad->key("Home"), QStringLiteral("/keypress/Home")),
                 QStringList{"/keypress/VolumeUp"});
        for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
            host.resize(size);
            host.shot(nullptr, QStringLiteral("roku_graphic_pad_%1x%2").arg(size.width()).arg(size.height()));
        }
    }

    // The first block chooses the grid layout and tries its keys; the second only opens the page
    // again and expects the grid. The braces matter: the window of the first run must be destroyed
    // before fresh() replaces the context it uses.
    void gridPadAndItsLayoutSurviveARestart()
    {
        test::RestartableSandbox sandbox;
        sandbox.start();
        {
            Host host(sandbox.context(), *roku);
            MainPage *page = host.open();
            QStringList values;
            for (const RemoteMenuEntry &entry : page->scaffold()->menuEntries())
                values << entry.value;
            QVERIFY(values.contains("layout-grid") && values.contains("layout-graphic") && values.contains("zoom-fit"));
            page->scaffold()->choose(QStringLiteral("layout-grid"));
            auto *grid = padOf<RokuGridPad>(page);
            // Reads the stored value itself, so a layout that changed on screen without being
            // saved is caught here and not only after the restart.
            QCOMPARE(waitTask(sandbox.settings().get(RokuPadSettings::kLayoutKey)), QStringLiteral("grid"));
            // The shared layout of the other remotes is left alone.
            QCOMPARE(waitTask(sandbox.settings().get(QStringLiteral("remote_pad_layout"))), std::optional<QString>());

            QCOMPARE(grid->chips().size(), 33);
            // Collected in the order of chips(), so the comparison fixes the order of the input
            // chips too. The label of channel down uses the minus sign U+2212, not a hyphen.
            QStringList inputs;
            for (RokuChipKey *chip : grid->chips())
                if (chip->spec().group == RokuEcpGroup::inputs)
                    inputs << chip->text();
            QCOMPARE(inputs, (QStringList{"Ch +", QStringLiteral("Ch \u2212"), "Tuner", "HDMI 1", "HDMI 2", "HDMI 3",
                                          "HDMI 4", "AV"}));
            roku->clearLog();
            // Grid chips are looked up by ECP name, the graphic pad's keys by label.
            for (const char *ecp : {"PowerOn", "InputHDMI2", "A", "Backspace"})
                click(grid->chip(ecp));
            QTRY_COMPARE(roku->commands(), (QStringList{"/keypress/PowerOn", "/keypress/InputHDMI2", "/keypress/A",
                                                        "/keypress/Backspace"}));
            // A held repeating chip sends at once and then on every tick, one request at a time, in order.
            roku->clearLog();
            // Slow answers make ticks come due while a request is still open. A pad that did not
            // queue them would then have two requests under way, which maxInFlight() below would
            // show.
            roku->commandDelay_ms = 30;
            QWidget *volumeUp = grid->chip("VolumeUp");
            // Press and release are separate, so the key stays down until three requests have
            // arrived, however long the platform's hold interval is.
            QTest::mousePress(volumeUp, Qt::LeftButton, {}, volumeUp->rect().center());
            QTRY_VERIFY(roku->commands().size() >= 3);
            QTest::mouseRelease(volumeUp, Qt::LeftButton, {}, volumeUp->rect().center());
            const QStringList held = commandsBefore(*roku, grid->chip("Home"), QStringLiteral("/keypress/Home"));
            QVERIFY2(held.size() >= 3, qPrintable(held.join(' ')));
            // How many repeats fit in depends on timing, so the list is compared with one of its
            // own length: with 5 requests, all 5 must be VolumeUp.
            QCOMPARE(held, QStringList(held.size(), QStringLiteral("/keypress/VolumeUp")));
            QCOMPARE(roku->maxInFlight(), 1);
            QVERIFY(!grid->chip("VolumeUp")->repeating());
            // OK does not repeat however long it is held.
            roku->clearLog();
            hold(grid->chip("Select"), 4);
            QCOMPARE(commandsBefore(*roku, grid->chip("Home"), QStringLiteral("/keypress/Home")),
                     QStringList{"/keypress/Select"});
            for (QSize size : {QSize(800, 600), QSize(1920, 1080)}) {
                host.resize(size);
                host.shot(nullptr, QStringLiteral("roku_grid_pad_%1x%2").arg(size.width()).arg(size.height()));
            }
        }
        // Starts the second run with a new context; the layout chosen above has to come from what
        // was stored.
        sandbox.fresh();
        {
            Host host(sandbox.context(), *roku);
            MainPage *page = host.open();
            // Nothing chooses a layout in this run, so finding the grid pad proves that the stored
            // one was applied.
            QVERIFY(padOf<RokuGridPad>(page));
        }
        sandbox.stop();
    }

    // Goes through the three ways to enter text: the dialog's own keys, the computer's keyboard,
    // and the text field with its send button. The first two send a request per key, the third a
    // request per character of the text.
    void keyboardDialogSendsLiteralsAndText()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        MainPage *page = host.open();
        auto *pad = padOf<RokuGraphicPad>(page);
        click(pad->key("Type"));
        RokuKeyboardDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<RokuKeyboardDialog *>()) && dialog->isVisible());
        RokuKeyboardPad *keys = dialog->pad();
        roku->clearLog();

        click(keys->key("q"));
        click(keys->key("shift"));
        // Shift changes the text on the key but not the name it is looked up by, so key("q") finds
        // the same key in both states.
        QCOMPARE(keys->key("q")->text(), QStringLiteral("Q"));
        QCOMPARE(keys->key("shift")->text(), QStringLiteral("\u21e7"));
        click(keys->key("q"));
        click(keys->key("1"));
        click(keys->key("shift"));
        for (const char *name : {"@", "space", "Backspace", "Enter", "Search"})
            click(keys->key(name));
        // Typed on the computer's keyboard while the field is not focused.
        dialog->setFocus();
        // The events are made by hand because the dialog has to go by the text of an event: the
        // key code is unknown here, as it can be for characters like é on many keyboards.
        for (const QString &typed : {QStringLiteral("/"), QStringLiteral("\u00e9")}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
            QCoreApplication::sendEvent(dialog, &press);
        }
        QTest::keyClick(dialog, Qt::Key_Backspace);
        // Literals are percent-encoded as UTF-8 where a URL path needs it: a space becomes %20, a
        // slash %2F so that it does not split the path, and é (U+00E9, bytes C3 A9) becomes
        // %C3%A9. The at sign stays as it is.
        QTRY_COMPARE(roku->commands(),
                     (QStringList{"/keypress/Lit_q", "/keypress/Lit_Q", "/keypress/Lit_1", "/keypress/Lit_@",
                                  "/keypress/Lit_%20", "/keypress/Backspace", "/keypress/Enter", "/keypress/Search",
                                  "/keypress/Lit_%2F", "/keypress/Lit_%C3%A9", "/keypress/Backspace"}));
        host.shot(dialog, QStringLiteral("roku_keyboard_dialog"));

        // Pasted text: trimmed, control characters dropped, at most 256 characters.
        struct Paste {
            QString text;
            // Only the start of what must arrive, so the long text needs one entry rather than
            // 256.
            QStringList firstSent;
            int sent;
            // Empty means that no message may be showing.
            QString message;
            bool cleared;
        };
        // Worked cases: "  ab\tcd  " loses its outer spaces and the tab and sends 4 characters;
        // 300 times x sends 256 and says so. The last two send nothing, but differ: blank text is
        // passed over silently, while a lone control character gets the message that there is
        // nothing to send. Neither empties the field.
        const QList<Paste> pastes{
            {QStringLiteral("  ab\tcd  "), {"/keypress/Lit_a", "/keypress/Lit_b", "/keypress/Lit_c", "/keypress/Lit_d"}, 4,
             QString(), true},
            {QString(300, QLatin1Char('x')), {"/keypress/Lit_x"}, 256, QStringLiteral("Sent first 256 of 300 characters."), true},
            {QStringLiteral(" \n "), {}, 0, QString(), false},
            {QStringLiteral("\u0001"), {}, 0, RokuKeyboardPad::nothingToSendText(), false},
        };
        for (const Paste &paste : pastes) {
            // Messages of the case before are removed first; a leftover one would satisfy or spoil
            // the comparison of this case.
            closeAllSnackbars();
            clearNSnackBar(keys);
            roku->clearLog();
            keys->field()->setText(paste.text);
            click(keys->sendButton());
            // The characters go out one request at a time, so 256 of them need far more than the
            // default timeout.
            QTRY_COMPARE_WITH_TIMEOUT(roku->commands().size(), paste.sent, 30000);
            // The field empties, or the message shows, once the last answer came: no more follow.
            QTRY_COMPARE(host.message(keys), paste.message);
            QTRY_COMPARE(keys->field()->text().isEmpty(), paste.cleared);
            // Counted again now that sending has finished, to catch requests that came after the
            // expected number was reached.
            QCOMPARE(roku->commands().size(), paste.sent);
            QCOMPARE(roku->commands().mid(0, paste.firstSent.size()), paste.firstSent);
        }
        // A failure in the middle leaves what went before sent, says so, and keeps the text.
        roku->clearLog();
        // Only the third character is refused. The expected log ends with Lit_c, so d must not be
        // tried after the failure.
        roku->statusFor.insert(QStringLiteral("/keypress/Lit_c"), 404);
        // The page may check the Roku again at once and clear the status, so the text is read as it is set.
        QSignalSpy statusTexts(page->controller(), &RemoteController::statusTextChanged);
        keys->field()->setText(QStringLiteral("abcd"));
        click(keys->sendButton());
        QTRY_COMPARE(roku->commands(), (QStringList{"/keypress/Lit_a", "/keypress/Lit_b", "/keypress/Lit_c"}));
        // Read from the top page and not from the keyboard pad, where the messages of the cases
        // above were looked for.
        QTRY_VERIFY(!host.message().isEmpty());
        QCOMPARE(keys->field()->text(), QStringLiteral("abcd"));
        QVERIFY(dialog->isVisible());
        const QString failed =
            QStringLiteral("Roku unreachable: Bad state: Roku ECP keypress failed (404) for /keypress/Lit_c");
        // Searches every status text recorded since the spy was made, as the current one may
        // already have been replaced.
        QTRY_VERIFY(std::any_of(statusTexts.cbegin(), statusTexts.cend(),
                                [&](const QList<QVariant> &args) { return args.at(0).toString() == failed; }));
        dialog->close();
    }

    // Starts with 13, 12 and 999 pinned, ticks YouTube and saves. The result is 13, 12, 837: the
    // pinned channels keep their order, 999 drops out, and the new one goes to the end. The second
    // block checks that this outlives a restart.
    void channelPickerKeepsPinOrderAndStripLaunches()
    {
        test::RestartableSandbox sandbox;
        sandbox.start();
        {
            Host host(sandbox.context(), *roku);
            waitTask(RokuPadSettings::of(sandbox.context())
                         .setFavoriteApps({channel("13", "Prime Video"), channel("12", "Netflix"), channel("999", "Gone")}));
            MainPage *page = host.open();
            auto *pad = padOf<RokuGraphicPad>(page);
            QCOMPARE(pad->strip()->tiles().size(), 3);
            // Slows the channel query so that the picker can be seen while it loads. It is set
            // only now, so opening the page is not slowed down.
            roku->queryDelay_ms = 150;
            click(pad->strip()->editButton());
            RokuChannelPicker *picker = nullptr;
            QTRY_VERIFY((picker = page->findChild<RokuChannelPicker *>()) && picker->isVisible());
            QVERIFY(picker->loading());
            // Saving has to wait for the list, since the choice is made from its rows.
            QVERIFY(!picker->saveButton()->isEnabled());
            QTRY_VERIFY(!picker->loading());
            QVERIFY(picker->saveButton()->isEnabled());
            QCOMPARE(picker->list()->count(), roku->channels.size());
            // Checking a row by a click adds it after the pinned ones, whatever the device's order.
            QListWidget *list = picker->list();
            // The position in the fake's list is taken as known; the text check guards it should
            // that list change.
            QListWidgetItem *youtube = list->item(1);
            QVERIFY(youtube->text().startsWith(QStringLiteral("YouTube")));
            // The item view handles mouse events on its viewport, and visualItemRect gives
            // viewport coordinates. The centre of the row lies away from the check box square,
            // which is tried separately below.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(youtube).center());
            QCOMPARE(youtube->checkState(), Qt::Checked);
            // Its check box square ticks a row as well, and a second click clears it.
            QListWidgetItem *other = nullptr;
            // Takes the first row still unticked. YouTube was ticked just before, so it cannot be
            // picked here.
            for (int row = 0; row < list->count() && !other; ++row)
                if (list->item(row)->checkState() == Qt::Unchecked)
                    other = list->item(row);
            QVERIFY(other);
            const QPoint box = checkBoxCentre(list, other);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
            QCOMPARE(other->checkState(), Qt::Checked);
            // Leaves the row unticked again, so that it does not turn up among the saved channels.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
            QCOMPARE(other->checkState(), Qt::Unchecked);
            host.shot(picker, QStringLiteral("roku_channel_picker"));
            click(picker->saveButton());
            // The lookup comes first on purpose: once the dialog is deleted, findChild gives null
            // and the old pointer is not touched.
            QTRY_VERIFY(!page->findChild<RokuChannelPicker *>() || !picker->isVisible());
            QCOMPARE(favoriteIds(sandbox.context()), (QStringList{"13", "12", "837"}));
            // The page redraws with the new strip; a tile launches its channel.
            pad = padOf<RokuGraphicPad>(page);
            QTRY_COMPARE(pad->strip()->tiles().size(), 3);
            roku->clearLog();
            // The first tile is the first pinned channel, 13, so the launch path also shows that
            // the strip follows the pin order.
            click(pad->strip()->tiles().first());
            QTRY_COMPARE(roku->commands(), QStringList{"/launch/13"});
            host.shot(nullptr, QStringLiteral("roku_graphic_pad_with_channels"));
        }
        sandbox.fresh();
        {
            Host host(sandbox.context(), *roku);
            QCOMPARE(favoriteIds(sandbox.context()), (QStringList{"13", "12", "837"}));
            MainPage *page = host.open();
            QStringList shown;
            for (RokuChannelTile *tile : padOf<RokuGraphicPad>(page)->strip()->tiles())
                shown << tile->channel().name;
            // Names have to survive along with the ids, since the tiles show them.
            QCOMPARE(shown, (QStringList{"Prime Video", "Netflix", "YouTube"}));
        }
        sandbox.stop();
    }

    // A picker whose query failed has no rows to choose from; saving it would replace the pinned
    // channels with nothing. Both the button and save() itself must prevent that.
    void pickerCannotSaveAFailedList()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        waitTask(RokuPadSettings::of(sandbox.context()).setFavoriteApps({channel("12", "Netflix")}));
        MainPage *page = host.open();
        // Set after the page is ready, so that only the picker's own query fails.
        roku->appsStatus = 503;
        RokuChannelPicker *picker = page->openChannelPicker();
        QTRY_VERIFY(!picker->loading());
        QVERIFY(picker->findChild<QLabel *>(QStringLiteral("rokuChannelsEmpty"))->isVisible());
        QVERIFY(!picker->saveButton()->isEnabled());
        // Called directly, past the disabled button, to check that save() refuses by itself.
        picker->save();
        QCOMPARE(favoriteIds(sandbox.context()), QStringList{"12"});
        picker->close();
    }

    void emptyStripOpensThePickerOnBothPads()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        MainPage *page = host.open();
        // The graphic pad comes first because it is the layout of a fresh sandbox; the second
        // round switches to the grid.
        for (bool grid : {false, true}) {
            if (grid)
                page->scaffold()->choose(QStringLiteral("layout-grid"));
            RokuServicesStrip *strip = grid ? padOf<RokuGridPad>(page)->strip() : padOf<RokuGraphicPad>(page)->strip();
            QVERIFY(strip->emptyHint());
            QCOMPARE(strip->emptyHint()->text(), RokuServicesStrip::emptyText());
            click(strip->emptyHint());
            RokuChannelPicker *picker = nullptr;
            QTRY_VERIFY((picker = page->findChild<RokuChannelPicker *>()) && picker->isVisible());
            picker->close();
            // Waits until the dialog is deleted and not just hidden, or the next round would find
            // the old picker.
            QTRY_VERIFY(!page->findChild<RokuChannelPicker *>());
        }
    }

    void channelRowScrollsSidewaysWithTheWheel()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        QList<RokuApp> many;
        // Twelve channels, ids 100 to 111, are more than the row can show in an 800 pixel wide
        // window.
        for (int i = 0; i < 12; ++i)
            many << channel(QString::number(100 + i), QStringLiteral("Channel %1").arg(i));
        waitTask(RokuPadSettings::of(sandbox.context()).setFavoriteApps(many));
        MainPage *page = host.open();
        QScrollArea *row = padOf<RokuGraphicPad>(page)->strip()->row();
        // The range is known only after the row has been laid out, hence the polling.
        QTRY_VERIFY(row->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(row->horizontalScrollBar()->value(), 0);
        // One notch of an ordinary wheel turned down: -120 vertically, nothing horizontally. The
        // row has to turn this into a move to the right.
        QWheelEvent wheel(QPointF(20, 20), row->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the scroll bar can be read straight after it.
        QCoreApplication::sendEvent(row->viewport(), &wheel);
        QVERIFY(row->horizontalScrollBar()->value() > 0);
    }

    // The two failures need different texts: with 503 the Roku counts as unreachable, while with
    // 403 it answers but refuses control, which the user has to change on the Roku.
    void failingDeviceShowsTheBannerWithRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("banner");
        QTest::newRow("unreachable") << 503 << RokuRemoteController::unreachableText();
        QTest::newRow("control by mobile apps limited") << 403 << RokuRemoteController::controlRefusedText();
    }
    void failingDeviceShowsTheBannerWithRetry()
    {
        QFETCH(int, status);
        QFETCH(QString, banner);
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        // Set before the page opens, so that its very first check fails; for the same reason
        // open() must not wait for the ready state.
        roku->deviceInfoStatus = status;
        MainPage *page = host.open({}, false);
        RemoteStatusBanner *statusBanner = page->scaffold()->banner();
        QTRY_COMPARE(statusBanner->text(), banner);
        QVERIFY(statusBanner->retryButton()->isVisible());
        host.shot(nullptr, QStringLiteral("roku_banner_%1").arg(status));
        // A key press of the page's own that the Roku refuses says the same in the page's message.
        roku->keypressStatus = status;
        click(padOf<RokuGraphicPad>(page)->key("Search"));
        QTRY_VERIFY(!host.message().isEmpty());
        // The exact text is compared for the refusal only; for 503 it is enough that a message
        // shows.
        if (status == 403)
            QCOMPARE(host.message(), RokuRemoteController::controlRefusedText());
        // The fake recovers before the retry is clicked, so the retry alone has to bring the page
        // back to ready and hide the banner.
        roku->deviceInfoStatus = 200;
        roku->keypressStatus = 200;
        click(statusBanner->retryButton());
        QTRY_COMPARE(page->controller()->connectionState(), State::ready);
        QTRY_VERIFY(!statusBanner->isVisible());
    }

    // While the page is connecting, both pads must be disabled, and clicks on their tiles and keys
    // must not reach the Roku, neither then nor queued for later.
    void nothingIsSentWhileKeysAreNotAccepted()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        waitTask(RokuPadSettings::of(sandbox.context()).setFavoriteApps({channel("12", "Netflix")}));
        // Keeps the first query unanswered for 800 ms, which holds the page in the connecting
        // state while the pads are tried.
        roku->queryDelay_ms = 800;
        MainPage *page = host.open({}, false);
        QTRY_COMPARE(page->controller()->connectionState(), State::connecting);
        for (bool grid : {false, true}) {
            if (grid)
                page->scaffold()->choose(QStringLiteral("layout-grid"));
            // inherits() compares class names from the meta-object, and these include the
            // namespaces.
            const char *kind = grid ? "kelzo::roku::RokuGridPad" : "kelzo::roku::RokuGraphicPad";
            QTRY_VERIFY(page->scaffold()->padWidget()->inherits(kind));
            QWidget *pad = page->scaffold()->padWidget();
            QVERIFY(!pad->isEnabled());
            for (auto *tile : pad->findChildren<RokuChannelTile *>())
                click(tile);
            // Picks a few keys by object name from whichever pad is shown: rokuKey_Home and
            // rokuKey_OK on the graphic one, rokuChip_Home on the grid.
            for (auto *key : pad->findChildren<QAbstractButton *>(QRegularExpression("^rokuKey_(Home|OK)$|^rokuChip_Home$")))
                click(key);
        }
        QCOMPARE(roku->commands(), QStringList());
    }

    void pageFindsItsClient()
    {
        test::Sandbox sandbox;
        Host host(sandbox.context(), *roku);
        // From the device list: the device object's client.
        auto device = std::make_shared<roku::Device>(sandbox.context());
        waitTask(device->login(rokuRecord(roku->address())));
        // The device object is passed while "none" holds back the default record, so the page can
        // get its client and title only from the device.
        MainPage *page = host.open({{QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))},
                                    {QStringLiteral("none"), true}});
        // Compares the client itself and not just its address: the page has to share the device's
        // client instead of making a second one.
        QCOMPARE(page->client(), device->client());
        QCOMPARE(page->scaffold()->title(), QStringLiteral("Den Roku"));
        host.window()->navigator()->maybePop();
        // The first page must be gone before the next is opened, or open() could find the old one.
        QTRY_VERIFY(!host.window()->findChild<MainPage *>());
        // Without any record: the placeholder's address.
        page = host.open({{QStringLiteral("none"), true}}, false);
        // Nothing here waits for a connection; the address and the title are known without one.
        QCOMPARE(page->client()->address(), QStringLiteral("127.0.0.1"));
        QCOMPARE(page->scaffold()->title(), QStringLiteral("Roku Remote"));
    }
};

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestRokuRemotePage)
#include "tst_roku_remote_page_peer.moc"
