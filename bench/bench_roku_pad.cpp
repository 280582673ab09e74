// Press to request: the time from a mouse click on the Roku page's Home key
// until its ECP request reaches a fake Roku on loopback, printed beside a
// plain HTTP round trip to the same fake with the same client, measured in
// the same run.
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "core/services/http/http_client.h"
#include "peers/roku/fake_roku_ecp.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/roku/main_page.h"
#include "ui/remotes/roku/roku_graphic_pad.h"
#include "ui/remotes/roku/roku_icon_button.h"

#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::roku;

namespace {

// Zero stands for not measured: a skipped benchmark returns before it stores its figure, and main
// then prints no summary.
double g_roundTripUs = 0;
double g_pressUs = 0;

// This record is never inserted into a store; it reaches the page directly through its arguments.
DeviceItem rokuRecord(const QString &address)
{
    Json map = Json::object();
    map["id"] = -2;
    map["tag"] = QStringLiteral("Bench Roku");
    map["ipaddr"] = address;
    map["kvid"] = QStringLiteral("-10");
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Bench Roku");
    map["modelid"] = 0;
    return DeviceItem::staticToItem(map);
}

template <typename Done>
void spinUntil(Done done)
{
    // The condition is tested once before any waiting, then after each batch of events. Whatever
    // makes it true has to arrive as an event on this thread, or the call does not return.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lets the reply of the last request be read before the next press.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    // Without WaitForMoreEvents the call returns when nothing is pending, so the loop ends after
    // about 3 ms even if no event comes.
    while (waited.elapsed() < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_LoopbackHttpRoundTrip(benchmark::State &state)
{
    test::FakeRokuEcp roku;
    if (!roku.start()) {
        state.SkipWithError("no loopback address for the fake Roku");
        return;
    }
    RokuEcpClient client(roku.address());
    const QUrl url = client.uri({QStringLiteral("keypress"), QStringLiteral("Home")});
    const QByteArray method("POST");
    qint64 nanos = 0;
    QElapsedTimer sent;
    // An untimed request first, so that the loop measures repeated requests and not the client's
    // first one.
    test::waitTask(HttpClient::send(client.http(), method, url, QByteArray(), HttpOptions()));
    for (auto _ : state) {
        sent.start();
        test::waitTask(HttpClient::send(client.http(), method, url, QByteArray(), HttpOptions()));
        // Only the span from the send to its completed reply is added; the loop's own overhead is
        // not in this sum.
        nanos += sent.nsecsElapsed();
    }
    g_roundTripUs = double(nanos) / 1000.0 / double(state.iterations());
}

void BM_PadPressToRequest(benchmark::State &state)
{
    test::FakeRokuEcp roku;
    if (!roku.start()) {
        state.SkipWithError("no loopback address for the fake Roku");
        return;
    }
    test::Sandbox sandbox;
    DevicePageArguments arguments;
    arguments.deviceItem = rokuRecord(roku.address());
    // The page comes after the sandbox and the fake, so it is destroyed first, while the context
    // it was given still exists.
    MainPage page(sandbox.context(), arguments);
    page.resize(800, 600);
    page.show();
    // The controller pointer is tested first because it may still be null while the page is
    // opening.
    spinUntil([&] { return page.controller() && page.controller()->connectionState() == RemoteConnectionState::ready; });
    RokuIconButton *home = nullptr;
    // The pad is looked up again on every pass: the cast gives null while the scaffold shows no
    // pad or another kind of widget. The key found last stays in home for the clicks below.
    spinUntil([&] {
        auto *pad = qobject_cast<RokuGraphicPad *>(page.scaffold()->padWidget());
        home = pad ? pad->key(QStringLiteral("Home")) : nullptr;
        return home && home->isVisible();
    });
    const QPoint centre = home->rect().center();
    int received = 0;
    // Connected only once the page is ready, so the count starts at the first click and the wait
    // for exactly 1 below holds.
    QObject::connect(&roku, &test::FakeRokuEcp::commandReceived, &roku, [&received] { ++received; });
    // The first press opens the connection.
    QTest::mouseClick(home, Qt::LeftButton, {}, centre);
    spinUntil([&] { return received == 1; });
    settle();
    QElapsedTimer pressed;
    qint64 nanos = 0;
    for (auto _ : state) {
        // After the first press the count is 1, so the first timed round waits for 2.
        const int want = received + 1;
        pressed.start();
        // mouseClick delivers press and release before it returns, so the widget's handlers run
        // inside the timed span; the spin after it covers the way to the fake.
        QTest::mouseClick(home, Qt::LeftButton, {}, centre);
        spinUntil([&] { return received >= want; });
        nanos += pressed.nsecsElapsed();
        // The pause keeps the settling time out of the library's figure too, not just out of
        // nanos.
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    g_pressUs = double(nanos) / 1000.0 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_LoopbackHttpRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_PadPressToRequest)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

int main(int argc, char **argv)
{
    // The application object has to exist before any widget is made and must outlive the
    // benchmarks, so it stays in main's scope.
    const kelzo::bench::ScreenBenchApp app(argc, argv, kelzo::bench::ScreenBenchApp::Log::program);
    kelzo::bench::runBenchmarks(argc, argv);
    if (g_roundTripUs > 0 && g_pressUs > 0)
        std::printf("Roku pad press to request at the fake ECP server %.1f us, loopback HTTP round trip with the same "
                    "client %.1f us\n",
                    g_pressUs, g_roundTripUs);
    return 0;
}
