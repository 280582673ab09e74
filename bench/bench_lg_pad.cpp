// Press to frame: the time from a mouse click on the LG page's pad until the
// scripted LG TV on loopback has the key's frame, for a request key (Vol +,
// on the main socket) and a navigation key (Up, on the pointer socket),
// printed beside a request-and-reply round trip over the same TLS WebSocket
// to the same TV. The TV reports each frame on a pipe, which is part of both
// press figures.
#include "core/remotes/lg/device.h"
#include "core/remotes/lg/lg_remote_controller.h"
#include "core/remotes/lg/lg_web_os_client.h"
#include "peers/lg/fake_lg_tv.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/remotes/lg/main_page.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_pad.h"

#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace kelzo;
using namespace kelzo::lg;

namespace {

double g_roundTripUs = 0;
double g_requestPressUs = 0;
double g_pointerPressUs = 0;

template <typename Done>
void spinUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lets the reply of the last request be read before the next press.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

std::unique_ptr<test::FakeLgTv> startTv(benchmark::State &state)
{
    auto tv = std::make_unique<test::FakeLgTv>();
    test::FakeLgTv::Config config;
    config.clientKey = QStringLiteral("bench-key");
    const QString problem = tv->start(config);
    if (!problem.isEmpty()) {
        state.SkipWithError(qPrintable(problem));
        return nullptr;
    }
    return tv;
}

void BM_LoopbackWebSocketRoundTrip(benchmark::State &state)
{
    const auto tv = startTv(state);
    if (!tv)
        return;
    LgClientOptions options;
    options.port = tv->port();
    LgWebOsClient client(QStringLiteral("bench-key"), QStringLiteral("127.0.0.1"), options);
    test::waitTask(client.connect());
    test::waitTask(client.readPowerState());
    qint64 nanos = 0;
    QElapsedTimer sent;
    for (auto _ : state) {
        sent.start();
        test::waitTask(client.readPowerState());
        nanos += sent.nsecsElapsed();
    }
    g_roundTripUs = double(nanos) / 1000.0 / double(state.iterations());
    test::waitTask(client.dispose());
}

// Presses `key` on the page's pad and waits for `count` of the TV's `event` to grow by one.
void pressToFrame(benchmark::State &state, RemoteKey key, const char *event, double *result)
{
    const auto tv = startTv(state);
    if (!tv)
        return;
    test::Sandbox sandbox;
    Json map = Json::object();
    map["id"] = -2;
    map["tag"] = QStringLiteral("Bench LG");
    map["ipaddr"] = QStringLiteral("127.0.0.1");
    map["kvid"] = QStringLiteral("-12");
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Bench LG");
    map["modelid"] = 0;
    map["data"] = QStringLiteral("{\"clientKey\":\"bench-key\"}");
    const DeviceItem record = DeviceItem::staticToItem(map);
    auto device = std::make_shared<Device>(sandbox.context());
    test::waitTask(device->login(record));
    device->client()->setPort(tv->port());
    DevicePageArguments arguments;
    arguments.deviceItem = record;
    arguments.device = device;
    MainPage page(sandbox.context(), arguments);
    page.resize(800, 600);
    page.show();
    spinUntil([&] { return page.controller() && page.controller()->connectionState() == RemoteConnectionState::ready; });
    spinUntil([&] { return tv->events(QStringLiteral("pointer-open")).size() == 1; });
    RemotePad *pad = nullptr;
    spinUntil([&] { return (pad = page.scaffold()->pad()) && pad->isVisible(); });
    const QPoint at = *pad->keyCentre(key);
    QWidget *target = pad->childAt(at);
    const QPoint local = target->mapFrom(pad, at);
    const QString name = QString::fromLatin1(event);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    spinUntil([&] { return tv->events(name).size() == 1; });
    settle();
    QElapsedTimer pressed;
    qint64 nanos = 0;
    for (auto _ : state) {
        const qsizetype want = tv->events(name).size() + 1;
        pressed.start();
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
        spinUntil([&] { return tv->events(name).size() >= want; });
        nanos += pressed.nsecsElapsed();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    *result = double(nanos) / 1000.0 / double(state.iterations());
}

void BM_PadPressToRequestFrame(benchmark::State &state)
{
    pressToFrame(state, RemoteKey::volUp, "request", &g_requestPressUs);
}

void BM_PadPressToPointerFrame(benchmark::State &state)
{
    pressToFrame(state, RemoteKey::up, "pointer", &g_pointerPressUs);
}

} // namespace

BENCHMARK(BM_LoopbackWebSocketRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_PadPressToRequestFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_PadPressToPointerFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv, kelzo::bench::ScreenBenchApp::Log::program);
    kelzo::bench::runBenchmarks(argc, argv);
    if (g_roundTripUs > 0 && g_requestPressUs > 0 && g_pointerPressUs > 0)
        std::printf("LG pad press to the frame at the scripted TV: request socket %.1f us, pointer socket %.1f us; "
                    "request and reply over the same TLS WebSocket %.1f us\n",
                    g_requestPressUs, g_pointerPressUs, g_roundTripUs);
    return 0;
}
