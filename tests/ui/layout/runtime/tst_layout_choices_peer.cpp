// Dropdowns, sliders and popup menus of a layout page driven with the mouse
// and the keyboard against a loopback UDP receiver: the picked option or
// value reaches the variable and the peer, a live drag sends what its
// debounce lets through (timers fired by the test, not waited for), an
// action item runs its parts in order and says which failed, and a second
// tap while one runs is ignored. Pictures of each control and of open menus.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "peers/udp_receiver_peer.h"
#include "support/log_capture.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/layout_page_host.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/control_menu.h"
#include "ui/layout/runtime/layout_action_menu.h"
#include "ui/layout/runtime/layout_dropdown.h"
#include "ui/layout/runtime/layout_slider.h"
#include "ui/widgets/message_bars.h"

#include "support/loopback.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

using namespace kelzo;
using kelzo::test::kLoopbackIp;
using namespace kelzo::layout;

namespace {


// Timers the test fires itself.
struct CountingTimers
{
    // Records start and stop but never fires by itself; time passes when fireAll() says so. It
    // enters itself in the owner's list and leaves it on destruction, so the list holds live
    // timers and the owner has to outlive them.
    struct Timer : ControlTimer
    {
        explicit Timer(CountingTimers *owner) : owner(owner) { owner->all << this; }
        ~Timer() override { owner->all.removeAll(this); }
        // Starting a running timer leaves it a single running timer, which is how a debounce that
        // is restarted on every move ends in one callback.
        void start(int ms) override
        {
            active = true;
            lastMs = ms;
            ++starts;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        CountingTimers *owner;
        bool active = false;
        int lastMs = 0;
        int starts = 0;
    };

    // Fires every running timer once; how many fired.
    int fireAll()
    {
        int fired = 0;
        // Walks a copy, because a callback may create or destroy timers and so change the list.
        for (Timer *timer : QList<Timer *>(all)) {
            // The membership test comes first: a timer destroyed by an earlier callback is still
            // in the copy and must not be dereferenced.
            if (all.contains(timer) && timer->active) {
                // Cleared before the callback, so a timer that starts itself again there stays
                // running for the next call and is counted once in this one.
                timer->active = false;
                ++fired;
                timer->onTimeout();
            }
        }
        return fired;
    }
    // The QObject argument is ignored: the control owns its timer through the unique_ptr. The
    // factory captures this, so the CountingTimers object must not move or go away while a control
    // may still ask for a timer.
    ControlTimerFactory factory()
    {
        return [this](QObject *) { return std::make_unique<Timer>(this); };
    }
    // Does not own the timers.
    QList<Timer *> all;
};

// Builds any component type through the JSON factory. The extra fields go on last, so they win
// over the position and size given as arguments.
ComponentPtr component(const char *type, const char *id, int x, int y, int width, int height, Json fields = Json::object())
{
    Json object = {{"type", type}, {"id", id}, {"x", x}, {"y", y}, {"width", width}, {"height", height}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object[it.key()] = it.value();
    return createComponentFromJson(object);
}

LayoutCommand udpCommand(const char *id, const QString &payload, quint16 port)
{
    return LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(id), Protocol::udp, payload,
                                 PayloadFormat::string, kLoopbackIp, port);
}

// Makes a fresh model on each call; editModeIsInert() and pictures() build their own hosts from it
// and so start from the values below, whatever the shared host has been through.
std::shared_ptr<LayoutModel> choicesLayout(quint16 udpPort)
{
    auto layout = std::make_shared<LayoutModel>();
    layout->metadata = Json{{"showFeedbackBubbles", true}};
    // The start values matter. "7" is no option of "source", so that dropdown begins on the
    // placeholder. "level" is a number and "gain" a string, so the sliders are seen to write 40.0
    // into one and "30" into the other. "A" makes z0 show a group label.
    for (const auto &[id, type, value] :
         {std::tuple{"input", VariableType::string, Json("7")}, std::tuple{"mode", VariableType::string, Json()},
          std::tuple{"level", VariableType::number, Json(20)}, std::tuple{"gain", VariableType::string, Json("0")},
          std::tuple{"zone", VariableType::string, Json("A")}}) {
        layout->variables << std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id), type,
                                                              value);
    }
    // {{selectedValue}} takes the option's value, not its label: picking HDMI 3 sends SRC 3.
    layout->commands << udpCommand("pick", QStringLiteral("SRC {{selectedValue}}"), udpPort);
    layout->commands << udpCommand("vol", QStringLiteral("VOL {{selectedValue}}"), udpPort);
    layout->commands << udpCommand("plain", QStringLiteral("MACRO RAN"), udpPort);
    // {{who}} is filled from the item's parameterOverrides; without one the text goes out as it
    // stands, as SEND {{who}}.
    layout->commands << udpCommand("send", QStringLiteral("SEND {{who}}"), udpPort);
    // An empty target, which is refused, although the port is a valid one.
    layout->commands << LayoutCommand::custom(QStringLiteral("nowhere"), QStringLiteral("Nowhere"), Protocol::udp,
                                              QStringLiteral("x"), PayloadFormat::string, QString(), udpPort);
    layout->macros << LayoutMacro::fromJson({{"id", "ok"}, {"name", "Ok"}, {"steps", {{{"commandId", "plain"}}}}});
    // No command in this layout has the id "gone", so running this macro reports failure.
    layout->macros << LayoutMacro::fromJson({{"id", "broken"}, {"name", "Broken"}, {"steps", {{{"commandId", "gone"}}}}});

