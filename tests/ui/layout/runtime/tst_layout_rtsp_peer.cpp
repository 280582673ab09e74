// The stream preview control of a layout: which address a variable's value
// picks from the table, the frame the style asks for, the retry offer and
// how seldom status reports lay the control out again, the placeholders of
// edit mode and of ".local" hosts (no player is ever made for them), and
// ffmpeg test streams chosen by a variable, switched by a tap action, dying
// and brought back with "Retry now". Pictures of each state.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "core/streams/stream_engine_registry.h"
#include "core/streams/stream_status.h"
#include "peers/streams/stream_sources.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/layout_page_host.h"
#include "ui/layout/runtime/control_menu.h"
#include "ui/layout/runtime/layout_action_menu.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/stream_preview_player.h"
#include "ui/streams/stream_preview_switcher.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::StreamSource;

namespace {

// Upper limit for waits on a first picture from a real stream. The QTRY macros return as soon as
// their condition holds, so the length costs time only when a test fails.
constexpr int kPlayWait_ms = 30000;

// Timers the test fires itself.
struct ManualTimers
{
    // Registers itself with its owner for as long as it lives, so fireAll() can reach it. The
    // owner is a plain pointer and must outlive each timer made from it.
    struct Timer : ControlTimer
    {
        explicit Timer(ManualTimers *owner) : owner(owner) { owner->all << this; }
        ~Timer() override { owner->all.removeAll(this); }
        // The delay is ignored: a started timer just waits for fireAll(), and starting it twice
        // still gives one timeout.
        void start(int) override { active = true; }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        ManualTimers *owner;
        bool active = false;
    };
    // Fires the timers that are active now and returns how many there were. It walks a copy of the
    // list because a callback may create or destroy timers; those created during the pass are not
    // fired in it.
    int fireAll()
    {
        int fired = 0;
        for (Timer *timer : QList<Timer *>(all))
            if (all.contains(timer) && timer->active) {
                // Cleared before the callback, so a callback that starts its timer again leaves it
                // armed for the next fireAll(). Nothing touches the timer after onTimeout(), which
                // may have destroyed it.
                timer->active = false;
                ++fired;
                timer->onTimeout();
            }
        return fired;
    }
    ControlTimerFactory factory()
    {
        // The lambda keeps a pointer to this object, so the object must stay in place while
        // controls can still ask for timers. The caller owns each timer; the list only refers to
        // it.
        return [this](QObject *) { return std::make_unique<Timer>(this); };
    }
    QList<Timer *> all;
};

// Builds the component through its own JSON parsing, so a test can use the same field names as a
// stored layout. Entries in fields are laid over the basic ones, so a field of the same name
// replaces the default.
RTSPComponent streamComponent(Json fields, int width = 240, int height = 135)
{
    Json object = {{"type", "rtsp"}, {"id", "cam"}, {"x", 0}, {"y", 0}, {"width", width}, {"height", height}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object[it.key()] = it.value();
    return RTSPComponent::fromJson(object);
}

// Returns a source that is ready to serve, or null with a reason in why, which must not be null.
// Callers turn null into a skipped test, so a machine that cannot run the source does not count as
// a failure.
std::unique_ptr<StreamSource> readySource(StreamSource::Kind kind, QString *why)
{
    auto source = StreamSource::start(kind, why);
    // qWaitFor keeps the event loop running, so the source can make progress in this thread while
    // the test waits up to 15 seconds.
    if (source && !QTest::qWaitFor([&] { return source->ready(); }, 15000))
        *why = QStringLiteral("the stream source did not start");
    return source && source->ready() ? std::move(source) : nullptr;
}

// The window with the open menu drawn where it is on the screen.
void saveWithMenu(QWidget *window, ControlMenu *menu, const QString &name)
{
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    // The menu is positioned in screen coordinates and the picture in window coordinates. With the
    // window's origin at (100, 50) and the menu at (130, 240), the menu is drawn at (30, 190).
    // What falls outside the window is cut off.
    painter.drawPixmap(menu->geometry().topLeft() - window->mapToGlobal(QPoint(0, 0)), menu->grab());
    // The painter has to let go of the pixmap before it is saved.
    painter.end();
    const QString dir = qEnvironmentVariable("KELZO_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(dir);
    picture.save(dir + u'/' + name + QStringLiteral(".png"));
}

// Walks from the control to the engine behind its current player and gives null where a link is
// missing, for example while a placeholder is shown. The tests ask anew each time instead of
// keeping the pointer, since the live player can change.
streams::EngineStreamPreview *enginePreview(LayoutRTSP *control)
{
    auto *switcher = control->switcher();
    return switcher && switcher->livePlayer() ? switcher->livePlayer()->enginePreview() : nullptr;
}

} // namespace

// The sandbox and its engine registry serve all tests of this class, while each control test
// builds its own layout and page host. Variable values, retry offers and rebuild counts therefore
// do not carry over from one test to the next.
class TestLayoutRtsp : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    // A page with the variable "input" (a number) and a layout for the control.
    std::shared_ptr<LayoutModel> pageLayout(const QList<ComponentPtr> &components = {}, Json inputValue = Json(1))
    {
        auto layout = std::make_shared<LayoutModel>();
        layout->metadata = Json{{"showFeedbackBubbles", true}};
        layout->variables << std::make_shared<LayoutVariable>(QStringLiteral("input"), QStringLiteral("Input"),
                                                              VariableType::number, inputValue);
        auto page = std::make_shared<OperationPage>(QStringLiteral("main"), QStringLiteral("Main"));
        page->canvasWidth = 480;
        page->canvasHeight = 300;
        // Stays empty for tests that place their control in a window of its own with control();
        // the edit mode test passes components so that the page builds the controls itself.
        page->components = components;
        layout->pages << page;
        return layout;
    }

    // The control as the layout page gives it its inputs, on a window with
    // room below it for its menu.
    struct Shown
    {
        std::unique_ptr<QWidget> window;
        // Owned by the window through Qt's parent link: valid as long as the window lives, and not
        // to be deleted separately.
        LayoutRTSP *rtsp;
    };
    // Builds the control outside the page but on the host's variables and runtime. The host must
    // therefore outlive the result, which the tests ensure by declaring it first.
    Shown control(test::LayoutPageHost &host, const RTSPComponent &component,
                  std::function<void(int, int)> onSourceSize = {})
    {
        auto variable = component.variableId ? host.variables().getVariable(*component.variableId) : nullptr;
        auto window = std::make_unique<QWidget>();
        // Ten pixels of margin on the left, right and top leave 250 below the control. A 240 x 135
        // control gets a window of 260 x 395.
        window->resize(int(component.width) + 20, int(component.height) + 260);
        auto *made = new LayoutRTSP(LayoutRTSPInputs{component, variable, {}, std::move(onSourceSize)}, host.runtime(),
                                    m_sandbox.context().streamEngines(), window.get());
        made->setGeometry(10, 10, int(component.width), int(component.height));
        window->show();
        return {std::move(window), made};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The video engine is registered first so that it is already in place when the stream
        // registry's init() runs.
        m_sandbox.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"),
                                                                           std::make_shared<MpvVideoEngine>());
        m_sandbox.context().streamEngines().init();
    }

