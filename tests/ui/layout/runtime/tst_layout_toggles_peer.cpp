// Toggle buttons and toggle groups on a one-page host against a loopback UDP
// receiver: a toggle steps only after its edge command succeeded, a held
// toggle sends its start command on press and its stop command on release,
// cancel or disposal, a toggle group selects a segment once its command
// succeeded; the mouse and the keyboard work alike, edit mode not at all.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_model.h"
#include "peers/udp_receiver_peer.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/sandbox.h"
#include "support/ui/layout_page_host.h"
#include "ui/base/theme.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/layout_toggle_button.h"
#include "ui/layout/runtime/layout_toggle_group.h"

#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::test::kLoopbackIp;

namespace {

// The id doubles as the display name, and the payload is sent as text to the loopback address. The
// port is that of the receiver, so each datagram that arrives names the command that sent it.
LayoutCommand udp(const char *id, const char *payload, quint16 port)
{
    return LayoutCommand::custom(QString::fromLatin1(id), QString::fromLatin1(id), Protocol::udp,
                                 QString::fromLatin1(payload), PayloadFormat::string, kLoopbackIp, port);
}

// Builds a fresh model on each call, so a second page starts from the initial values whatever was
// done on the first.
std::shared_ptr<LayoutModel> toggleLayout(quint16 udpPort)
{
    auto layout = std::make_shared<LayoutModel>();
    layout->metadata = Json{{"showFeedbackBubbles", true}};
    for (const auto &[id, value] : {std::pair{"power", "off"}, std::pair{"motion", "idle"}, std::pair{"input", " 1"}})
        layout->variables << std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id),
                                                              VariableType::string, Json(value));
    // "{{slot}}" is filled from the group's value mappings, so selecting the second segment sends
    // "INPUT 2". "badPort" has port 0, which is refused before anything is sent; it is the command
    // that reliably fails.
    layout->commands << udp("powerOn", "POWER ON", udpPort) << udp("back", "BACK TO A", udpPort)
                     << udp("start", "START", udpPort) << udp("stop", "STOP", udpPort)
                     << udp("input2", "INPUT {{slot}}", udpPort)
                     << LayoutCommand::custom(QStringLiteral("badPort"), QStringLiteral("Bad port"), Protocol::udp,
                                              QStringLiteral("x"), PayloadFormat::string, kLoopbackIp, 0);
    auto page = std::make_shared<OperationPage>(QStringLiteral("p1"), QStringLiteral("Main"));
    page->canvasWidth = 640;
    page->canvasHeight = 240;
    const auto make = [](Json object) { return createComponentFromJson(object); };
    // The command at position i belongs to the step that leaves state i. For "power" that is
    // powerOn from Off to On and badPort from On to Off; "cycle" sends only on its last step, from
    // C to A. In the group, position i belongs to selecting segment i instead.
    page->components = {
        make({{"type", "toggleButton"}, {"id", "power"}, {"x", 20}, {"y", 20}, {"width", 120}, {"height", 48},
              {"stateLabels", {"Off", "On"}}, {"stateValues", {"off", "on"}}, {"commandIdsOnEdge", {"powerOn", "badPort"}},
              {"variableId", "power"}}),
        make({{"type", "toggleButton"}, {"id", "cycle"}, {"x", 160}, {"y", 20}, {"width", 120}, {"height", 48},
              {"stateLabels", {"A", "B", "C"}}, {"stateValues", {"a", "b", "c"}},
              {"commandIdsOnEdge", {nullptr, nullptr, "back"}}}),
        make({{"type", "toggleButton"}, {"id", "hold"}, {"x", 300}, {"y", 20}, {"width", 140}, {"height", 48},
              {"stateLabels", {"Idle", "Moving"}}, {"stateValues", {"idle", "moving"}},
              {"commandIdsOnEdge", {"start", "stop"}}, {"variableId", "motion"}, {"pressAndHold", true}}),
        make({{"type", "toggleGroup"}, {"id", "inputs"}, {"x", 20}, {"y", 100}, {"width", 300}, {"height", 40},
              {"labels", {"HDMI 1", "HDMI 2", "HDMI 3"}}, {"stateValues", {"1", "2", "3"}},
              {"selectCommandIds", {nullptr, "input2", "badPort"}}, {"variableId", "input"},
              {"customValueMappings", {{"slot", 2}}}}),
    };
    layout->pages << page;
    return layout;
}

// The ways a held toggle can end. Each of them must send the stop command, or whatever was started
// would keep running.
enum class HoldEnd { mouse, space, hidden, disposed };

} // namespace

// Lets the test table store the enum in a QVariant for addColumn() and QFETCH. The macro
// specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(HoldEnd)

class TestLayoutTogglesPeer : public QObject
{
    Q_OBJECT

    test::Sandbox m_sandbox;
    test::UdpReceiverPeer m_udp;
    // One page serves all tests except the edit mode one, so variable values carry over. A test
    // that adds steps must leave its control in a state that the later ones and further data rows
    // can start from.
    std::unique_ptr<test::LayoutPageHost> m_host;