    ButtonGroup zones;
    zones.id = QStringLiteral("zones");
    zones.name = QStringLiteral("Zones");
    zones.childType = GroupChildType::dropdown;
    zones.componentIds = {QStringLiteral("z0"), QStringLiteral("z1")};
    // {{zone}} comes from the index mapping and not from the variable of the same name: a pick of
    // B in z1, at index 1, sends ZONE 2 B.
    zones.commandTemplate = QStringLiteral("ZONE {{zone}} {{selectedValue}}");
    // These replace the members' own option "x". z0 also takes the labels below; z1 has a label of
    // its own for the first entry and shows the bare value B for the second.
    zones.optionsList = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    zones.optionsDisplayLabels = QStringList{QStringLiteral("Zone A"), QStringLiteral("Zone B")};
    IndexMapping zone;
    zone.placeholderName = QStringLiteral("zone");
    zone.indexName = QStringLiteral("index");
    zone.operationType = IndexOperationType::offset;
    zone.offset = 1;
    zones.indexMappings = {zone};
    zones.protocol = Protocol::udp;
    zones.target = kLoopbackIp;
    zones.port = udpPort;
    layout->buttonGroups << zones;

    // The page id has blanks around it on purpose: the jump still has to reach p2. The second item
    // names a variable that does not exist, so it fails while its command is sent.
    const Json twoItems = {{{"label", "Page 2, then send"}, {"targetPageId", " p2 "}, {"commandId", "send"},
                            {"parameterOverrides", {{"who", "menu"}}}},
                           {{"label", "Set a missing variable"}, {"setVariableId", "missing"}, {"commandId", "send"},
                            {"parameterOverrides", {{"who", "anyway"}}}}};
    auto page = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Main"));
    page->canvasWidth = 900;
    page->canvasHeight = 520;
    // Each control covers one case: an empty label ("source"), options from a group (z0, z1),
    // nothing bound ("bare"), a macro beside a command ("tileMacro"), sending on release
    // ("volume") against sending while dragging ("live"), and menus with two items, one item and
    // none.
    page->components = {
        component("dropdown", "source", 20, 20, 180, 40,
                  {{"options", {"1", "2", "3"}}, {"displayLabels", {"HDMI 1", "", "HDMI 3"}}, {"variableId", "input"},
                   {"commandId", "pick"}}),
        component("dropdown", "z0", 220, 20, 150, 40, {{"options", {"x"}}, {"variableId", "zone"}}),
        component("dropdown", "z1", 390, 20, 150, 40, {{"options", {"x"}}, {"displayLabels", {"Own"}}}),
        component("dropdown", "bare", 560, 20, 150, 40, {{"options", {"a", "b"}}}),
        component("dropdownWithLabel", "tile", 20, 80, 180, 56,
                  {{"label", "Mode"}, {"options", {"low", "medium", "high"}}, {"variableId", "mode"},
                   {"commandId", "pick"}}),
        component("dropdownWithLabel", "tileMacro", 220, 80, 150, 56,
                  {{"label", "Scene"}, {"options", {"day", "night"}}, {"macroId", "broken"}, {"commandId", "pick"}}),
        component("dropdownWithLabel", "tileNoTarget", 390, 80, 150, 56,
                  {{"label", "Nowhere"}, {"options", {"a", "b"}}, {"commandId", "nowhere"}}),
        component("slider", "volume", 20, 160, 300, 64,
                  {{"label", "Volume"}, {"min", 0}, {"max", 100}, {"step", 5}, {"variableId", "level"},
                   {"commandId", "vol"}, {"valueSuffix", "%"}}),
        component("slider", "live", 340, 160, 300, 64,
                  {{"label", "Gain"}, {"min", 0}, {"max", 100}, {"step", 10}, {"variableId", "gain"},
                   {"commandId", "vol"}, {"commandOnDragEnd", false}, {"liveCommandDebounceMs", 50}}),
        component("slider", "sliderMacro", 660, 160, 220, 64, {{"label", "Macro"}, {"macroId", "broken"}}),
        component("popupMenu", "menu", 20, 250, 180, 48, {{"label", "Actions"}, {"items", twoItems}}),
        component("popupMenu", "single", 220, 250, 150, 48,
                  {{"items", {{{"label", "Solo"}, {"setVariableId", "mode"}, {"setVariableValue", "solo"},
                               {"macroId", "ok"}}}}}),
        component("popupMenu", "empty", 390, 250, 150, 48, {{"label", "Nothing"}}),
    };
    layout->pages << page;
    // An empty page, there as the goal of page jumps.
    auto second = std::make_shared<OperationPage>(QStringLiteral("p2"), QStringLiteral("Second"));
    second->canvasWidth = 900;
    second->canvasHeight = 520;
    layout->pages << second;
    return layout;
}

// The host with the open menus drawn where they are on the screen.
QString saveWithMenus(QWidget *host, const QString &name)
{
    // grab() draws the host and its children, but open menus and combo box lists are windows of
    // their own, so they are painted on top afterwards at their offset from the host.
    QPixmap picture = host->grab();
    QPainter painter(&picture);
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<ControlMenu *>(widget); menu && menu->isVisible())
            painter.drawPixmap(menu->geometry().topLeft() - host->mapToGlobal(QPoint(0, 0)), menu->grab());
    // The list of a combo box sits in a private Qt class without a public header, so it is found
    // by its class name.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QComboBoxPrivateContainer") && widget->isVisible())
            painter.drawPixmap(widget->geometry().topLeft() - host->mapToGlobal(QPoint(0, 0)), widget->grab());
    // Painting has to end before the pixmap is saved.
    painter.end();
    const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
    // Saving does not create directories. The path is returned whether or not the file was
    // written; pictures() checks that it exists.
    QDir().mkpath(dir);
    const QString path = dir + u'/' + name + QStringLiteral(".png");
    picture.save(path);
    return path;
}

} // namespace

// One host serves nearly all tests, and Qt Test runs them in the order of declaration. init()
// resets the frames, the datagrams and the page but not the variables, so values carry over:
// dropdownEntries() needs "input" still at "7", and labelledDropdownMenu() needs "mode" still
// null. Put a test that changes variables after those or restore them.
class TestLayoutChoicesPeer : public QObject
{
    Q_OBJECT

