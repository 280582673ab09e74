// Click to bytes: the time from a mouse click on a layout button until the
// bytes of its command reach a loopback peer on a thread of its own (a
// pooled TCP connection, a pooled telnet session, UDP), beside the queue's own press-to-bytes time
// (the command handed to the queue directly) and the loopback round trip of
// a plain socket, all measured in one run; and the press-to-bytes time of a
// layout's command carrying its own transport profile and layout.
//
// Each press is timed twice: after the loop slept through the queue's pause,
// set beside the round trip after the same idle time, and with the thread
// and the peer's thread kept awake, set beside the round trip back to back.
#include "loopback_peer.h"
#include "core/layout/exec/command_executor.h"
#include "screen_bench_app.h"
#include "ui/layout/runtime/layout_button.h"

#include <QTest>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::bench::LoopbackPeer;
using kelzo::bench::spinUntil;
using kelzo::bench::UdpPeer;

namespace {

enum Wire { Tcp, Telnet, Udp, kWires };
const char *const kWireNames[kWires] = {"pooled TCP", "pooled telnet", "UDP"};

double g_roundTripUs = 0;
double g_idleRoundTripUs = 0;
// [wire][awake]
double g_queueUs[kWires][2] = {};
double g_clickUs[kWires][2] = {};
double g_layoutCommandUs = 0;

LayoutCommand powerOn(Wire wire, quint16 port)
{
    CustomCommandOptions options;
    if (wire == Tcp)
        options.connectionStrategy = ConnectionStrategy::tcpPersistent;
    else if (wire == Telnet)
        options.connectionStrategy = ConnectionStrategy::telnetPersistent;
    return LayoutCommand::custom(QStringLiteral("p"), QStringLiteral("Power on"), wire == Udp ? Protocol::udp : Protocol::tcp,
                                 QStringLiteral("POWER ON\r\n"), PayloadFormat::string, QStringLiteral("127.0.0.1"), port,
                                 options);
}

// A peer of the wire's kind on its own thread.
struct Peer
{
    explicit Peer(Wire wire)
    {
        if (wire == Udp)
            udp = std::make_unique<bench::PeerOnOwnThread<UdpPeer>>();
        else
            tcp = std::make_unique<bench::PeerOnOwnThread<LoopbackPeer>>();
    }
    quint16 port() const { return udp ? udp->port() : tcp->port(); }
    const bench::PeerCounters &counters() const { return udp ? udp->counters() : tcp->counters(); }
    void keepAwake(bool on) { udp ? udp->keepAwake(on) : tcp->keepAwake(on); }
    std::unique_ptr<bench::PeerOnOwnThread<LoopbackPeer>> tcp;
    std::unique_ptr<bench::PeerOnOwnThread<UdpPeer>> udp;
};

void closeAll(CommandExecutor &executor)
{
    executor.tcpConnections().closeAll();
    executor.telnetConnections().closeAll();
}

void BM_LoopbackRoundTrip(benchmark::State &state)
{
    g_roundTripUs = bench::loopbackRoundTripUs(state, 0);
}

void BM_LoopbackRoundTripAfterIdle(benchmark::State &state)
{
    g_idleRoundTripUs = bench::loopbackRoundTripUs(state, 150);
}

void BM_QueueToBytes(benchmark::State &state)
{
    const Wire wire = Wire(state.range(0));
    const bool awake = state.range(1) != 0;
    Peer peer(wire);
    peer.keepAwake(awake);
    CommandExecutor executor;
    const auto command = powerOn(wire, peer.port());
    QCoro::waitFor(executor.queue(command));
    spinUntil([&] { return !executor.isBusy(); });
    std::optional<QCoro::Task<QString>> task;
    g_queueUs[wire][awake] = bench::timePresses(
        state, awake, peer.counters(), 10, [&] { task.emplace(executor.queue(command)); },
        [&] { return !executor.isBusy(); });
    closeAll(executor);
}

void BM_ClickToBytes(benchmark::State &state)
{
    const Wire wire = Wire(state.range(0));
    const bool awake = state.range(1) != 0;
    Peer peer(wire);
    peer.keepAwake(awake);
    CommandExecutor executor;
    QWidget window;
    window.resize(300, 200);
    LayoutButtonInputs inputs;
    inputs.component = ButtonComponent(QStringLiteral("b"), QStringLiteral("Power"), 20, 20, 140, 48);
    inputs.command = powerOn(wire, peer.port());
    ControlRuntime runtime;
    runtime.executor = &executor;
    runtime.deviceIp = QStringLiteral("127.0.0.1");
    auto *button = new LayoutButton(inputs, runtime, &window);
    button->setGeometry(20, 20, 140, 48);
    window.show();
    const QPoint centre = button->rect().center();
    // The first click opens the pooled connection.
    const qint64 want = peer.counters().received + 10;
    QTest::mouseClick(button, Qt::LeftButton, {}, centre);
    spinUntil([&] { return peer.counters().received >= want && !executor.isBusy(); });
    g_clickUs[wire][awake] = bench::timePresses(
        state, awake, peer.counters(), 10, [&] { QTest::mouseClick(button, Qt::LeftButton, {}, centre); },
        [&] { return !executor.isBusy(); });
    closeAll(executor);
}

// A layout's command as a button sends it: its own transport profile, and
// the layout device and variables it runs for.
void BM_LayoutCommandToBytesPooled(benchmark::State &state)
{
    bench::PeerOnOwnThread<LoopbackPeer> peer;
    CommandExecutor executor;
    VariableManager variables;
    variables.addVariable(std::make_shared<LayoutVariable>(QStringLiteral("reply"), QStringLiteral("reply"),
                                                           VariableType::string, Json("")));
    CommandContext context;
    context.layoutDeviceId = 7;
    context.variables = &variables;
    CustomCommandOptions options;
    options.connectionStrategy = ConnectionStrategy::tcpPersistent;
    options.tcpTransportProfile = QStringLiteral(
        R"j({"send":{"encoding":"utf8"},"ready":{"stripAnsi":true},"response":{"capturePattern":"POWER (\\w+)","captureVariableId":"reply"}})j");
    const auto command = LayoutCommand::custom(QStringLiteral("p"), QStringLiteral("Power on"), Protocol::tcp,
                                               QStringLiteral("POWER ON\r\n"), PayloadFormat::string,
                                               QStringLiteral("127.0.0.1"), peer.port(), options);
    QCoro::waitFor(executor.queue(command, std::nullopt, std::nullopt, context));
    spinUntil([&] { return !executor.isBusy(); });
    std::optional<QCoro::Task<QString>> task;
    g_layoutCommandUs = bench::timePresses(
        state, false, peer.counters(), 10,
        [&] { task.emplace(executor.queue(command, std::nullopt, std::nullopt, context)); },
        [&] { return !executor.isBusy(); });
    executor.tcpConnections().closeAll();
}

} // namespace

