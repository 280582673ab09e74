// Layout buttons pressed with the mouse and the keyboard on a one-page host,
// against loopback peers (socat echo, a UDP receiver, an HTTP peer): the
// bytes arrive, the bound variable changes, a group member sends its
// resolved template, the frame is green or grey as the outcome says, and no
// payload reaches the log.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "peers/http_peer.h"
#include "peers/socat_echo_peer.h"
#include "peers/udp_receiver_peer.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/ui/layout_page_host.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/layout_button.h"

#include <QLoggingCategory>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::kLoopbackIp;

namespace {

// A login payload that no log line may show.
const QString kSecret = QStringLiteral("pw-Zq81x");

// Builds a button through the JSON factory, starting from a 110 x 44 default whose text is its id.
// The extra fields are laid over the defaults, so a key present in both takes the caller's value.
// A button without extras has no command of its own; g0 and g2 get theirs from the group.
ComponentPtr button(const char *id, int x, int y, Json fields = Json::object())
{
    Json object = {{"type", "button"}, {"id", id}, {"x", x}, {"y", y}, {"width", 110}, {"height", 44}, {"text", id}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        object[it.key()] = it.value();
    return createComponentFromJson(object);
}

// The id doubles as the name, so a log line that names the command, such as "Command: source", can
// be matched by the id.
LayoutCommand udp(const char *id, const QString &payload, quint16 port)
{
    return LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(id), Protocol::udp, payload,
                                 PayloadFormat::string, kLoopbackIp, port);
}

// Makes a fresh model on each call, so noFramesWhileTheLayoutHasThemOff() can strip the metadata
// of its own layout without touching the shared host. The ports are written into the commands, so
// the peers must have theirs before this runs. Tests look the controls up by the component ids
// given here.
std::shared_ptr<LayoutModel> pressLayout(quint16 echoPort, quint16 udpPort, quint16 httpPort)
{
    auto layout = std::make_shared<LayoutModel>();
    // Without this flag a press shows no frame, and pressPaths() waits for one after every press.
    layout->metadata = Json{{"showFeedbackBubbles", true}};
    // A braced list needs one element type, hence Json(...) around the values. "reply" starts as
    // null, so an ON found there later has to come from the captured reply; "state" has to be "on"
    // for the request target that the HTTP row expects.
    for (const auto &[id, type, value] :
         {std::tuple{"mode", VariableType::string, Json("")}, std::tuple{"reply", VariableType::string, Json()},
          std::tuple{"state", VariableType::string, Json("on")}}) {
        layout->variables << std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id), type,
                                                              value);
    }

    CustomCommandOptions pooled;
    pooled.connectionStrategy = ConnectionStrategy::tcpPersistent;
    // The raw string needs the delimiter j because the pattern is followed by a quote right after
    // its closing bracket, which would end a plain raw literal early. The doubled backslash is a
    // JSON escape, so the expression is POWER=(\w+); on the echoed POWER=ON it captures ON into
    // "reply".
    pooled.tcpTransportProfile = QStringLiteral(
        R"j({"response":{"waitAfterSendMs":150,"capturePattern":"POWER=(\\w+)","captureVariableId":"reply"}})j");
    // The secret goes out in the payload and comes back with the echo, so the log check covers
    // both directions.
    layout->commands << LayoutCommand::custom(QStringLiteral("login"), QStringLiteral("Login"), Protocol::tcp,
                                              QStringLiteral("POWER=ON %1\n").arg(kSecret), PayloadFormat::string,
                                              kLoopbackIp, echoPort, pooled);
    // The group's index mapping fills {{input}}: as the override of g1, at index 1, this becomes
    // SRC 2.
    layout->commands << udp("source", QStringLiteral("SRC {{input}}"), udpPort);
    layout->commands << udp("plain", QStringLiteral("MACRO RAN"), udpPort);
    // Bound to macroOk beside a macro, so a datagram NEVER would show that the command ran too.
    layout->commands << udp("never", QStringLiteral("NEVER"), udpPort);
    // No target at all (nullopt) falls back to the device's address, while the empty string given
    // to "nowhere" is refused.
    layout->commands << LayoutCommand::custom(QStringLiteral("toDevice"), QStringLiteral("To the device"), Protocol::udp,
                                              QStringLiteral("DEVICE"), PayloadFormat::string, std::nullopt, udpPort);
    // For HTTP the payload is the request target: {{var:state}} becomes on, and the peer sees
    // /api/power?state=on, with a leading slash.
    CustomCommandOptions get;
    get.httpMethod = HttpMethod::get;
    layout->commands << LayoutCommand::custom(QStringLiteral("state"), QStringLiteral("State"), Protocol::http,
                                              QStringLiteral("api/power?state={{var:state}}"), PayloadFormat::string,
                                              kLoopbackIp, httpPort, get);
    layout->commands << LayoutCommand::custom(QStringLiteral("nowhere"), QStringLiteral("Nowhere"), Protocol::tcp,
                                              QStringLiteral("x"), PayloadFormat::string, QString(), std::nullopt);
    // The target is present and the port is out of range, so this gets past the button's own
    // target check and fails further down, in the queue.
    layout->commands << LayoutCommand::custom(QStringLiteral("badPort"), QStringLiteral("Bad port"), Protocol::tcp,
                                              QStringLiteral("x"), PayloadFormat::string, kLoopbackIp, 0);

    // The three brace levels make a pair, an object and an array, so "steps" is a list that holds
    // one step.
    layout->macros << LayoutMacro::fromJson({{"id", "ok"}, {"name", "Ok"}, {"steps", {{{"commandId", "plain"}}}}});
    // No command in this layout has the id "gone", so the macro's one step cannot succeed.
    layout->macros << LayoutMacro::fromJson({{"id", "broken"}, {"name", "Broken"}, {"steps", {{{"commandId", "gone"}}}}});

    ButtonGroup inputs;
    inputs.id = QStringLiteral("inputs");
    inputs.name = QStringLiteral("Inputs");
    // The position in this list is the member's index: g0 is 0 and g2 is 2.
    inputs.componentIds = {QStringLiteral("g0"), QStringLiteral("g1"), QStringLiteral("g2")};
    inputs.commandTemplate = QStringLiteral("ROUTE {{input}}");
    IndexMapping input;
    input.placeholderName = QStringLiteral("input");
    input.indexName = QStringLiteral("index");
    // The offset is added to the index, so inputs count from 1: g0 sends ROUTE 1, and g2, with 2 +
    // 1, sends ROUTE 3.
    input.operationType = IndexOperationType::offset;
    input.offset = 1;
    inputs.indexMappings = {input};
    inputs.protocol = Protocol::udp;
    inputs.target = kLoopbackIp;
    inputs.port = udpPort;
    layout->buttonGroups << inputs;

    auto page = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Main"));
    page->canvasWidth = 800;
    page->canvasHeight = 400;
    // The buttons differ in what they are bound to: a command with a variable, a group, a command,
    // a macro with or without a command, or a variable alone. macroOk carries both a macro and a
    // command to show which one wins.
    page->components = {
        button("power", 20, 20, {{"commandId", "login"}, {"variableId", "mode"}, {"selectionValue", "cinema"}}),
        button("g0", 20, 80), button("g1", 140, 80, {{"overrideCommandId", "source"}}), button("g2", 260, 80),
        button("http", 20, 140, {{"commandId", "state"}}),
        button("macroOk", 140, 140, {{"macroId", "ok"}, {"commandId", "never"}}),
        button("macroFails", 260, 140, {{"macroId", "broken"}}),
        button("varOnly", 20, 200, {{"variableId", "mode"}, {"selectionValue", "music"}}),
        button("noTarget", 140, 200, {{"commandId", "nowhere"}}),
        button("badPort", 260, 200, {{"commandId", "badPort"}}),
        button("toDevice", 380, 200, {{"commandId", "toDevice"}}),
    };
    layout->pages << page;
    return layout;
}