    test::Sandbox m_sandbox;
    test::UdpReceiverPeer m_udp;
    // Declared before the host, so it outlives the controls, whose timers take themselves off its
    // list when destroyed.
    CountingTimers m_timers;
    std::unique_ptr<test::LayoutPageHost> m_host;

    // What arrived since received was last cleared, in the order it came; init() clears it before
    // each test and each data row.
    QStringList datagrams() const
    {
        QStringList texts;
        for (const QByteArray &bytes : m_udp.received)
            texts << QString::fromUtf8(bytes);
        return texts;
    }
    Json value(const char *id) const { return m_host->variables().getVariableValue(QString::fromLatin1(id)); }
    // Null for no frame and also for several, so waiting on it fails too when a single action
    // reports twice.
    FeedbackFrame *onlyFrame()
    {
        const auto frames = ButtonFeedback::frames(m_host.get());
        return frames.size() == 1 ? frames.first() : nullptr;
    }
    // The default point means the centre; a negative x alone decides that.
    void click(QWidget *widget, QPoint at = QPoint(-1, -1))
    {
        QTest::mouseClick(widget, Qt::LeftButton, {}, at.x() < 0 ? widget->rect().center() : at);
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        QVERIFY(m_udp.isBound());
        test::LayoutPageHost::Options options;
        // Has to be set before the host is built, since the controls are made with this factory.
        options.makeTimer = m_timers.factory();
        m_host = std::make_unique<test::LayoutPageHost>(m_sandbox.context(), choicesLayout(m_udp.port()), options);
        m_host->show();
        // Waits for an active window and not just an exposed one, because the tests move the
        // keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    }
    void cleanupTestCase() { m_host.reset(); }
    void init()
    {
        ButtonFeedback::dismissAll();
        m_udp.received.clear();
        // A page jump in one test would otherwise leave the next one looking for controls on p2.
        m_host->showPage(QStringLiteral("p1"));
    }

    void dropdownEntries()
    {
        auto *source = m_host->control<LayoutDropdown>(QStringLiteral("source"));
        // Three options plus the placeholder make four entries, so entry 2 is the second option;
        // its label is empty and the value "2" shows instead.
        QComboBox *selector = source->selector();
        // "7" is none of the options: "—" first and shown.
        QCOMPARE(selector->count(), 4);
        QCOMPARE(selector->itemText(0), kDropdownPlaceholder);
        QCOMPARE(selector->currentText(), kDropdownPlaceholder);
        QCOMPARE(selector->itemText(2), QStringLiteral("2"));
        // Group options and labels replace the member's; its own labels win.
        auto *z0 = m_host->control<LayoutDropdown>(QStringLiteral("z0"));
        // The variable "zone" holds "A", which is an option of the group but not of the member
        // itself.
        QCOMPARE(z0->selector()->currentText(), QStringLiteral("Zone A"));
        auto *z1 = m_host->control<LayoutDropdown>(QStringLiteral("z1"));
        QCOMPARE(z1->selector()->itemText(0), QStringLiteral("Own"));
        QCOMPARE(z1->selector()->itemText(1), QStringLiteral("B"));
    }

    // Picks made with the keyboard in the open list (arrows, typing, Enter).
    void dropdownPicks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("start"); // JSON text of the bound variable's value first
        QTest::addColumn<QString>("keys");  // typed into the open list
        QTest::addColumn<QString>("value"); // JSON text of the variable after; empty: unbound
        QTest::addColumn<QString>("datagram");
        QTest::addColumn<bool>("success");
        // Typing searches the labels, while the variable and the datagram get the value: HDMI 3
        // gives "3".
        QTest::newRow("typed: HDMI 3") << "source" << "\"7\"" << "HDMI 3" << "\"3\"" << "SRC 3" << true;
        QTest::newRow("arrow from the dash to 1") << "source" << "\"7\"" << "down" << "\"1\"" << "SRC 1" << true;
        // "9" is no option either, so the list opens on the placeholder. Picking it sets the
        // variable to null and counts as neither a success nor a failure, so no frame appears.
        QTest::newRow("the dash clears, sends nothing") << "source" << "\"9\"" << "home" << "null" << "" << true;
        // z1 is bound to no variable and has no placeholder, so one step down goes from A to B.
        QTest::newRow("group member: its template") << "z1" << "" << "down" << "" << "ZONE 2 B" << true;
        // The pick has nowhere to go, with neither a command nor a macro, and that is shown as a
        // failure.
        QTest::newRow("no command: failure") << "bare" << "" << "down" << "" << "" << false;
    }
    // A short list opens whole: every entry in view, nothing to scroll.
    void dropdownListShowsEveryEntry()
    {
        int checked = 0;
        for (LayoutDropdown *dropdown : m_host->findChildren<LayoutDropdown *>()) {
            QComboBox *selector = dropdown->selector();
            // Skips lists that cannot open, that have a single entry, or that are longer than the
            // box shows at once and so have to scroll.
            if (!selector->isEnabled() || selector->count() < 2 || selector->count() > selector->maxVisibleItems())
                continue;
            selector->showPopup();
            QAbstractItemView *list = selector->view();
            QTRY_VERIFY(list->isVisible());
            test::settle(list);
            // Each row lies within the list's height (a row may reach past its
            // right edge: the text starts at the left and the list never scrolls sideways).
            for (int row = 0; row < selector->count(); ++row) {
                // visualRect() is in the viewport's coordinates, so a row scrolled out at the top
                // would have a negative top.
                const QRect entry = list->visualRect(list->model()->index(row, 0));
                QVERIFY2(entry.top() >= 0 && entry.bottom() < list->viewport()->height(),
                         qPrintable(dropdown->objectName() + QStringLiteral(" row %1").arg(row)));
            }
            // The rows may fit and the list still be scrollable by a few pixels; this rules that
            // out.
            QCOMPARE(list->verticalScrollBar()->maximum(), 0);
            if (checked == 0)
                test::saveScreenshot(list->window(), QStringLiteral("layout_dropdown_list"));
            // Closed before the next one opens, so two lists are never up at the same time.
            selector->hidePopup();
            QTRY_VERIFY(!list->isVisible());
            ++checked;
        }
        // Without this the test would pass when every dropdown had been skipped.
        QVERIFY(checked > 0);
    }