BENCHMARK(BM_LoopbackRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(BM_LoopbackRoundTripAfterIdle)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_QueueToBytes)->ArgNames({"wire", "awake"})->ArgsProduct({{Tcp, Telnet, Udp}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_ClickToBytes)->ArgNames({"wire", "awake"})->ArgsProduct({{Tcp, Telnet, Udp}, {0, 1}})->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_LayoutCommandToBytesPooled)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(40);

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv, kelzo::bench::ScreenBenchApp::Log::program);
    kelzo::bench::runBenchmarks(argc, argv);
    if (g_roundTripUs > 0 && g_idleRoundTripUs > 0) {
        std::printf("loopback round trip %.1f us back to back, %.1f us after an idle loop of 150 ms\n", g_roundTripUs,
                    g_idleRoundTripUs);
        for (int wire = 0; wire < kWires; ++wire) {
            for (const bool awake : {true, false}) {
                const double click = g_clickUs[wire][awake];
                const double queue = g_queueUs[wire][awake];
                if (click <= 0 || queue <= 0)
                    continue;
                const double roundTrip = awake ? g_roundTripUs : g_idleRoundTripUs;
                std::printf("%s, %s: click to bytes %.1f us = %.2f round trips (goal: at most 5), queue to bytes "
                            "%.1f us = %.2f round trips (goal: at most 3); the button adds %.1f us\n",
                            kWireNames[wire], awake ? "thread awake, round trip back to back" : "after an idle loop, round trip after one",
                            click, click / roundTrip, queue, queue / roundTrip, click - queue);
            }
        }
    }
    if (g_layoutCommandUs > 0)
        std::printf("press-to-bytes of a layout command with its own profile, device and variables %.1f us\n",
                    g_layoutCommandUs);
    return 0;
}
