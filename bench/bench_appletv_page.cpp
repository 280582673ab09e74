// The Apple TV remote from the user's side, against the scripted Apple TV:
// a fresh controller over a stored pairing until it is ready (pair-verify,
// introduction, session start), and a click on the page's Select key until
// the TV has printed both button events (its standard output adds a pipe
// hop to that figure). Needs node and the packages scripts/setup.sh installs.
#include "core/common/log.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/data/remote_pair_store.h"
#include "peers/appletv/fake_apple_tv.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/remotes/appletv/apple_tv_graphic_pad.h"
#include "ui/remotes/appletv/main_page.h"
#include "ui/remotes/remote_main_scaffold.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::appletv;

namespace {

// Mean microseconds per iteration, stored by the two benchmarks when they reach their end, so that
// main can print one summary line after all runs. A value of zero means no figure was stored.
double g_connectUs = 0;
double g_pressUs = 0;

// A record for the loopback address with no pairing in it yet. The port comes from the running
// fake, so it is written into the record here and is not part of the JSON.
DeviceItem benchRecord(quint16 port)
{
    DeviceItem item = DeviceItem::fromMap(Json::parse(
        R"({"id":-2,"tag":"Bench Apple TV","ipaddr":"127.0.0.1","modelid":-1,"kvId":"-17","displayName":"Apple TV","listorder":0})"));
    RemotePairStore::writeAppleTvPort(item, port);
    return item;
}

// Runs the Qt event loop until done() holds; the sockets and the page make progress only while it
// runs. The condition is tested first, so one that already holds costs no pass. There is no
// overall limit: pass only conditions that come true in the end.
template <typename Done>
void spinUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Pairs once with the PIN and returns the record with the pairing in it.
std::optional<DeviceItem> pairedRecord(test::FakeAppleTv &tv)
{
    AppleTvRemoteController pairing(benchRecord(tv.port()));
    // The PIN is submitted from a zero timer, so the controller has finished emitting its signal
    // before submitPin enters it again. The controller is also the context of both lambdas, which
    // therefore cannot run once it is destroyed.
    QObject::connect(&pairing, &AppleTvRemoteController::pinRequestedChanged, &pairing, [&pairing](bool on) {
        if (on)
            QTimer::singleShot(0, &pairing, [&pairing] { pairing.submitPin(QStringLiteral("1234")); });
    });
    test::waitTask(pairing.ensureReady());
    // State and record are read before dispose ends the session. A controller that did not become
    // ready gives nullopt, and the benchmarks then skip with an error.
    const bool ready = pairing.connectionState() == RemoteConnectionState::ready;
    const DeviceItem record = pairing.record();
    test::waitTask(pairing.dispose());
    return ready ? std::optional<DeviceItem>(record) : std::nullopt;
}

void BM_ConnectWithStoredPairing(benchmark::State &state)
{
    test::FakeAppleTv tv;
    const QString problem = tv.start({});
    if (!problem.isEmpty()) {
        state.SkipWithError(problem.toStdString().c_str());
        return;
    }
    const std::optional<DeviceItem> record = pairedRecord(tv);
    if (!record) {
        state.SkipWithError("pairing with the scripted Apple TV failed");
        return;
    }
    // A separate stopwatch sums only ensureReady for the summary line. The library's own time also
    // includes building the controller.
    qint64 nanos = 0;
    QElapsedTimer started;
    for (auto _ : state) {
        AppleTvRemoteController controller(*record);
        started.start();
        test::waitTask(controller.ensureReady());
        nanos += started.nsecsElapsed();
        // Closing the session is left out of both figures, but has to finish before the next
        // iteration connects to the same TV.
        state.PauseTiming();
        if (controller.connectionState() != RemoteConnectionState::ready)
            state.SkipWithError("the stored pairing was not accepted");
        test::waitTask(controller.dispose());
        state.ResumeTiming();
    }
    // Nanoseconds to mean microseconds: 20 iterations adding up to 2,000,000,000 ns give 100,000,
    // which main prints as 100.0 ms.
    g_connectUs = double(nanos) / 1000.0 / double(state.iterations());
}

void BM_PadPressToTv(benchmark::State &state)
{
    test::FakeAppleTv tv;
    const QString problem = tv.start({});
    if (!problem.isEmpty()) {
        state.SkipWithError(problem.toStdString().c_str());
        return;
    }
    const std::optional<DeviceItem> record = pairedRecord(tv);
    if (!record) {
        state.SkipWithError("pairing with the scripted Apple TV failed");
        return;
    }
    // Locals are destroyed in reverse order, so the page goes before the sandbox whose context it
    // uses, and the TV goes last.
    test::Sandbox sandbox;
    DevicePageArguments arguments;
    arguments.deviceItem = *record;
    MainPage page(sandbox.context(), arguments);
    page.resize(800, 600);
    page.show();
    // The page creates its controller itself, so this waits first for the controller to exist and
    // then for its session to be ready.
    spinUntil([&] { return page.controller() && page.controller()->connectionState() == RemoteConnectionState::ready; });
    QAbstractButton *select = nullptr;
    // The pad is looked up again on each pass, as it may not be there or may not accept keys yet.
    // The loop ends only with a visible key, so select is not null below.
    spinUntil([&] {
        auto *pad = qobject_cast<AppleTvGraphicPad *>(page.scaffold()->padWidget());
        select = pad && pad->acceptsKeys() ? pad->key(QStringLiteral("Select")) : nullptr;
        return select && select->isVisible();
    });
    const QPoint centre = select->rect().center();
    QElapsedTimer pressed;
    qint64 nanos = 0;
    for (auto _ : state) {
        // The target is counted afresh before each click, since the TV's event list keeps growing.
        // With 6 events listed, the click is done at 8: one for the press and one for the release.
        const qsizetype want = tv.events(QStringLiteral("hid")).size() + 2;
        pressed.start();
        QTest::mouseClick(select, Qt::LeftButton, {}, centre);
        spinUntil([&] { return tv.events(QStringLiteral("hid")).size() >= want; });
        nanos += pressed.nsecsElapsed();
    }
    g_pressUs = double(nanos) / 1000.0 / double(state.iterations());
}

} // namespace

// With fixed counts the library makes no trial runs to find an iteration count, so the start of
// the TV and the PIN pairing are not repeated for them.
BENCHMARK(BM_ConnectWithStoredPairing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_PadPressToTv)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The fake's script is found in the source tree: run from there (make bench does).
    if (qEnvironmentVariableIsEmpty("KELZO_SOURCE_DIR"))
        qputenv("KELZO_SOURCE_DIR", QDir::currentPath().toUtf8());
    applyTheme(app);
    installLogHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both figures are needed: when a filter or an error leaves one at zero, nothing is printed.
    if (g_connectUs > 0 && g_pressUs > 0)
        std::printf("Apple TV: ready over a stored pairing in %.1f ms; Select clicked to both button events at the TV "
                    "%.1f us\n",
                    g_connectUs / 1000.0, g_pressUs);
    return 0;
}