    void dropdownPicks()
    {
        QFETCH(QString, id);
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, value);
        QFETCH(QString, datagram);
        QFETCH(bool, success);
        // Set before the list opens, since the entry shown then is where the arrow keys start
        // from. The rows of unbound dropdowns leave it empty.
        if (!start.isEmpty())
            m_host->variables().getVariable(QStringLiteral("input"))->setValue(parseJson(start.toUtf8()));
        auto *dropdown = m_host->control<LayoutDropdown>(id);
        QComboBox *selector = dropdown->selector();
        selector->setFocus(Qt::TabFocusReason);
        selector->showPopup();
        // The keys go to the open list and not to the selector.
        QAbstractItemView *list = selector->view();
        QTRY_VERIFY(list->isVisible());
        // "down" and "home" stand for single keys; any other text is typed letter by letter.
        if (keys == QLatin1String("down"))
            QTest::keyClick(list, Qt::Key_Down);
        else if (keys == QLatin1String("home"))
            QTest::keyClick(list, Qt::Key_Home);
        else
            QTest::keyClicks(list, keys);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        // The column named value hides the member function, hence this->.
        if (!value.isEmpty())
            QCOMPARE(this->value("input"), parseJson(value.toUtf8()));
        // Three outcomes: something is sent and a frame tells how it went; nothing is sent and a
        // failure frame is there at once; or, for the placeholder, neither a datagram nor a frame.
        if (!datagram.isEmpty()) {
            QTRY_COMPARE(datagrams(), QStringList{datagram});
            QTRY_VERIFY(onlyFrame());
            QCOMPARE(onlyFrame()->success(), success);
        } else if (!success) {
            QVERIFY(onlyFrame() && !onlyFrame()->success());
        } else {
            // Gives a datagram or frame that should not come the chance to arrive before its
            // absence is checked.
            QCoreApplication::processEvents();
            QVERIFY(datagrams().isEmpty());
            QVERIFY(ButtonFeedback::frames(m_host.get()).isEmpty());
        }
    }

    void labelledDropdownMenu()
    {
        auto *tile = m_host->control<LayoutDropdownWithLabel>(QStringLiteral("tile"));
        QCOMPARE(tile->valueText(), kDropdownPlaceholder);
        // Escape closes without a pick.
        click(tile);
        ControlMenu *menu = ControlMenu::openFor(tile);
        QVERIFY(menu);
        // The menu hangs from the tile's lower edge, is as wide as the tile and gives each of the
        // three options 36 pixels, 108 in all.
        QCOMPARE(menu->geometry(), QRect(tile->mapToGlobal(QPoint(0, tile->height())), QSize(tile->width(), 3 * 36)));
        QTest::keyClick(menu->list(), Qt::Key_Escape);
        QTRY_VERIFY(!ControlMenu::openFor(tile));
        // Still null: closing with Escape must not write the variable.
        QCOMPARE(value("mode"), Json());

        // Opened from the keyboard; typing finds "high"; Enter picks it.
        tile->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tile, Qt::Key_Space);
        // Looked up again, because the menu from the first opening is gone.
        menu = ControlMenu::openFor(tile);
        QVERIFY(menu);
        QTest::keyClicks(menu->list(), QStringLiteral("hi"));
        // The rows are low, medium, high, with no placeholder entry, so "hi" lands on row 2.
        QCOMPARE(menu->list()->currentRow(), 2);
        saveWithMenus(m_host.get(), QStringLiteral("layout_labelled_dropdown_menu"));
        QTest::keyClick(menu->list(), Qt::Key_Return);
        // Comparing the whole list also shows that the Escape before this sent nothing.
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("SRC high")});
        QCOMPARE(value("mode"), Json("high"));
        QCOMPARE(tile->valueText(), QStringLiteral("high"));
        QTRY_VERIFY(onlyFrame() && onlyFrame()->success());
    }

    // A macro that reports failure and a command without a target both show
    // the failure frame; neither sends anything.
    void labelledDropdownFailures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("logged");
        // tileMacro has a working command as well; a datagram would mean that it ran after the
        // macro had failed or in its place.
        QTest::newRow("macro fails") << "tileMacro" << "";
        QTest::newRow("no target")
            << "tileNoTarget" << "LayoutDropdownWithLabel: Cannot execute command \"Nowhere\" - no target";
    }
    void labelledDropdownFailures()
    {
        QFETCH(QString, id);
        QFETCH(QString, logged);
        test::LogCapture log;
        auto *tile = m_host->control<LayoutDropdownWithLabel>(id);
        // Makes the pick directly, without a menu; the last option is "night" for one tile and "b"
        // for the other.
        tile->choose(tile->options().last());
        QTRY_VERIFY(onlyFrame());
        QVERIFY(!onlyFrame()->success());
        // Checked after the frame has appeared, when the outcome is settled.
        QVERIFY(datagrams().isEmpty());
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
    }

    // Send on release: a drag moves the variable and sends once, at the end.
    void sliderDragSendsOnRelease()
    {
        // The slider runs from 0 to 100 in steps of 5 and has no commandOnDragEnd entry, so it
        // sends on release.
        auto *slider = m_host->control<LayoutSlider>(QStringLiteral("volume"));
        SliderTrack *track = slider->track();
        QCOMPARE(slider->valueText(), QStringLiteral("20%"));
        // Turns a share of the range into a point on the track, leaving 9 pixels free at both
        // ends: share 0 is x = 9 and share 1 is 9 pixels before the right edge.
        const auto at = [track](double share) {
            return QPoint(9 + int(share * (track->width() - 18)), track->height() / 2);
        };
        QTest::mousePress(track, Qt::LeftButton, {}, at(0.1));
        QTest::mouseMove(track, at(0.42));
        // 0.42 of the range is 42, which snaps to the step at 40. The variable follows during the
        // drag, before anything is sent.
        QCOMPARE(value("level"), Json(40.0));
        QTest::mouseMove(track, at(0.61));
        // The thumb has moved twice by now, to 40 and to 60, without a command.
        QVERIFY(datagrams().isEmpty());
        QTest::mouseRelease(track, Qt::LeftButton, {}, at(0.61));
        // The variable holds 60.0, but the command text carries no decimals.
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("VOL 60")});
        QCOMPARE(value("level"), Json(60.0));
        QCOMPARE(slider->valueText(), QStringLiteral("60%"));
        QTRY_VERIFY(onlyFrame() && onlyFrame()->success());

        // A tap on the track: one command at its end.
        QTest::mouseClick(track, Qt::LeftButton, {}, at(0.2));
        QTRY_COMPARE(datagrams().size(), 2);
        QCOMPARE(datagrams().last(), QStringLiteral("VOL 20"));
        // The variable moves the thumb.
        m_host->variables().getVariable(QStringLiteral("level"))->setValue(Json(85));
        // The track counts steps and not values: 85 / 5 = 17.
        QCOMPARE(track->value(), 17);
    }

    // Live commands: the debounce (fired by the test) lets through the
    // value the thumb rests at; letting go elsewhere sends at once; letting
    // go where the last one left it sends nothing more.
    void sliderLiveDebounce()
    {
        // Steps of 10, and commandOnDragEnd is false, so commands go out while the thumb moves,
        // held back by the debounce.
        auto *slider = m_host->control<LayoutSlider>(QStringLiteral("live"));
        SliderTrack *track = slider->track();
        const auto at = [track](double share) {
            return QPoint(9 + int(share * (track->width() - 18)), track->height() / 2);
        };
        // Uses up timers still running from earlier tests, so that the counts below are those of
        // this drag.
        m_timers.fireAll();
        QTest::mousePress(track, Qt::LeftButton, {}, at(0.0));
        for (double share : {0.1, 0.2, 0.3})
            QTest::mouseMove(track, at(share));
        // A string variable gets the value as text, so this is "30" and not 30.
        QCOMPARE(value("gain"), Json("30"));
        // Three moves restarted one timer, so a single callback is due and it sends the last
        // value; 10 and 20 are never sent.
        QCOMPARE(m_timers.fireAll(), 1);
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("VOL 30")});
        for (double share : {0.4, 0.5})
            QTest::mouseMove(track, at(share));
        // The release comes before the timer fires: it sends 70 itself, and 40 and 50 are dropped.
        QTest::mouseRelease(track, Qt::LeftButton, {}, at(0.7));
        QTRY_COMPARE(datagrams(), (QStringList{QStringLiteral("VOL 30"), QStringLiteral("VOL 70")}));
        // The release has to stop the waiting timer too, or 70 would go out a second time.
        QCOMPARE(m_timers.fireAll(), 0);

        // Rest, then let go at the same place: the timer's send is the last.
        QTest::mousePress(track, Qt::LeftButton, {}, at(0.7));
        QTest::mouseMove(track, at(0.9));
        // Sends 90 while the button is still down, so the release at the same place has nothing
        // new to send.
        QCOMPARE(m_timers.fireAll(), 1);
        QTest::mouseRelease(track, Qt::LeftButton, {}, at(0.9));
        QTRY_COMPARE(datagrams().size(), 3);
        QCOMPARE(datagrams().last(), QStringLiteral("VOL 90"));
        // A second send would arrive after the first, so the count is checked again once pending
        // events are through.
        QCoreApplication::processEvents();
        QCOMPARE(datagrams().size(), 3);
    }

    // Keys and the wheel move the thumb like a drag; their change ends when
    // they rest, and sends once.
    void sliderKeysAndWheel_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("datagram");
        // Three steps of 5 from 20 give 35, and the three keys count as one change with one
        // command.
        QTest::newRow("arrows, on release") << "volume" << "right right right" << "VOL 35";
        // One page is one step of 10 here, from 0 to 10.
        QTest::newRow("page up, live") << "live" << "pageup" << "VOL 10";
        // The thumb is already at 0, so the value does not change and no command is due.
        QTest::newRow("page down at the bottom: nothing") << "live" << "pagedown" << "";
        // One notch moves two steps of 5, from 20 to 30.
        QTest::newRow("wheel, on release") << "volume" << "wheel" << "VOL 30";
        QTest::newRow("end, on release") << "volume" << "end" << "VOL 100";
    }
    void sliderKeysAndWheel()
    {
        QFETCH(QString, id);
        QFETCH(QString, input);
        QFETCH(QString, datagram);
        // Both variables are put back for every row, so the expected values do not depend on the
        // row before.
        m_host->variables().getVariable(QStringLiteral("level"))->setValue(Json(20));
        m_host->variables().getVariable(QStringLiteral("gain"))->setValue(Json("0"));
        auto *slider = m_host->control<LayoutSlider>(id);
        // Nothing sent yet for this value.
        m_timers.fireAll();
        // Lets what the timers have just sent arrive, so that it is cleared below and not taken
        // for this row's datagram.
        QCoreApplication::processEvents();
        m_udp.received.clear();
        SliderTrack *track = slider->track();
        track->setFocus(Qt::TabFocusReason);
        for (const QString &word : input.split(u' ')) {
            if (word == QLatin1String("right"))
                QTest::keyClick(track, Qt::Key_Right);
            else if (word == QLatin1String("pageup"))
                QTest::keyClick(track, Qt::Key_PageUp);
            else if (word == QLatin1String("pagedown"))
                QTest::keyClick(track, Qt::Key_PageDown);
            else if (word == QLatin1String("end"))
                QTest::keyClick(track, Qt::Key_End);
            else if (word == QLatin1String("wheel")) {
                // An angle delta of 120 is one notch of an ordinary wheel; the pixel delta stays
                // empty, as with a mouse.
                QWheelEvent wheel(QPointF(track->rect().center()), QPointF(track->mapToGlobal(track->rect().center())),
                                  QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(track, &wheel);
            }
        }
        QCoreApplication::processEvents();
        // Keys and the wheel have no release that ends the change, so nothing may go out until a
        // timer says they have come to rest.
        QVERIFY(datagrams().isEmpty());
        // Fired twice, because a callback may start a timer that the first pass no longer reaches.
        // The second pass must not send the value again, as the whole list is compared below.
        m_timers.fireAll();
        m_timers.fireAll();
        if (datagram.isEmpty()) {
            QCoreApplication::processEvents();
            QVERIFY(datagrams().isEmpty());
        } else {
            QTRY_COMPARE(datagrams(), QStringList{datagram});
        }
    }

    void sliderMacroFailureShows()
    {
        auto *slider = m_host->control<LayoutSlider>(QStringLiteral("sliderMacro"));
        // Ends a change directly, without the mouse. 55 goes to a track position and back to a
        // value first, so it is one the track can really stand on.
        slider->onChangeEnd(slider->trackValueAt(slider->positionFor(55)));
        QTRY_VERIFY(onlyFrame());
        QVERIFY(!onlyFrame()->success());
    }

    // An item's parts in order: variable, page, device panel, macro,
    // command; a failed part fails the item but the later parts still run.
    void actionItemParts_data()
    {
        QTest::addColumn<QString>("item"); // JSON
        QTest::addColumn<bool>("panel");   // the page has a device panel
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("sent");
        // The events record the first three parts in order, and the datagrams show the macro's
        // command ahead of the item's own.
        QTest::newRow("all five, in order")
            << R"({"setVariableId":"mode","setVariableValue":"all","targetPageId":"p2","openDeviceId":7,
                  "macroId":"ok","commandId":"send","parameterOverrides":{"who":"all"}})"
            << true << true << QStringList{"var mode=all", "page p2", "panel 7"}
            << QStringList{"MACRO RAN", "SEND all"};
        // The variable does not exist, so no event is recorded and the result is false, yet the
        // later part still runs.
        QTest::newRow("missing variable, the command still goes")
            << R"({"setVariableId":"missing","commandId":"send","parameterOverrides":{"who":"x"}})" << true << false
            << QStringList{} << QStringList{"SEND x"};
        // The jump is tried and recorded, then refused by the host. {{who}} goes out unfilled
        // because the item has no parameterOverrides.
        QTest::newRow("page refused") << R"({"targetPageId":"nope","commandId":"send"})" << true << false
                                      << QStringList{"page nope"} << QStringList{"SEND {{who}}"};
        QTest::newRow("no device panel on the page") << R"({"openDeviceId":3})" << false << false << QStringList{}
                                                     << QStringList{};
        QTest::newRow("macro fails") << R"({"macroId":"broken"})" << true << false << QStringList{} << QStringList{};
        QTest::newRow("unknown command") << R"({"commandId":"gone"})" << true << false << QStringList{}
                                         << QStringList{};
        QTest::newRow("command without target") << R"({"commandId":"nowhere"})" << true << false << QStringList{}
                                                 << QStringList{};
        // A label alone is nothing to run, and that counts as a failure.
        QTest::newRow("nothing at all") << R"({"label":"Empty"})" << true << false << QStringList{} << QStringList{};
    }
    void actionItemParts()
    {
        QFETCH(QString, item);
        QFETCH(bool, panel);
        QFETCH(bool, result);
        QFETCH(QStringList, events);
        QFETCH(QStringList, sent);
        QStringList seen;
        // A copy, so the page jump replaced below affects this executor and not the controls of
        // the host.
        ControlRuntime runtime = m_host->runtime();
        // Notes the id before asking the host, so a refused jump is on record as well; the host's
        // answer decides whether this part failed.
        runtime.pageJump = [&seen, this](const QString &id) {
            seen << QStringLiteral("page ") + id;
            return m_host->showPage(id);
        };
        const auto mode = m_host->variables().getVariable(QStringLiteral("mode"));
        // The connection is kept so it can be cut by hand: its context object, the test, lives
        // longer than the list the lambda writes to.
        const QMetaObject::Connection watch =
            connect(&mode->observableValue(), &ObservableValue::changed, this,
                    [&seen, mode] { seen << QStringLiteral("var mode=") + textOf(mode->value()); });
        // Left empty for the row without a device panel, and the executor then has to report the
        // part as failed.
        LayoutActionExecutor::DevicePanelOpener opener;
        if (panel)
            opener = [&seen](qint64 id) -> QCoro::Task<bool> {
                // The reference to seen is held by the lambda object and not by the coroutine, so
                // the opener has to live until the task is done; waitFor() below sees to that.
                seen << QStringLiteral("panel %1").arg(id);
                co_return true;
            };
        // The executor looks commands up by id; the item with "gone" finds none.
        QHash<QString, LayoutCommand> commands;
        for (const LayoutCommand &command : m_host->layout().commands)
            commands.insert(command.id, command);
        const LayoutActionExecutor executor(commands, runtime, opener);
        // Runs an event loop until the task has finished, so the outcome is final on the next
        // line.
        const bool outcome = QCoro::waitFor(executor.execute(LayoutActionItem::fromJson(parseJson(item.toUtf8()))));
        // Cut before the first comparison, since a failing QCOMPARE returns and takes seen with
        // it.
        disconnect(watch);
        QCOMPARE(outcome, result);
        QCOMPARE(seen, events);
        QTRY_COMPARE(datagrams(), sent);
    }

    // The tile: a lone item runs at once; several open a menu; none does
    // nothing; a second tap while one is in progress is ignored.
    void popupMenuTaps()
    {
        auto *single = m_host->control<LayoutPopupMenu>(QStringLiteral("single"));
        auto *menuTile = m_host->control<LayoutPopupMenu>(QStringLiteral("menu"));
        auto *empty = m_host->control<LayoutPopupMenu>(QStringLiteral("empty"));
        // A tile without a label of its own takes that of its one item.
        QCOMPARE(single->tileText(), QStringLiteral("Solo"));
        QVERIFY(!single->showsArrow());
        QCOMPARE(menuTile->tileText(), QStringLiteral("Actions"));
        QVERIFY(menuTile->showsArrow());
        // With no items the tile's label "Nothing" gives way to this text.
        QCOMPARE(empty->tileText(), QStringLiteral("No actions"));
        QVERIFY(!empty->isInteractive());

        // Two taps before the macro's command could be sent: one run.
        click(single);
        // The click has started the run but not finished it: macro and command go on in the event
        // loop, and until then the tile counts as busy.
        QVERIFY(LayoutActionMenu::isTapInProgress(single));
        click(single);
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("MACRO RAN")});
        // The datagram can arrive before the run is over, so the end of the run is waited for
        // separately.
        QTRY_VERIFY(!LayoutActionMenu::isTapInProgress(single));
        QCOMPARE(value("mode"), Json("solo"));
        QTRY_VERIFY(onlyFrame() && onlyFrame()->success());
        // A run started by the second tap would send its datagram late, so pending events go
        // through before the count.
        QCoreApplication::processEvents();
        QCOMPARE(datagrams().size(), 1);

        // Several items: a menu below the tile; a tap while it is open is ignored.
        ButtonFeedback::dismissAll();
        click(menuTile);
        ControlMenu *menu = ControlMenu::openFor(menuTile);
        QVERIFY(menu);
        // Two entries of 36 pixels each, as wide as the tile.
        QCOMPARE(menu->geometry().size(), QSize(menuTile->width(), 72));
        QCOMPARE(menu->list()->item(1)->text(), QStringLiteral("Set a missing variable"));
        saveWithMenus(m_host.get(), QStringLiteral("layout_popup_menu_open"));
        // Called directly, so the tap reaches the tile whatever the open menu does with mouse
        // clicks.
        menuTile->handleTap();
        QCOMPARE(ControlMenu::openFor(menuTile), menu);
        // The second entry: the command goes, the item reports its failure.
        QTest::keyClick(menu->list(), Qt::Key_Down);
        QTest::keyClick(menu->list(), Qt::Key_Return);
        // received is not cleared within this test, so the list grows from step to step.
        QTRY_COMPARE(datagrams(), (QStringList{QStringLiteral("MACRO RAN"), QStringLiteral("SEND anyway")}));
        QTRY_VERIFY(onlyFrame());
        QVERIFY(!onlyFrame()->success());

        // The first entry: the page changes, then the command is sent.
        ButtonFeedback::dismissAll();
        click(menuTile);
        menu = ControlMenu::openFor(menuTile);
        QVERIFY(menu);
        QTest::keyClick(menu->list(), Qt::Key_Return);
        QTRY_COMPARE(m_host->shownPageId(), QStringLiteral("p2"));
        QTRY_COMPARE(datagrams().last(), QStringLiteral("SEND menu"));

        // Dismissed: nothing runs, and the next tap works again.
        QTRY_VERIFY(!LayoutActionMenu::isTapInProgress(menuTile));
        m_host->showPage(QStringLiteral("p1"));
        click(menuTile);
        menu = ControlMenu::openFor(menuTile);
        QVERIFY(menu);
        QTest::keyClick(menu->list(), Qt::Key_Escape);
        QTRY_VERIFY(!LayoutActionMenu::isTapInProgress(menuTile));
        // One datagram each from the lone item, the second entry and the first entry; the
        // dismissed menu added none.
        QCOMPARE(datagrams().size(), 3);
    }

    // Extras: a menu of only "Retry now" calls it and reports nothing.
    void tapExtras()
    {
        auto *tile = m_host->control<LayoutPopupMenu>(QStringLiteral("empty"));
        int retries = 0;
        int told = 0;
        // Without commands or a device panel opener: an extra needs neither.
        const LayoutActionExecutor executor({}, m_host->runtime());
        // The call runs as far as the open menu and then waits for a pick, so the menu can be
        // looked up on the next line. The task is kept and awaited below, since its callbacks
        // write to locals of this test.
        auto tap = LayoutActionMenu::handleTap(tile, executor, {}, [&told](bool, std::optional<QString>) { ++told; },
                                               true, {LayoutMenuExtra{QStringLiteral("Retry now"), [&retries] { ++retries; }}});
        ControlMenu *menu = ControlMenu::openFor(tile);
        QVERIFY(menu);
        QCOMPARE(menu->list()->count(), 1);
        // A single entry makes a menu 48 high, more than the 36 an entry takes in the longer
        // menus.
        QCOMPARE(menu->geometry().height(), 48);
        QTest::keyClick(menu->list(), Qt::Key_Return);
        // True says that the tap was taken up, unlike the two calls at the end.
        QVERIFY(QCoro::waitFor(std::move(tap)));
        QCOMPARE(retries, 1);
        // The callback reports the outcome of items; an extra is not one.
        QCOMPARE(told, 0);
        // Not enabled, or nothing to offer: false at once.
        QVERIFY(!QCoro::waitFor(LayoutActionMenu::handleTap(tile, executor, {}, {}, true, {})));
        // There is an item to offer here, but the tap is not enabled.
        QVERIFY(!QCoro::waitFor(LayoutActionMenu::handleTap(tile, executor, {LayoutActionItem()}, {}, false)));
    }

    void devicePanelUnavailable()
    {
        auto *tile = m_host->control<LayoutPopupMenu>(QStringLiteral("single"));
        // The shared host offers no device panel, so the task ends with false and the user gets a
        // message on the page.
        QVERIFY(!QCoro::waitFor(openLayoutDevicePanel(m_host->runtime(), tile, 4)));
        QWidget *bar = pageMessageBar(tile);
        QVERIFY(bar);
        // Checked before its text is read, as findChild() returns null when there is no label.
        QVERIFY(bar->findChild<QLabel *>());
        QCOMPARE(bar->findChild<QLabel *>()->text(), QStringLiteral("Device panel is unavailable"));
    }

    // A control that goes away while its menu is open takes the menu along;
    // the pick never arrives.
    void menuGoesWithItsControl()
    {
        auto *tile = m_host->control<LayoutDropdownWithLabel>(QStringLiteral("tileNoTarget"));
        click(tile);
        // QPointer turns null when the menu is destroyed, which is what the wait below looks for.
        QPointer<ControlMenu> menu = ControlMenu::openFor(tile);
        QVERIFY(menu);
        // Replaces the tile while its menu is open; the tile pointer is not to be used after this.
        m_host->rebuild(QStringLiteral("tileNoTarget"));
        QTRY_VERIFY(!menu);
        // This tile has no target, so a pick that still got through would have shown a failure
        // frame.
        QVERIFY(ButtonFeedback::frames(m_host.get()).isEmpty());
    }

    // In edit mode every control is drawn and does nothing.
    void editModeIsInert()
    {
        // Edit mode is an option of the host, so this test needs one of its own.
        test::LayoutPageHost::Options options;
        options.editMode = true;
        test::LayoutPageHost editing(m_sandbox.context(), choicesLayout(m_udp.port()), options);
        editing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editing));
        auto *source = editing.control<LayoutDropdown>(QStringLiteral("source"));
        QVERIFY(!source->selector()->isEnabled());
        // Calls the handler past the disabled selector: the control itself has to refuse, not just
        // look disabled. The tile and the slider below are tried in the same way.
        source->choose(1);
        auto *tile = editing.control<LayoutDropdownWithLabel>(QStringLiteral("tile"));
        click(tile);
        QVERIFY(!ControlMenu::openFor(tile));
        tile->choose(QStringLiteral("low"));
        auto *slider = editing.control<LayoutSlider>(QStringLiteral("volume"));
        QVERIFY(!slider->track()->isEnabled());
        slider->onChangeEnd(80);
        auto *menu = editing.control<LayoutPopupMenu>(QStringLiteral("menu"));
        QVERIFY(!menu->isInteractive());
        // These are the start values from choicesLayout(), so none of the calls above wrote a
        // variable.
        QCOMPARE(editing.variables().getVariableValue(QStringLiteral("input")), Json("7"));
        QCOMPARE(editing.variables().getVariableValue(QStringLiteral("mode")), Json());
        QCOMPARE(editing.variables().getVariableValue(QStringLiteral("level")), Json(20));
        // The layout sends to the shared receiver, so a stray command would show up in
        // datagrams().
        QCoreApplication::processEvents();
        QVERIFY(datagrams().isEmpty());
    }

    void pictures()
    {
        auto layout = choicesLayout(m_udp.port());
        auto page = layout->pages.first();
        // Adds looks that the shared layout lacks: an upright slider, one that steps through
        // listed levels, and a round tile with colours and an outlined label.
        page->components << component("slider", "vertical", 760, 250, 60, 160,
                                      {{"vertical", true}, {"label", "Level"}, {"variableId", "level"}})
                         << component("slider", "levels", 560, 330, 180, 70,
                                      {{"label", "Preset"}, {"valueMode", "discrete"}, {"levels", {"-100", "-80", "-60"}},
                                       {"backgroundColor", 4281545523u}, {"activeTrackColor", 4294940672u},
                                       {"valueSuffix", " dB"}})
                         << component("dropdownWithLabel", "round", 560, 250, 150, 60,
                                      {{"label", "Input"}, {"options", {"1", "2"}}, {"displayLabels", {"HDMI 1", "HDMI 2"}},
                                       {"shape", "circle"}, {"backgroundColor", 4283215696u}, {"labelOutline", true}});
        test::LayoutPageHost host(m_sandbox.context(), layout);
        host.show();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Gives the labelled dropdown a value to show in place of the placeholder.
        host.variables().getVariable(QStringLiteral("mode"))->setValue(Json("medium"));
        // Puts the focus on a track, so the picture has a slider in its focused look.
        host.control(QStringLiteral("volume"))->findChild<SliderTrack *>()->setFocus(Qt::TabFocusReason);
        ButtonFeedback::showOutcome(host.control(QStringLiteral("bare")), true, false);
        ButtonFeedback::showOutcome(host.control(QStringLiteral("single")), true, true);
        QVERIFY(QFile::exists(test::saveScreenshot(&host, QStringLiteral("layout_choices_controls"))));
        auto *source = host.control<LayoutDropdown>(QStringLiteral("source"));
        source->selector()->showPopup();
        // The position and the picture need the list on the screen, so this waits for it.
        QTRY_VERIFY(source->selector()->view()->isVisible());
        // The list opens below the selector.
        QCOMPARE(source->selector()->view()->window()->geometry().top(),
                 source->selector()->mapToGlobal(QPoint(0, source->selector()->height())).y());
        QVERIFY(QFile::exists(saveWithMenus(&host, QStringLiteral("layout_dropdown_open"))));
        // Closed before the host goes out of scope at the end of the test.
        source->selector()->hidePopup();
    }
};

// The moc output is included at the end because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLayoutChoicesPeer)
#include "tst_layout_choices_peer.moc"