enum class Input { mouse, space, enter };

// The mouse click goes to the centre of the control. For the keys the control first takes the
// focus, as if the user had tabbed to it.
void press(QWidget *control, Input input)
{
    switch (input) {
    case Input::mouse:
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        break;
    case Input::space:
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
        break;
    case Input::enter:
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
        break;
    }
}

} // namespace

// Lets Input be a test data column. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Input)

class TestLayoutButtonPeer : public QObject
{
    Q_OBJECT

    test::Sandbox m_sandbox;
    // Created in initTestCase() and not with the object, so that a machine without socat leads to
    // a skip.
    std::unique_ptr<test::SocatEchoPeer> m_echo;
    test::UdpReceiverPeer m_udp;
    test::HttpPeer m_http;
    // Declared last and so destroyed first: the host works on the sandbox's context and sends to
    // the peers above.
    std::unique_ptr<test::LayoutPageHost> m_host;

    // What arrived since received was last cleared, as text; a test that compares the list has to
    // clear it before its press.
    QStringList datagrams() const
    {
        QStringList texts;
        for (const QByteArray &bytes : m_udp.received)
            texts << QString::fromUtf8(bytes);
        return texts;
    }
    QStringList httpTargets() const
    {
        QStringList targets;
        for (const test::HttpPeerRequest &request : m_http.requests())
            targets << QString::fromUtf8(request.target);
        return targets;
    }
    // A string gives its bare text, anything else its JSON: "cinema" reads as cinema, but a
    // variable still null reads as null and so cannot pass for an empty text.
    QString variableText(const QString &id) const
    {
        const Json value = m_host->variables().getVariableValue(id);
        return value.is_string() ? textOf(value) : QString::fromStdString(value.dump());
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        // The press block is logged at info level under this category, and several rows look for
        // lines of it.
        QLoggingCategory::setFilterRules(QStringLiteral("kelzo.layout.press.info=true"));
        m_echo = std::make_unique<test::SocatEchoPeer>();
        // A skip in initTestCase() skips every test of the class, not just the ones that use TCP.
        if (!m_echo->isListening())
            QSKIP("socat is not installed (package socat)");
        // Both peers are checked before the layout is built, because their port numbers go into
        // its commands.
        QVERIFY(m_udp.isBound());
        QVERIFY(m_http.listen());
        m_host = std::make_unique<test::LayoutPageHost>(m_sandbox.context(),
                                                        pressLayout(m_echo->port(), m_udp.port(), m_http.port()));
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanupTestCase()
    {
        // The host goes first, so no control is left to use a connection; the persistent one
        // opened by "power" is then closed explicitly.
        m_host.reset();
        m_sandbox.context().commandExecutor().tcpConnections().closeAll();
    }
    // A frame left from the row before would upset the tests that wait for exactly one.
    void init() { ButtonFeedback::dismissAll(); }

    // expect: ";"-separated checks: "udp:<datagram>", "!udp:<datagram>",
    // "http:<request target>", "var:<id>=<text>".
    void pressPaths_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Input>("input");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("expect");
        QTest::addColumn<QString>("logged");
        // The log may give the payload's size but not its text: 9 characters for "POWER=ON ", 8
        // for the secret and the newline make 18.
        QTest::newRow("pooled TCP: variable first, the reply captured")
            << "power" << Input::mouse << true << "var:mode=cinema;var:reply=ON"
            << QStringLiteral("Payload: %1 chars").arg(QStringLiteral("POWER=ON %1\n").arg(kSecret).size());
        // g2 is third in the group, index 2, which the log marks as [2]; the datagram carries 2 +
        // 1.
        QTest::newRow("group member: the group's template for its index")
            << "g2" << Input::space << true << "udp:ROUTE 3" << "  [2] >>> g2 (THIS BUTTON)";
        // The override replaces the group's template but keeps its index mapping, so SRC {{input}}
        // becomes SRC 2.
        QTest::newRow("group member with an override: its payload as the template")
            << "g1" << Input::enter << true << "udp:SRC 2" << "Command: source (Protocol.udp)";
        QTest::newRow("HTTP with a variable in the URL")
            << "http" << Input::mouse << true << "http:/api/power?state=on" << "=== Button Press ===";
        QTest::newRow("macro wins over the command") << "macroOk" << Input::space << true << "udp:MACRO RAN;!udp:NEVER"
                                                     << "";
        QTest::newRow("macro that fails shows the failure") << "macroFails" << Input::mouse << false << "" << "";
        // The variable is set although the press ends as a failure: there is no command or macro
        // to run.
        QTest::newRow("only a variable: set, then failure")
            << "varOnly" << Input::enter << false << "var:mode=music" << "";
        QTest::newRow("empty target refused")
            << "noTarget" << Input::mouse << false << ""
            << "LayoutButton: Cannot execute command \"Nowhere\" - no target IP specified";
        QTest::newRow("no target: the device's address") << "toDevice" << Input::mouse << true << "udp:DEVICE" << "";
        QTest::newRow("the queue's failure") << "badPort" << Input::space << false << ""
                                             << "Error executing command: Command \"Bad port\": port 0 is outside 1-65535";
    }
    void pressPaths()
    {
        QFETCH(QString, id);
        QFETCH(Input, input);
        QFETCH(bool, success);
        QFETCH(QString, expect);
        QFETCH(QString, logged);
        // Has to exist before the press, or the first lines of the press block would be missed.
        test::LogCapture log;
        m_udp.received.clear();
        m_http.clearRecords();
        QWidget *control = m_host->control(id);
        QVERIFY(control);

        press(control, input);
        // The frame appears when the outcome is known, so for network commands this also waits for
        // the reply; hence the longer timeout.
        QTRY_COMPARE_WITH_TIMEOUT(ButtonFeedback::frames(m_host.get()).size(), 1, 10000);
        // Frames remove themselves after a while, so the pointer is used at once, before the event
        // loop runs again.
        FeedbackFrame *frame = ButtonFeedback::frames(m_host.get()).first();
        QCOMPARE(frame->success(), success);
        // The frame is a child of the host, so the control's position is mapped to the host before
        // comparing.
        QCOMPARE(frame->geometry(), QRect(control->mapTo(m_host.get(), QPoint()), control->size()));

        for (const QString &check : expect.split(u';', Qt::SkipEmptyParts)) {
            // Takes everything after the first colon, so "http:/api/power?state=on" gives
            // /api/power?state=on.
            const QString value = check.section(u':', 1);
            // Datagrams and requests are polled, since a peer may read them after the frame shows.
            // "!udp:" looks once, which is why its row lists the datagram that must arrive first.
            // Variables are compared at once: they are set before the outcome is reported.
            if (check.startsWith(QLatin1String("udp:")))
                QTRY_VERIFY2(datagrams().contains(value), qPrintable(datagrams().join(u'|')));
            else if (check.startsWith(QLatin1String("!udp:")))
                QVERIFY2(!datagrams().contains(value), qPrintable(datagrams().join(u'|')));
            else if (check.startsWith(QLatin1String("http:")))
                QTRY_VERIFY2(httpTargets().contains(value), qPrintable(httpTargets().join(u'|')));
            else if (check.startsWith(QLatin1String("var:")))
                QCOMPARE(variableText(value.section(u'=', 0, 0)), value.section(u'=', 1));
        }
        if (!logged.isEmpty())
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
        // Runs for every row, not just the login, since the captured log may also hold lines of
        // the shared connection.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kSecret), qPrintable(line));
    }

