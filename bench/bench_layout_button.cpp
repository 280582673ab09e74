// Click to bytes: the time from a mouse click on a layout button until the
// bytes of its command reach a loopback TCP peer over a pooled connection,
// printed beside the queue's own press-to-bytes time (the command handed to
// the queue directly) measured in the same run, and the press-to-bytes time of
// a layout's command carrying its own transport profile and layout.
#include "core/common/log.h"
#include "loopback_peer.h"
#include "core/layout/exec/command_executor.h"
#include "ui/app/theme.h"
#include "ui/layout/runtime/layout_button.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QCoro/QCoroTask>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::layout;
using kelzo::bench::LoopbackPeer;
using kelzo::bench::spinUntil;

namespace {

double g_queueUs = 0;
double g_clickUs = 0;
double g_layoutCommandUs = 0;

LayoutCommand powerOn(quint16 port)
{
    return LayoutCommand::custom(QStringLiteral("p"), QStringLiteral("Power on"), Protocol::tcp,
                                 QStringLiteral("POWER ON\r\n"), PayloadFormat::string, QStringLiteral("127.0.0.1"),
                                 port);
}

void BM_QueueToBytesPooled(benchmark::State &state)
{
    LoopbackPeer peer;
    CommandExecutor executor;
    const auto command = powerOn(peer.port());
    QCoro::waitFor(executor.queue(command));
    spinUntil([&] { return !executor.isBusy(); });
    QElapsedTimer pressed;
    qint64 nanos = 0;
    for (auto _ : state) {
        const qint64 want = peer.received + 10;
        pressed.start();
        auto task = executor.queue(command);
        spinUntil([&] { return peer.received >= want; });
        nanos += pressed.nsecsElapsed();
        state.PauseTiming();
        QCoro::waitFor(std::move(task));
        spinUntil([&] { return !executor.isBusy(); });
        state.ResumeTiming();
    }
    g_queueUs = double(nanos) / 1000.0 / double(state.iterations());
    executor.tcpConnections().closeAll();
}

// A layout's command as a button sends it: its own transport profile, and
// the layout device and variables it runs for.
void BM_LayoutCommandToBytesPooled(benchmark::State &state)
{
    LoopbackPeer peer;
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
    QElapsedTimer pressed;
    qint64 nanos = 0;
    for (auto _ : state) {
        const qint64 want = peer.received + 10;
        pressed.start();
        auto task = executor.queue(command, std::nullopt, std::nullopt, context);
        spinUntil([&] { return peer.received >= want; });
        nanos += pressed.nsecsElapsed();
        state.PauseTiming();
        QCoro::waitFor(std::move(task));
        spinUntil([&] { return !executor.isBusy(); });
        state.ResumeTiming();
    }
    g_layoutCommandUs = double(nanos) / 1000.0 / double(state.iterations());
    executor.tcpConnections().closeAll();
}

void BM_ClickToBytesPooled(benchmark::State &state)
{
    LoopbackPeer peer;
    CommandExecutor executor;
    QWidget window;
    window.resize(300, 200);
    LayoutButtonInputs inputs;
    inputs.component = ButtonComponent(QStringLiteral("b"), QStringLiteral("Power"), 20, 20, 140, 48);
    inputs.command = powerOn(peer.port());
    ControlRuntime runtime;
    runtime.executor = &executor;
    runtime.deviceIp = QStringLiteral("127.0.0.1");
    auto *button = new LayoutButton(inputs, runtime, &window);
    button->setGeometry(20, 20, 140, 48);
    window.show();
    const QPoint centre = button->rect().center();
    // The first click opens the pooled connection.
    qint64 want = peer.received + 10;
    QTest::mouseClick(button, Qt::LeftButton, {}, centre);
    spinUntil([&] { return peer.received >= want && !executor.isBusy(); });
    QElapsedTimer clicked;
    qint64 nanos = 0;
    for (auto _ : state) {
        want = peer.received + 10;
        clicked.start();
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        spinUntil([&] { return peer.received >= want; });
        nanos += clicked.nsecsElapsed();
        state.PauseTiming();
        spinUntil([&] { return !executor.isBusy(); });
        state.ResumeTiming();
    }
    g_clickUs = double(nanos) / 1000.0 / double(state.iterations());
    executor.tcpConnections().closeAll();
}

} // namespace

BENCHMARK(BM_QueueToBytesPooled)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_LayoutCommandToBytesPooled)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_ClickToBytesPooled)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(60);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    applyTheme(app);
    // The program's own log print, throttled as it is when the program runs.
    installLogHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_queueUs > 0 && g_clickUs > 0)
        std::printf("click-to-bytes (layout button, pooled TCP) %.1f us, queue press-to-bytes %.1f us: the button "
                    "adds %.1f us\n",
                    g_clickUs, g_queueUs, g_clickUs - g_queueUs);
    if (g_layoutCommandUs > 0)
        std::printf("press-to-bytes of a layout command with its own profile, device and variables %.1f us\n",
                    g_layoutCommandUs);
    return 0;
}