    // Each row gives a table, a variable and the address expected from them. The value is written
    // as JSON so that a row can tell the number 2.0 from the text "2.0", which are matched
    // differently.
    void addressForTheVariable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value"); // JSON; empty for no bound variable
        QTest::addColumn<QString>("url");
        const int number = int(VariableType::number);
        const int text = int(VariableType::string);
        QTest::newRow("direct entry, trimmed") << R"([["a", " rtsp://h/a "]])" << text << R"("a")" << "rtsp://h/a";
        // No key reads "2.0", so the match comes from comparing numbers: key "2" equals 2.0. The
        // next row has the same table with a text variable, where this comparison must not happen.
        QTest::newRow("2.0 finds 2 by number") << R"([["1", "rtsp://h/1"], ["2", "rtsp://h/2"]])" << number << "2.0"
                                               << "rtsp://h/2";
        QTest::newRow("text 2.0 is no number") << R"([["1", "rtsp://h/1"], ["2", "rtsp://h/2"]])" << text << R"("2.0")"
                                               << "";
        QTest::newRow("1.0 key matches 1") << R"([["x", ""], ["1.0", "rtsp://h/1"]])" << number << "1" << "rtsp://h/1";
        QTest::newRow("default entry") << R"([["", "rtsp://h/default"], ["1", "rtsp://h/1"]])" << number << "5"
                                       << "rtsp://h/default";
        // When the keys themselves are addresses, a number counts entries from zero: 1 picks the
        // second key, and the labels "Lobby" and "Hall" play no part.
        QTest::newRow("URL keys by index") << R"([["rtsp://h/a", "Lobby"], ["rtsp://h/b", "Hall"]])" << number << "1"
                                           << "rtsp://h/b";
        QTest::newRow("URL keys, empty value") << R"([["rtsp://h/a", "Lobby"], ["rtsp://h/b", "Hall"]])" << text
                                               << R"("")" << "rtsp://h/a";
        // An index past the end gives no address; 7 is not pulled back to the last of the two
        // entries.
        QTest::newRow("URL keys, out of range") << R"([["rtsp://h/a", "Lobby"], ["rtsp://h/b", "Hall"]])" << number
                                                << "7" << "";
        QTest::newRow("duplicates counted once") << R"([["rtsp://h/a", "rtsp://h/a"], ["x", "udp://h:1"]])" << number
                                                 << "1" << "udp://h:1";
        // Without a variable the first value that is not blank is used, trimmed, even if it does
        // not look like an address. The row after it shows that a bound variable without a match
        // gets no such fallback.
        QTest::newRow("no variable: first value") << R"([["a", "  "], ["b", " Lobby cam "]])" << text << "" << "Lobby cam";
        QTest::newRow("unmatched bound value") << R"([["a", "Lobby cam"]])" << text << R"("b")" << "";
        QTest::newRow("empty table") << "[]" << text << R"("a")" << "";
    }
    void addressForTheVariable()
    {
        QFETCH(QString, table);
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, url);
        StreamUrlMap map;
        // The table is an array of pairs rather than an object, so that the entries keep the order
        // the index rows depend on.
        for (const Json &pair : Json::parse(table.toStdString()))
            map << qMakePair(QString::fromStdString(pair[0].get<std::string>()),
                             QString::fromStdString(pair[1].get<std::string>()));
        const bool bound = !value.isEmpty();
        LayoutVariable variable(QStringLiteral("v"), QStringLiteral("v"), VariableType(type),
                                bound ? Json::parse(value.toStdString()) : Json());
        // An unbound control passes a null variable together with a false flag, so the variable
        // built above is left out of those rows.
        QCOMPARE(effectiveStreamUrl(map, bound ? &variable : nullptr, bound), url);
    }

    // Each row sets at most one style field and expects the defaults for the others: not shown,
    // width 1, grey. A field that cannot be read must fall back alone.
    void frameFromStyle_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<double>("width");
        QTest::addColumn<QColor>("color");
        const QColor grey(0xFF9E9E9Eu);
        QTest::newRow("none") << "null" << false << 1.0 << grey;
        QTest::newRow("shown, defaults") << R"({"rtspShowBoundary": true})" << true << 1.0 << grey;
        // Only a JSON boolean switches the frame on. Widths and colours are also accepted as text,
        // as the rows below show, but this field is not.
        QTest::newRow("boolean as text") << R"({"rtspShowBoundary": "true"})" << false << 1.0 << grey;
        // Text is converted first and then limited: "20" becomes 20 and is cut to the maximum of
        // 12. At the other end -3 becomes 0, while text that is no number gives the default of 1.
        QTest::newRow("width as text, clamped") << R"({"rtspBoundaryWidth": "20"})" << false << 12.0 << grey;
        QTest::newRow("width not a number") << R"({"rtspBoundaryWidth": "thick"})" << false << 1.0 << grey;
        QTest::newRow("negative width") << R"({"rtspBoundaryWidth": -3})" << false << 0.0 << grey;
        // The integer holds alpha, red, green and blue: 4294901760 is 0xFFFF0000, opaque red. In
        // the decimal text row further down, 4278190335 is 0xFF0000FF, opaque blue.
        QTest::newRow("colour as integer") << R"({"rtspBoundaryColor": 4294901760})" << false << 1.0 << QColor(Qt::red);
        QTest::newRow("colour as hex text") << R"({"rtspBoundaryColor": "0xFF00FF00"})" << false << 1.0 << QColor(Qt::green);
        QTest::newRow("colour as decimal text") << R"({"rtspBoundaryColor": "4278190335"})" << false << 1.0
                                                << QColor(Qt::blue);
        QTest::newRow("colour unusable") << R"({"rtspBoundaryColor": "red"})" << false << 1.0 << grey;
    }
    void frameFromStyle()
    {
        QFETCH(QString, style);
        QFETCH(bool, shown);
        QFETCH(double, width);
        QFETCH(QColor, color);
        const Json parsed = Json::parse(style.toStdString());
        // The "null" row stands for a component with no style at all, so it is passed as an empty
        // optional and not as a JSON null.
        const RtspBoundary boundary = rtspBoundaryFromStyle(parsed.is_null() ? std::nullopt : std::optional<Json>(parsed));
        QCOMPARE(boundary.shown, shown);
        QCOMPARE(boundary.width, width);
        QCOMPARE(boundary.color, color);
    }

    void retryOfferFollowsStatusAndRebuildsOnlyOnChange()
    {
        test::LayoutPageHost host(m_sandbox.context(), pageLayout());
        // No address: the statuses are fed as the switcher would report them.
        const Shown shown = control(host, streamComponent({{"style", {{"rtspShowBoundary", true}, {"rtspBoundaryWidth", 3}}}}));
        LayoutRTSP *rtsp = shown.rtsp;
        QCOMPARE(rtsp->content(), LayoutRTSP::Content::emptyPlaceholder);
        QCOMPARE(rtsp->placeholderText(), QStringLiteral("No stream URL"));
        test::saveScreenshot(rtsp, QStringLiteral("layout_rtsp_no_url"));
        // The offer needs a failure status and a stream that is not playing, and the control is
        // rebuilt only when the offer changes. "Reconnecting…" keeps whatever offer there was, so
        // the offer does not flicker between attempts. The last row shows that case and outer
        // spaces do not matter.
        const struct {
            const char *status;
            std::optional<bool> playing;
            bool offer;
            bool rebuilt;
        } steps[] = {
            {"Resolving stream URL…", {}, false, false},
            {"Stream unavailable · retrying", {}, true, true},
            {"Stream unavailable · retrying", {}, true, false},
            {"Reconnecting…", {}, true, false},
            {"Reconnecting…", true, false, true},
            {"Stream not found (404)", {}, false, false}, // still playing
            {"Stream not found (404)", false, true, true},
            {"Streaming (RTSP)", {}, false, true},
            {" stream unavailable · host not found ", {}, true, true},
        };
        for (const auto &step : steps) {
            // Read anew for each step, so that the comparison below sees only what this step
            // caused.
            const int before = rtsp->rebuildCount();
            rtsp->onStreamStatus(QString::fromUtf8(step.status));
            // Steps without a playing value leave the earlier one in force. This is why the first
            // 404 step makes no offer, and the second makes one as soon as playing turns false.
            if (step.playing)
                rtsp->onStreamPlaying(*step.playing);
            QVERIFY2(rtsp->offersRetry() == step.offer, step.status);
            QVERIFY2((rtsp->rebuildCount() != before) == step.rebuilt, step.status);
            QCOMPARE(rtsp->retryButton()->isVisible(), step.offer);
        }
        // QRect::right() is the last pixel inside the rectangle: 235 for a control 240 wide, which
        // leaves a gap of 4 pixels.
        QCOMPARE(rtsp->retryButton()->geometry().right(), rtsp->width() - 5);
        test::saveScreenshot(rtsp, QStringLiteral("layout_rtsp_retry_offer"));

        // A right click and the context-menu key open the retry menu too.
        for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
            QContextMenuEvent event(reason, QPoint(20, 20), rtsp->mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(rtsp, &event);
            ControlMenu *menu = nullptr;
            QTRY_VERIFY((menu = ControlMenu::openFor(rtsp)));
            QCOMPARE(menu->list()->item(0)->text(), QStringLiteral("Retry now"));
            menu->close();
            // The closed menu must have ended its tap before the next round sends its event, or
            // the second opening would be tested against the state of the first.
            QTRY_VERIFY(!LayoutActionMenu::isTapInProgress(rtsp));
        }

        // With the corner trigger the actions own the right corner and the retry button moves left.
        RTSPComponent corner = rtsp->component();
        corner.tapTrigger = QStringLiteral("corner");
        corner.tapActions = {LayoutActionItem::fromJson({{"label", "Show hall"}, {"setVariableId", "input"}, {"setVariableValue", 2}})};
        // The failure status of the last step still stands, so both buttons compete for the corner
        // here. With a width of 240 the action button sits at x = 240 - 28 - 4 = 208 and the retry
        // button at 4.
        rtsp->setInputs(LayoutRTSPInputs{corner, nullptr, {}, {}});
        QVERIFY(rtsp->cornerTapButton()->isVisible());
        QCOMPARE(rtsp->cornerTapButton()->x(), rtsp->width() - 28 - 4);
        QCOMPARE(rtsp->retryButton()->x(), 4);
        test::saveScreenshot(rtsp, QStringLiteral("layout_rtsp_corner_and_retry"));
    }

    void editModeAndLocalHostsStartNoPlayer()
    {
        // Value 1 picks a plain IP address and value 2 a ".local" one, so the variable alone moves
        // "lobby" between the two cases. "blank" and "thin" have no address; "thin" is there for
        // the pictures, to show a placeholder in a narrow control.
        auto layout = pageLayout({createComponentFromJson({{"type", "rtsp"}, {"id", "lobby"}, {"x", 10}, {"y", 10},
                                                           {"width", 220}, {"height", 124}, {"variableId", "input"},
                                                           {"streamUrlByValue", {{"1", "rtsp://127.0.0.1:9/a"},
                                                                                 {"2", "rtsp://user:pw@cam-1.local/live"}}},
                                                           {"tapActions", {{{"label", "A"}}, {{"label", "B"}}}}}),
                                  createComponentFromJson({{"type", "rtsp"}, {"id", "blank"}, {"x", 240}, {"y", 10},
                                                           {"width", 220}, {"height", 124}}),
                                  createComponentFromJson({{"type", "rtsp"}, {"id", "thin"}, {"x", 10}, {"y", 150},
                                                           {"width", 60}, {"height", 120}})});
        test::LayoutPageHost::Options editing;
        editing.editMode = true;
        test::LayoutPageHost edit(m_sandbox.context(), layout, editing);
        edit.show();
        auto *lobby = edit.control<LayoutRTSP>(QStringLiteral("lobby"));
        auto *blank = edit.control<LayoutRTSP>(QStringLiteral("blank"));
        QVERIFY(lobby && blank);
        QCOMPARE(lobby->placeholderText(), QStringLiteral("Stream preview paused in edit mode"));
        QCOMPARE(blank->placeholderText(), QStringLiteral("Stream preview (edit mode)\nrtsp · rtmp · http(s) · udp · HLS · DASH"));
        // Without a switcher there is nothing that could hold a player. The buttons and the tap
        // hint must be hidden as well, although "lobby" has two tap actions.
        for (auto *rtsp : {lobby, blank}) {
            QVERIFY(!rtsp->switcher());
            QVERIFY(!rtsp->cornerTapButton()->isVisible() && !rtsp->retryButton()->isVisible());
            QVERIFY(!rtsp->findChild<QWidget *>(QStringLiteral("rtsp_tap_hint"))->isVisible());
        }
        test::saveScreenshot(&edit, QStringLiteral("layout_rtsp_edit_mode"));

        // Operate mode: the ".local" address never gets a player, also when the variable picks it later.
        layout->variables.first()->setValue(2);
        test::LayoutPageHost operate(m_sandbox.context(), layout);
        operate.show();
        auto *local = operate.control<LayoutRTSP>(QStringLiteral("lobby"));
        QCOMPARE(local->content(), LayoutRTSP::Content::localPlaceholder);
        QCOMPARE(local->placeholderText(), QStringLiteral("Stream unavailable\nUse IP or DNS hostname (not .local)"));
        QVERIFY(local->findChild<QWidget *>(QStringLiteral("rtsp_tap_hint"))->isVisible());
        operate.variables().getVariable(QStringLiteral("input"))->setValue(1);
        // Checked without waiting: the switcher must appear and disappear in the same call that
        // sets the variable.
        QVERIFY(local->switcher());
        operate.variables().getVariable(QStringLiteral("input"))->setValue(2);
        QVERIFY(!local->switcher());
        // Lets pending work run, so that a start still queued from value 1 would show up in the
        // next check.
        test::settle(local);
        QVERIFY(!local->switcher());
        // The players may be deleted a little later than the switcher is dropped, hence the wait.
        QTRY_VERIFY(local->findChildren<streams::StreamPreviewPlayer *>().isEmpty());
        test::saveScreenshot(&operate, QStringLiteral("layout_rtsp_local_and_blank"));
    }

    void playsTheStreamTheVariableChooses()
    {
        QString why;
        // The two sources are of different kinds, so the switch later on also crosses from one
        // stream format to another.
        auto first = readySource(StreamSource::Kind::httpTs, &why);
        auto second = readySource(StreamSource::Kind::mjpeg, &why);
        if (!first || !second)
            QSKIP(qPrintable(why));
        test::LayoutPageHost host(m_sandbox.context(), pageLayout());
        // Declared before the control because the callback writes to it by reference for as long
        // as the control lives.
        QList<QSize> sizes;
        RTSPComponent component = streamComponent(
            {{"variableId", "input"},
             {"streamUrlByValue", {{"1", first->url().toStdString()}, {"2", second->url().toStdString()}}},
             {"tapActions", {{{"label", "Back to 1"}, {"setVariableId", "input"}, {"setVariableValue", 1}}}},
             {"style", {{"rtspShowBoundary", true}, {"rtspBoundaryWidth", 4}, {"rtspBoundaryColor", "0xFF2196F3"}}}},
            320, 180);
        const Shown shown = control(host, component, [&](int w, int h) { sizes << QSize(w, h); });
        LayoutRTSP *rtsp = shown.rtsp;
        QCOMPARE(rtsp->content(), LayoutRTSP::Content::live);
        // The frame takes 4 pixels on each side: 320 - 8 = 312 and 180 - 8 = 172, starting at (4,
        // 4).
        QCOMPARE(rtsp->switcher()->geometry(), QRect(4, 4, 312, 172));
        QTRY_VERIFY_WITH_TIMEOUT(rtsp->isPlaying(), kPlayWait_ms);
        QCOMPARE(rtsp->switcher()->shownUrl(), first->url());
        // Compares the whole list, so the size must have been reported exactly once. The check at
        // the end of the test shows that switching added no further report.
        QTRY_COMPARE(sizes, QList<QSize>{QSize(320, 240)});
        QVERIFY(!rtsp->offersRetry());
        test::saveScreenshot(rtsp, QStringLiteral("layout_rtsp_playing"));

        auto *switcher = rtsp->switcher();
        host.variables().getVariable(QStringLiteral("input"))->setValue(2.0);
        QTRY_COMPARE(switcher->liveUrl(), second->url());
        // The switch is over only when all three hold: the switcher is idle, the picture belongs
        // to the new address and it is playing. liveUrl() alone turns to the new address earlier.
        QTRY_VERIFY_WITH_TIMEOUT(switcher->phase() == streams::StreamPreviewSwitcher::Phase::idle
                                     && switcher->shownUrl() == second->url() && rtsp->isPlaying(),
                                 kPlayWait_ms);
        QCOMPARE(rtsp->switcher(), switcher); // the same switcher went on playing
        test::saveScreenshot(rtsp, QStringLiteral("layout_rtsp_switched"));

        // A click anywhere runs the lone tap action at once.
        QTest::mouseClick(rtsp, Qt::LeftButton, {}, QPoint(160, 90));
        QTRY_VERIFY(host.variables().getVariable(QStringLiteral("input"))->value() == Json(1));
        QTRY_COMPARE(switcher->liveUrl(), first->url());
        QCOMPARE(sizes.size(), 1);
    }

    void dyingSourceOffersRetryNow()
    {
        QString why;
        auto source = readySource(StreamSource::Kind::httpTs, &why);
        if (!source)
            QSKIP(qPrintable(why));
        // Declared before the host and the control, so it is destroyed after them and their timers
        // can still take themselves off its list.
        ManualTimers timers;
        test::LayoutPageHost::Options options;
        options.makeTimer = timers.factory();
        test::LayoutPageHost host(m_sandbox.context(), pageLayout(), options);
        // No variable is bound, so the only value in the table is used.
        const Shown shown = control(host, streamComponent({{"streamUrlByValue", {{"", source->url().toStdString()}}}}, 320, 180));
        LayoutRTSP *rtsp = shown.rtsp;
        QTRY_VERIFY_WITH_TIMEOUT(rtsp->isPlaying(), kPlayWait_ms);
        QVERIFY(!rtsp->retryButton()->isVisible());

        source->stop();
        QTRY_VERIFY_WITH_TIMEOUT(rtsp->offersRetry() && rtsp->retryButton()->isVisible(), 20000);
        // Waiting for three attempts makes the later check meaningful: a count below 2 can then
        // only come from a fresh start.
        QTRY_VERIFY_WITH_TIMEOUT(enginePreview(rtsp) && enginePreview(rtsp)->reconnectAttempts() >= 3, 30000);
        test::saveScreenshot(rtsp, QStringLiteral("layout_rtsp_retry_offered"));

        // The menu button offers "Retry now", which starts loading afresh.
        QTest::mouseClick(rtsp->retryButton(), Qt::LeftButton);
        ControlMenu *menu = nullptr;
        QTRY_VERIFY((menu = ControlMenu::openFor(rtsp)));
        QCOMPARE(menu->list()->count(), 1);
        QCOMPARE(menu->list()->item(0)->text(), QStringLiteral("Retry now"));
        saveWithMenu(shown.window.get(), menu, QStringLiteral("layout_rtsp_retry_menu"));
        menu->pick(0);
        // The source is still down, so the new start may already have counted a failed attempt of
        // its own. The check therefore allows 1 and does not insist on 0.
        QTRY_VERIFY(enginePreview(rtsp)->reconnectAttempts() < 2);

        // A held mouse button retries as well, and does not count as a tap.
        QTRY_VERIFY_WITH_TIMEOUT(enginePreview(rtsp)->reconnectAttempts() >= 1 && rtsp->offersRetry(), 20000);
        QTest::mousePress(rtsp, Qt::LeftButton, {}, QPoint(100, 100));
        // Stands in for holding the button until the delay is over. The result of 1 also shows
        // that no other timer of the control was running.
        QCOMPARE(timers.fireAll(), 1);
        // Read straight after the callback, before the event loop can run another attempt, so here
        // the count must be exactly 0.
        QCOMPARE(enginePreview(rtsp)->reconnectAttempts(), 0);
        QTest::mouseRelease(rtsp, Qt::LeftButton, {}, QPoint(100, 100));

        // Nothing is pressed after this: the control has to find the returned source through its
        // own attempts, and playing again must withdraw the offer.
        source->restart();
        QTRY_VERIFY_WITH_TIMEOUT(source->ready(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(rtsp->isPlaying(), kPlayWait_ms);
        QVERIFY(!rtsp->retryButton()->isVisible());
    }
};

// Supplies main() with a QApplication. The moc file is included below because a class with
// Q_OBJECT that is defined in a source file needs its generated code in that same file.
QTEST_MAIN(TestLayoutRtsp)
#include "tst_layout_rtsp_peer.moc"