    // Without the press category asked for, a press logs no block and still sends.
    void pressBlockOnlyWhenAsked()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("kelzo.layout.press.info=false"));
        test::LogCapture log;
        m_udp.received.clear();
        press(m_host->control(QStringLiteral("g2")), Input::space);
        QTRY_VERIFY2(datagrams().contains(QStringLiteral("ROUTE 3")), qPrintable(datagrams().join(u'|')));
        // Waits for the outcome as well, so the captured log covers the whole press.
        QTRY_COMPARE_WITH_TIMEOUT(ButtonFeedback::frames(m_host.get()).size(), 1, 10000);
        QLoggingCategory::setFilterRules(QStringLiteral("kelzo.layout.press.info=true"));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(QLatin1String("=== Button Press ===")), qPrintable(line));
    }

    void selectedLookFollowsTheVariable()
    {
        auto *power = m_host->control<LayoutButton>(QStringLiteral("power"));
        auto *music = m_host->control<LayoutButton>(QStringLiteral("varOnly"));
        // Set from outside, without a press: the button whose selectionValue equals the variable
        // has to follow.
        m_host->variables().getVariable(QStringLiteral("mode"))->setValue(Json("music"));
        QVERIFY(music->isSelected() && music->look().isSelected);
        QVERIFY(!power->isSelected());
        QTest::mouseClick(power, Qt::LeftButton, {}, power->rect().center());
        // Compared straight after the click, while the command is still out: the press sets the
        // variable to "cinema" first.
        QVERIFY(power->look().isSelected);
        QVERIFY(!music->look().isSelected);
        // Lets the login finish here, so its frame cannot turn up in the next test.
        QTRY_COMPARE_WITH_TIMEOUT(ButtonFeedback::frames(m_host.get()).size(), 1, 10000);
    }

    // The frames: drawn over the control, clicks go through them, both a
    // success and a failure show (the later on top), dismissAll takes all.
    void framesLetClicksThroughAndGoAway()
    {
        auto *music = m_host->control<LayoutButton>(QStringLiteral("varOnly"));
        ButtonFeedback::showSuccess(music, true);
        ButtonFeedback::showFailure(music, true);
        // With false as the second argument no frame is made, so three calls leave two frames.
        ButtonFeedback::showFailure(music, false);
        const auto frames = ButtonFeedback::frames(m_host.get());
        QCOMPARE(frames.size(), 2);
        QVERIFY(frames.at(0)->success() && !frames.at(1)->success());
        QCOMPARE(m_host->childAt(music->mapTo(m_host.get(), QPoint(3, 3))), music);
        // Later siblings are painted over earlier ones, so the order among the children is the
        // stacking order.
        QVERIFY(m_host->children().indexOf(frames.at(1)) > m_host->children().indexOf(frames.at(0)));
        test::saveScreenshot(m_host.get(), QStringLiteral("layout_button_frames"));

        // Moves the variable off "music", so that only the click below can bring that value back.
        m_host->variables().getVariable(QStringLiteral("mode"))->setValue(Json("x"));
        QTest::mouseClick(music, Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(variableText(QStringLiteral("mode")), QStringLiteral("music"));
        // The click adds a failure frame of its own, as the button has no command; the two already
        // there stay.
        QCOMPARE(ButtonFeedback::frames(m_host.get()).size(), 3);

        ButtonFeedback::dismissAll();
        QVERIFY(ButtonFeedback::frames(m_host.get()).isEmpty());
        ButtonFeedback::showSuccess(music, true);
        QTRY_VERIFY_WITH_TIMEOUT(ButtonFeedback::frames(m_host.get()).isEmpty(), FeedbackFrame::kDurationMs * 4);
    }

    // A button that is gone when its reply arrives shows nothing.
    void goneBeforeTheReply()
    {
        m_udp.received.clear();
        QWidget *control = m_host->control(QStringLiteral("g0"));
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        // Replaces the control while its command is still out. The control pointer is not to be
        // used after this.
        m_host->rebuild(QStringLiteral("g0"));
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("ROUTE 1")});
        // One more pass of the event loop gives a late outcome the chance to show a frame.
        QCoreApplication::processEvents();
        QVERIFY(ButtonFeedback::frames(m_host.get()).isEmpty());
    }

    void noFramesWhileTheLayoutHasThemOff()
    {
        auto layout = pressLayout(m_echo->port(), m_udp.port(), m_http.port());
        // This button would otherwise show a failure frame, so an empty list below is due to the
        // missing flag.
        layout->metadata.reset();
        test::LayoutPageHost quiet(m_sandbox.context(), layout);
        quiet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&quiet));
        QWidget *control = quiet.control(QStringLiteral("varOnly"));
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        QCOMPARE(quiet.variables().getVariableValue(QStringLiteral("mode")), Json("music"));
        QVERIFY(ButtonFeedback::frames(&quiet).isEmpty());
    }
};

// The class has Q_OBJECT and is declared in a .cpp, so its moc output is included at the end.
QTEST_MAIN(TestLayoutButtonPeer)
#include "tst_layout_button_peer.moc"