    // The texts in order of arrival since init() last cleared them. Comparing the whole list
    // therefore also catches datagrams that should not have been sent.
    QStringList datagrams() const
    {
        QStringList texts;
        for (const QByteArray &bytes : m_udp.received)
            texts << QString::fromUtf8(bytes);
        return texts;
    }
    Json value(const char *id) const { return m_host->variables().getVariableValue(QString::fromLatin1(id)); }
    // One entry for each feedback frame on the page, true for success. Frames stay in the list
    // until dismissed, so a second command extends it, as in {true, false}.
    QList<bool> frameOutcomes() const
    {
        QList<bool> outcomes;
        for (FeedbackFrame *frame : ButtonFeedback::frames(m_host.get()))
            outcomes << frame->success();
        return outcomes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        applyTheme(*qApp);
        // The receiver must have its port before the layout is built, since the commands carry
        // that port number.
        QVERIFY(m_udp.isBound());
        m_host = std::make_unique<test::LayoutPageHost>(m_sandbox.context(), toggleLayout(m_udp.port()));
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanupTestCase() { m_host.reset(); }
    // Runs before each test function and each data row, so frames and datagrams from the previous
    // one cannot satisfy a check in the next.
    void init()
    {
        ButtonFeedback::dismissAll();
        m_udp.received.clear();
    }

    void toggleStepsOnlyAfterItsCommandSucceeded()
    {
        auto *power = m_host->control<LayoutToggleButton>(QStringLiteral("power"));
        QCOMPARE(power->label(), QStringLiteral("Off"));
        QTest::mouseClick(power, Qt::LeftButton, {}, power->rect().center());
        // Sent, not yet answered: the state still shows.
        QCOMPARE(power->label(), QStringLiteral("Off"));
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("POWER ON")});
        QTRY_COMPARE(power->label(), QStringLiteral("On"));
        QCOMPARE(value("power"), Json("on"));
        QTRY_COMPARE(frameOutcomes(), QList<bool>{true});

