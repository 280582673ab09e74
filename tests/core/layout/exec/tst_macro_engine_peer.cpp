// Macros run against loopback peers: loops, conditions, variable changes,
// replies read back into variables, dialog steps, sub-macros and page jumps;
// a macro that runs forever is stopped while the queue goes on serving other
// devices; timer macros neither overlap nor survive their page.
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/macros/macro_engine.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/scheduler/scheduler_host.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/variable_manager.h"
#include "peers/socat_echo_peer.h"
#include "peers/udp_receiver_peer.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/quick_executor.h"
#include "support/wait_task.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::kLoopbackIp;
using test::quickSettings;
using test::waitTask;

namespace {

// Answers HTTP commands with a JSON body, as a device's web server would.
class StandInHttpSender : public CommandTransport
{
public:
    QList<LayoutCommand> sent;
    Protocol protocol() const override { return Protocol::http; }
    quint16 defaultPort() const override { return 80; }
    QCoro::Task<CommandResponse> send(CommandRequest request) override
    {
        sent << request.command;
        const QString body = QStringLiteral("{\"status\":{\"power\":\"standby\",\"inputs\":[1,2]}}");
        co_return CommandResponse{QStringLiteral("HTTP GET response (200): ") + body, 200, body};
    }
};

LayoutCommand udpCommand(const QString &id, const QString &payload, quint16 port)
{
    return LayoutCommand::custom(id, id, Protocol::udp, payload, PayloadFormat::string, kLoopbackIp, port);
}

LayoutMacro macroFrom(const Json &object)
{
    return LayoutMacro::fromJson(object);
}

Json step(std::initializer_list<std::pair<const std::string, Json>> fields)
{
    Json object = Json::object();
    for (const auto &[key, value] : fields)
        object[key] = value;
    return object;
}

std::shared_ptr<LayoutVariable> addVariable(VariableManager &vars, const char *id, VariableType type, Json value = Json())
{
    auto variable = std::make_shared<LayoutVariable>(QString::fromLatin1(id), QString::fromLatin1(id), type, value);
    vars.addVariable(variable);
    return variable;
}

QStringList datagrams(const test::UdpReceiverPeer &peer)
{
    QStringList texts;
    for (const QByteArray &bytes : peer.received)
        texts << QString::fromUtf8(bytes);
    return texts;
}

QHash<QString, LayoutMacro> macroMap(const QList<LayoutMacro> &macros)
{
    QHash<QString, LayoutMacro> map;
    for (const LayoutMacro &macro : macros)
        map.insert(macro.id, macro);
    return map;
}

} // namespace

class TestMacroEnginePeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStepKindAgainstPeers()
    {
        test::SocatEchoPeer echo;
        if (!echo.isListening())
            QSKIP("socat is not installed (package socat)");
        test::UdpReceiverPeer udp;
        QVERIFY(udp.isBound());
        CommandExecutor executor(nullptr, quickSettings());
        StandInHttpSender http;
        executor.registerTransport(&http);
        VariableManager vars;
        auto count = addVariable(vars, "count", VariableType::number, 0);
        auto power = addVariable(vars, "power", VariableType::string);
        auto vol = addVariable(vars, "vol", VariableType::number);
        auto reply = addVariable(vars, "reply", VariableType::string);
        auto version = addVariable(vars, "version", VariableType::string);

        QHash<QString, LayoutCommand> commands;
        commands.insert(QStringLiteral("level"), udpCommand(QStringLiteral("level"), QStringLiteral("VOL {{level}} {{var:count}}"), udp.port()));
        CustomCommandOptions pooled;
        pooled.connectionStrategy = ConnectionStrategy::tcpPersistent;
        pooled.tcpTransportProfile = QStringLiteral("{\"response\":{\"waitAfterSendMs\":150}}");
        commands.insert(QStringLiteral("query"),
                        LayoutCommand::custom(QStringLiteral("query"), QStringLiteral("Query"), Protocol::tcp,
                                              QStringLiteral("POWER=ON VOL=35\n"), PayloadFormat::string, kLoopbackIp,
                                              echo.port(), pooled));
        commands.insert(QStringLiteral("status"),
                        LayoutCommand::custom(QStringLiteral("status"), QStringLiteral("Status"), Protocol::http,
                                              QString(), PayloadFormat::string, kLoopbackIp, 80));

        const Json dialog = {{"port", echo.port()}, {"connectionStrategy", "tcpPersistent"}};
        Json send = dialog;
        send["payload"] = "version 4.2";
        Json wait = dialog;
        wait["pattern"] = "version";
        wait["timeoutMs"] = 3000;
        Json capture = dialog;
        capture["captureVariableId"] = "version";
        capture["capturePattern"] = "version ([\\d.]+)";

        const LayoutMacro macro = macroFrom(
            {{"id", "main"},
             {"name", "Main"},
             {"variables", Json::array({{{"id", "lv"}, {"name", "Level"}, {"initialValue", 2.0}, {"placeholderName", "level"}}})},
             {"steps",
              Json::array({
                  step({{"loopType", "for"}, {"loopCount", 3}, {"loopStart", 10}, {"loopStep", 5}, {"loopVariableId", "count"},
                        {"bodySteps", Json::array({step({{"commandId", "level"}})})}}),
                  step({{"setVariableId", "lv"}, {"setVariableOperation", "increment"}, {"setVariableValue", 0.5}}),
                  step({{"commandId", "level"}, {"placeholderOverrides", {{"level", {{"type", "macroVar"}, {"variableId", "lv"}}}}}}),
                  step({{"commandId", "query"},
                        {"responseParsingRules", {{"power", {{"pattern", "POWER=(\\w+)"}}}, {"vol", {{"pattern", "VOL=(\\d+)"}}}}}}),
                  step({{"commandId", "status"},
                        {"condition", {{"variableId", "power"}, {"operator", "equals"}, {"value", "ON"}}},
                        {"responseParsingRules", {{"reply", {{"jsonPath", "status.power"}}}}}}),
                  step({{"setVariableId", "reply"}, {"setVariableValue", "never"},
                        {"condition", {{"variableId", "power"}, {"operator", "equals"}, {"value", "OFF"}}}}),
                  step({{"stepType", "tcpSend"}, {"parameters", send}}),
                  step({{"stepType", "tcpWaitFor"}, {"parameters", wait}}),
                  step({{"stepType", "tcpCapture"}, {"parameters", capture}}),
                  step({{"macroId", "sub"}}),
                  step({{"macroId", "sub"}}),
                  step({{"stepType", "pageJump"}, {"targetPageId", " p2 "}}),
              })}});
        const LayoutMacro sub = macroFrom(
            {{"id", "sub"}, {"name", "Sub"}, {"steps", Json::array({step({{"setVariableId", "count"}, {"setVariableOperation", "decrement"}})})}});

        QStringList jumps;
        MacroEngine engine(&executor, commands, kLoopbackIp, std::nullopt, macroMap({macro, sub}),
                           [&jumps](const QString &page) { jumps << page; return true; }, &vars);
        QVERIFY(waitTask(engine.executeMacro(QStringLiteral("main")), std::chrono::milliseconds(20000)));

        QCOMPARE(datagrams(udp), (QStringList{"VOL 2 10", "VOL 2 15", "VOL 2 20", "VOL 2.5 25"}));
        QCOMPARE(count->value(), Json(23)); // 25 after the loop, twice one less by the sub-macro
        QCOMPARE(power->value(), Json("ON"));
        QCOMPARE(vol->value(), Json(35));
        QCOMPARE(reply->value(), Json("standby"));
        QCOMPARE(http.sent.size(), 1);
        QCOMPARE(version->value(), Json("4.2"));
        QCOMPARE(jumps, QStringList{"p2"});
        QVERIFY(!engine.isMacroInProgress(QStringLiteral("main")));
    }

    void waitsAreNeverShort_data()
    {
        QTest::addColumn<QString>("stepJson");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("wait 400 ms") << R"({"delayMs":400})" << 400;
        QTest::newRow("wait 37 ms") << R"({"delayMs":37})" << 37;
        QTest::newRow("TCP delay 100 ms") << R"({"stepType":"tcpDelay","delayMs":100})" << 100;
    }
    // Each run of a macro whose one step is a wait lasts at least that wait
    // (only the lower bound is checked: a loaded machine may take longer).
    void waitsAreNeverShort()
    {
        QFETCH(QString, stepJson);
        QFETCH(int, delayMs);
        CommandExecutor executor(nullptr, quickSettings());
        VariableManager vars;
        const LayoutMacro macro = macroFrom(
            {{"id", "pause"}, {"name", "Pause"}, {"steps", Json::array({Json::parse(stepJson.toStdString())})}});
        MacroEngine engine(&executor, {}, kLoopbackIp, std::nullopt, macroMap({macro}), {}, &vars);
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer clock;
            clock.start();
            QVERIFY(waitTask(engine.executeMacro(QStringLiteral("pause")), std::chrono::milliseconds(10000)));
            const qint64 tookNs = clock.nsecsElapsed();
            QVERIFY2(tookNs >= qint64(delayMs) * 1'000'000,
                     qPrintable(QStringLiteral("run %1 took %2 ms").arg(run).arg(double(tookNs) / 1e6)));
        }
    }

    // A macro's wait runs on a precise timer (a coarse one may end it up to
    // 5 % early, and the device that needs the wait gets less), and ends at
    // once when the engine is invalidated.
    void waitsArePrecise()
    {
        CommandExecutor executor(nullptr, quickSettings());
        VariableManager vars;
        const LayoutMacro macro =
            macroFrom({{"id", "wait"}, {"name", "Wait"}, {"steps", Json::array({step({{"delayMs", 60000}})})}});
        MacroEngine engine(&executor, {}, kLoopbackIp, std::nullopt, macroMap({macro}), {}, &vars);
        auto run = engine.executeMacro(QStringLiteral("wait"));
        MinimumWaitTimer *wait = nullptr;
        QTRY_VERIFY((wait = engine.findChild<MinimumWaitTimer *>(QStringLiteral("macroWaitTimer"))));
        QCOMPARE(wait->timerType(), Qt::PreciseTimer);
        QVERIFY(wait->isActive());
        engine.invalidate();
        QVERIFY(!waitTask(std::move(run), std::chrono::milliseconds(5000)));
        QTRY_VERIFY(!engine.findChild<MinimumWaitTimer *>(QStringLiteral("macroWaitTimer")));
    }

    void failuresAndGuards()
    {
        test::UdpReceiverPeer udp;
        CommandExecutor executor(nullptr, quickSettings());
        VariableManager vars;
        auto after = addVariable(vars, "after", VariableType::number, 0);
        QHash<QString, LayoutCommand> commands{{"ping", udpCommand(QStringLiteral("ping"), QStringLiteral("ping"), udp.port())}};
        const Json bump = step({{"setVariableId", "after"}, {"setVariableOperation", "increment"}});
        const QList<LayoutMacro> macros = {
            macroFrom({{"id", "self"}, {"name", "S"}, {"steps", Json::array({step({{"macroId", "other"}}), bump})}}),
            macroFrom({{"id", "other"}, {"name", "O"}, {"steps", Json::array({step({{"macroId", "self"}})})}}),
            macroFrom({{"id", "unknownCommand"}, {"name", "U"}, {"steps", Json::array({step({{"commandId", "nope"}}), bump})}}),
            macroFrom({{"id", "missingVariable"}, {"name", "M"},
                       {"steps", Json::array({step({{"condition", {{"variableId", "  "}, {"operator", "equals"}, {"value", 1}}}}), bump})}}),
            macroFrom({{"id", "falseCondition"}, {"name", "F"},
                       {"steps", Json::array({step({{"delayMs", 60000}, {"condition", {{"variableId", "after"}, {"operator", "equals"}, {"value", -1}}}}), bump})}}),
            macroFrom({{"id", "badCopy"}, {"name", "B"},
                       {"steps", Json::array({step({{"setVariableId", "after"}, {"setVariableOperation", "copy"}, {"setVariableSourceId", "nope"}}), bump})}}),
            macroFrom({{"id", "once"}, {"name", "1"}, {"disableIfInProgress", true},
                       {"steps", Json::array({step({{"delayMs", 200}, {"commandId", "ping"}})})}}),
            macroFrom({{"id", "off"}, {"name", "Off"}, {"enabled", false}, {"steps", Json::array({bump})}}),
        };
        bool jumpAnswer = false;
        MacroEngine engine(&executor, commands, kLoopbackIp, std::nullopt, macroMap(macros),
                           [&jumpAnswer](const QString &) { return jumpAnswer; }, &vars);
        test::LogCapture log;
        const auto run = [&engine](const char *id) {
            return waitTask(engine.executeMacro(QString::fromLatin1(id)), std::chrono::milliseconds(10000));
        };

        QVERIFY(!run("self"));
        QVERIFY(log.contains(QStringLiteral("MacroEngine: cycle detected at self")));
        QCOMPARE(after->value(), Json(1)); // the failing step does not stop the macro
        QVERIFY(!run("unknownCommand"));
        QCOMPARE(after->value(), Json(2));
        QVERIFY(!run("missingVariable"));
        QCOMPARE(after->value(), Json(2)); // stopped at the step
        QVERIFY(run("falseCondition"));    // skipped without waiting its delay
        QCOMPARE(after->value(), Json(3));
        QVERIFY(!run("badCopy"));
        QVERIFY(log.contains(QStringLiteral("unknown source \"nope\"")));
        QVERIFY(!run("off"));
        QVERIFY(!run("missing"));

        auto first = engine.executeMacro(QStringLiteral("once"));
        QVERIFY(engine.isMacroInProgress(QStringLiteral("once")));
        QVERIFY(run("once")); // skipped at once, counted as success
        QVERIFY(log.contains(QStringLiteral("Macro once already in progress, skipping")));
        QVERIFY(waitTask(std::move(first), std::chrono::milliseconds(10000)));
        QTRY_COMPARE(udp.received.size(), 1);

        const LayoutMacro jump = macroFrom({{"id", "jump"}, {"name", "J"}, {"steps", Json::array({step({{"stepType", "pageJump"}, {"targetPageId", "x"}})})}});
        MacroEngine jumper(&executor, commands, kLoopbackIp, std::nullopt, macroMap({jump}),
                           [&jumpAnswer](const QString &) { return jumpAnswer; }, &vars);
        QVERIFY(!waitTask(jumper.executeMacro(QStringLiteral("jump"))));
    }

    // A login macro run while the queue waits for it sends straight through
    // the sender it is given; nothing of it goes through the queue.
    void directSenderBypassesTheQueue()
    {
        test::UdpReceiverPeer udp;
        VariableManager vars;
        QHash<QString, LayoutCommand> commands{{"user", udpCommand(QStringLiteral("user"), QStringLiteral("u"), udp.port())},
                                               {"pass", udpCommand(QStringLiteral("pass"), QStringLiteral("p"), udp.port())}};
        const LayoutMacro login = macroFrom(
            {{"id", "login"}, {"name", "L"}, {"steps", Json::array({step({{"commandId", "user"}}), step({{"commandId", "pass"}})})}});
        MacroEngine engine(nullptr, commands, kLoopbackIp, std::nullopt, macroMap({login}), {}, &vars);
        QStringList sent;
        engine.setDirectSender([&sent](LayoutCommand command, std::optional<QString>, std::optional<qint64>) -> QCoro::Task<CommandResponse> {
            sent << command.id;
            co_return CommandResponse{QStringLiteral("sent"), std::nullopt, std::nullopt};
        });
        QVERIFY(waitTask(engine.executeMacro(QStringLiteral("login"))));
        QCOMPARE(sent, (QStringList{"user", "pass"}));
        QVERIFY(udp.received.isEmpty());
    }

    void foreverMacroStopsAndQueueServesOthers()
    {
        test::UdpReceiverPeer device;
        test::UdpReceiverPeer other;
        CommandExecutor executor(nullptr, quickSettings());
        VariableManager vars;
        QHash<QString, LayoutCommand> commands{{"tick", udpCommand(QStringLiteral("tick"), QStringLiteral("tick"), device.port())}};
        const LayoutMacro endless = macroFrom(
            {{"id", "forever"}, {"name", "Forever"},
             {"steps", Json::array({step({{"loopType", "for"}, {"loopCount", 1000000000},
                                          {"bodySteps", Json::array({step({{"commandId", "tick"}}), step({{"delayMs", 600000}})})}})})}});
        MacroEngine engine(&executor, commands, kLoopbackIp, std::nullopt, macroMap({endless}), {}, &vars);
        auto run = engine.executeMacro(QStringLiteral("forever"));
        QTRY_COMPARE(device.received.size(), 1);
        QVERIFY(engine.isMacroInProgress(QStringLiteral("forever")));

        engine.invalidate();
        QVERIFY(!waitTask(std::move(run), std::chrono::milliseconds(5000))); // the long wait ends at once
        QVERIFY(!engine.isMacroInProgress(QStringLiteral("forever")));
        QVERIFY(!waitTask(engine.executeMacro(QStringLiteral("forever"))));

        const QString answer = waitTask(executor.queue(udpCommand(QStringLiteral("o"), QStringLiteral("other"), other.port())),
                                        std::chrono::milliseconds(5000));
        QVERIFY(answer.startsWith(QStringLiteral("UDP command sent")));
        QTRY_COMPARE(other.received.size(), 1);
        QCOMPARE(device.received.size(), 1);
        QVERIFY(!executor.blockedWaitingReauth());
    }

    void timerMacrosNeverOverlap()
    {
        CommandExecutor executor(nullptr, quickSettings());
        LayoutModel layout;
        auto starts = std::make_shared<LayoutVariable>(QStringLiteral("starts"), QStringLiteral("starts"), VariableType::number, 0);
        auto ends = std::make_shared<LayoutVariable>(QStringLiteral("ends"), QStringLiteral("ends"), VariableType::number, 0);
        layout.variables = {starts, ends};
        // Each run lasts about three intervals.
        layout.macros = {
            macroFrom({{"id", "slow"}, {"name", "Slow"}, {"trigger", "timer"}, {"intervalSeconds", 1},
                       {"steps", Json::array({step({{"setVariableId", "starts"}, {"setVariableOperation", "increment"}}),
                                              step({{"delayMs", 90}}),
                                              step({{"setVariableId", "ends"}, {"setVariableOperation", "increment"}})})}}),
            macroFrom({{"id", "zero"}, {"name", "Zero"}, {"trigger", "timer"}, {"intervalSeconds", 0}, {"steps", Json::array()}}),
            macroFrom({{"id", "none"}, {"name", "None"}, {"trigger", "timer"}, {"steps", Json::array()}}),
            macroFrom({{"id", "disabled"}, {"name", "D"}, {"trigger", "timer"}, {"intervalSeconds", 1}, {"enabled", false}, {"steps", Json::array()}}),
        };
        ScheduledMacroHost host(&executor, kLoopbackIp, {}, SchedulerSettings{std::chrono::milliseconds(30)});
        int overlaps = 0;
        connect(&starts->observableValue(), &ObservableValue::changed, this, [&] {
            if (starts->value().get<qint64>() - ends->value().get<qint64>() > 1)
                ++overlaps;
        });
        host.rebuild({}, true, layout);
        MacroScheduler *scheduler = host.coordinator()->scheduler();
        QCOMPARE(scheduler->scheduledIds(), QStringList{"slow"}); // 0, missing and disabled are refused

        QTRY_VERIFY_WITH_TIMEOUT(ends->value().get<qint64>() >= 3, 10000);
        QCOMPARE(overlaps, 0);

        // A command or a variable changing keeps the timers; a timer macro changing restarts them.
        auto extra = std::make_shared<LayoutVariable>(QStringLiteral("extra"), QStringLiteral("extra"), VariableType::string);
        layout.variables.append(extra);
        MacroEngine *oldEngine = host.coordinator()->engine();
        host.rebuild({}, false, layout);
        QCOMPARE(host.coordinator()->scheduler(), scheduler);
        QVERIFY(host.coordinator()->engine() != oldEngine);
        QVERIFY(host.coordinator()->variables()->getVariable(QStringLiteral("extra")) == extra);
        layout.variables.removeLast();
        host.rebuild({}, false, layout);
        QVERIFY(!host.coordinator()->variables()->getVariable(QStringLiteral("extra")));
        layout.macros[0].intervalSeconds = 2;
        host.rebuild({}, false, layout);
        QVERIFY(host.coordinator()->scheduler() != scheduler);

        // Closing the page stops the running macro and every later tick.
        QTRY_VERIFY_WITH_TIMEOUT(starts->value() != ends->value(), 10000);
        host.dispose();
        const Json startsAtClose = starts->value();
        const Json endsAtClose = ends->value();
        QTest::qWait(300);
        QCOMPARE(starts->value(), startsAtClose);
        QCOMPARE(ends->value(), endsAtClose);
        QVERIFY(ends->value() != starts->value()); // the run stopped before its last step
    }
};

QTEST_GUILESS_MAIN(TestMacroEnginePeer)
#include "tst_macro_engine_peer.moc"