        // Capturing starts only now, so the message found below must come from the second, failing
        // press.
        test::LogCapture log;
        power->setFocus(Qt::TabFocusReason);
        QTest::keyClick(power, Qt::Key_Return);
        // The failure has to be reported before the label is checked. Checked earlier, "On" would
        // also hold for a command that is still under way and might yet succeed.
        QTRY_COMPARE(frameOutcomes(), (QList<bool>{true, false}));
        QCOMPARE(power->label(), QStringLiteral("On"));
        QCOMPARE(value("power"), Json("on"));
        QVERIFY(log.contains(QStringLiteral("LayoutToggleButton: Command \"Bad port\": port 0 is outside 1-65535")));
    }

    // Edges without a command step at once and show no frame; the last edge
    // of three leads back to the first state.
    void threeStatesCycle()
    {
        auto *cycle = m_host->control<LayoutToggleButton>(QStringLiteral("cycle"));
        // This toggle has no variable, so its position is its own and starts at the first state.
        QCOMPARE(cycle->activeIndex(), 0);
        QTest::mouseClick(cycle, Qt::LeftButton, {}, cycle->rect().center());
        QCOMPARE(cycle->label(), QStringLiteral("B"));
        cycle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cycle, Qt::Key_Space);
        QCOMPARE(cycle->label(), QStringLiteral("C"));
        // Checked before the third step, which has a command and so may show a frame.
        QVERIFY(ButtonFeedback::frames(m_host.get()).isEmpty());
        QTest::keyClick(cycle, Qt::Key_Space);
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("BACK TO A")});
        QTRY_COMPARE(cycle->label(), QStringLiteral("A"));
    }

    void holdSendsStartThenStop_data()
    {
        QTest::addColumn<HoldEnd>("end");
        QTest::newRow("mouse button") << HoldEnd::mouse;
        QTest::newRow("space held") << HoldEnd::space;
        QTest::newRow("cancelled: the control hidden") << HoldEnd::hidden;
        QTest::newRow("the page closed while held") << HoldEnd::disposed;
    }
    void holdSendsStartThenStop()
    {
        QFETCH(HoldEnd, end);
        // Looked up in each row, because the row that rebuilds the page may leave an earlier
        // pointer invalid.
        auto *hold = m_host->control<LayoutToggleButton>(QStringLiteral("hold"));
        QVERIFY(hold->usesPressAndHold());
        if (end == HoldEnd::space) {
            hold->setFocus(Qt::TabFocusReason);
            QTest::keyPress(hold, Qt::Key_Space);
            // The keyboard's repeats change nothing.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
            // Built by hand because the auto-repeat flag has to be set. The single START expected
            // below shows that the repeat did not send the command again.
            QCoreApplication::sendEvent(hold, &repeat);
        } else {
            QTest::mousePress(hold, Qt::LeftButton, {}, hold->rect().center());
        }
        // The state shows at once, before any reply.
        QCOMPARE(value("motion"), Json("moving"));
        QCOMPARE(hold->label(), QStringLiteral("Moving"));
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("START")});

        switch (end) {
        case HoldEnd::mouse:
            QTest::mouseRelease(hold, Qt::LeftButton, {}, hold->rect().center());
            break;
        case HoldEnd::space:
            QTest::keyRelease(hold, Qt::Key_Space);
            break;
        case HoldEnd::hidden:
            hold->hide();
            break;
        case HoldEnd::disposed:
            // Rebuilding takes the held control away without a release event. The pointer "hold"
            // must not be used after this; of the steps below, only the hidden row uses it.
            m_host->rebuild(QStringLiteral("hold"));
            break;
        }
        // Checked without waiting: the variable returns to "idle" as soon as the hold ends, not
        // when the stop command is answered.
        QCOMPARE(value("motion"), Json("idle"));
        QTRY_COMPARE(datagrams(), (QStringList{QStringLiteral("START"), QStringLiteral("STOP")}));
        // The page is shared, so the control has to be visible again for the next row.
        if (end == HoldEnd::hidden)
            hold->show();
        // Frames are expected only where the hold ended with a release, one for the start and one
        // for the stop. The other rows take the control off the screen, so they check the
        // datagrams alone.
        if (end == HoldEnd::mouse || end == HoldEnd::space)
            QTRY_COMPARE(frameOutcomes(), (QList<bool>{true, true}));
    }

    void groupSelectsOnlyAfterItsCommandSucceeded()
    {
        auto *group = m_host->control<LayoutToggleGroup>(QStringLiteral("inputs"));
        // " 1" in the variable matches the state value "1".
        QCOMPARE(group->selectedIndex(), 0);
        // The selected segment sends nothing again.
        QTest::mouseClick(group, Qt::LeftButton, {}, group->segmentRect(0).center().toPoint());
        QTest::mouseClick(group, Qt::LeftButton, {}, group->segmentRect(1).center().toPoint());
        // Read before the event loop has run, so the command cannot have been answered and the old
        // segment must still be selected.
        QCOMPARE(group->selectedIndex(), 0);
        QTRY_COMPARE(datagrams(), QStringList{QStringLiteral("INPUT 2")});
        QTRY_COMPARE(group->selectedIndex(), 1);
        QCOMPARE(value("input"), Json("2"));
        QTRY_COMPARE(frameOutcomes(), QList<bool>{true});

        QTest::mouseClick(group, Qt::LeftButton, {}, group->segmentRect(2).center().toPoint());
        // Waiting for the failed frame first makes the next check count: the selection stayed at 1
        // after the failure, not merely before it.
        QTRY_COMPARE(frameOutcomes(), (QList<bool>{true, false}));
        QCOMPARE(group->selectedIndex(), 1);

        // From the keyboard: Left to the first segment, which has no command.
        group->setFocus(Qt::TabFocusReason);
        // Going left from segment 1 or 2, three presses are more than needed. Ending at 0 shows
        // that the position stops at the first segment instead of wrapping round to the last.
        QTest::keyClick(group, Qt::Key_Left);
        QTest::keyClick(group, Qt::Key_Left);
        QTest::keyClick(group, Qt::Key_Left);
        QCOMPARE(group->keyboardIndex(), 0);
        QTest::keyClick(group, Qt::Key_Space);
        QCOMPARE(group->selectedIndex(), 0);
        // The group writes its own state value, so the variable now holds "1" without the space it
        // had at the start.
        QCOMPARE(value("input"), Json("1"));
        QCOMPARE(datagrams(), QStringList{QStringLiteral("INPUT 2")});
    }

    void editModeIsInert()
    {
        test::LayoutPageHost::Options options;
        options.editMode = true;
        // A page of its own from a new layout, so the expected "Off", "idle" and segment 0 do not
        // depend on the earlier tests. It shares the receiver, which init() has just emptied.
        test::LayoutPageHost editing(m_sandbox.context(), toggleLayout(m_udp.port()), options);
        editing.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editing));
        auto *power = editing.control<LayoutToggleButton>(QStringLiteral("power"));
        auto *hold = editing.control<LayoutToggleButton>(QStringLiteral("hold"));
        auto *group = editing.control<LayoutToggleGroup>(QStringLiteral("inputs"));
        QTest::mouseClick(power, Qt::LeftButton, {}, power->rect().center());
        // A press without a release is enough here, since a held toggle outside edit mode sends
        // its start command and changes its variable on the press.
        QTest::mousePress(hold, Qt::LeftButton, {}, hold->rect().center());
        QTest::mouseClick(group, Qt::LeftButton, {}, group->segmentRect(1).center().toPoint());
        QCOMPARE(power->label(), QStringLiteral("Off"));
        QCOMPARE(editing.variables().getVariableValue(QStringLiteral("motion")), Json("idle"));
        QCOMPARE(group->selectedIndex(), 0);
        // Without focus the control cannot be reached from the keyboard either.
        QCOMPARE(power->focusPolicy(), Qt::NoFocus);
        // Gives work queued by the clicks a chance to run before the receiver is checked for
        // silence.
        QCoreApplication::processEvents();
        QVERIFY(datagrams().isEmpty());
    }
};

QTEST_MAIN(TestLayoutTogglesPeer)
#include "tst_layout_toggles_peer.moc"
