// A KV-752 controller of 32 encoders and 32 decoders against the fake
// controller on loopback: the time of one poll pass and of the routing
// page's redraw after it, and with previews on, how many stream players and
// sockets the page holds open.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv752/device.h"
#include "core/streams/stream_engine_registry.h"
#include "peers/kv752/fake_kv752_controller.h"
#include "peers/kv752/unit_cameras.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/sandbox.h"
#include "support/tcp_connections.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv752/main_page.h"
#include "ui/devices/kinds/avip_controller/routing_page.h"
#include "ui/streams/stream_preview_player.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <clocale>
#include <cstdio>
#include <vector>

using namespace kelzo;

namespace {

// Used for the encoders and the decoders alike, in the fake's arguments, the camera addresses and
// the printed heading.
constexpr int kUnits = 32;
constexpr int kPasses = 10;
// The first three parts of the units' loopback addresses. The fake gets them through --net and the
// camera addresses are built from them, so both must use this one value.
const QString kNet = QStringLiteral("127.75.3");

// Owned by main and filled through a pointer, so the figures outlive the benchmark and the sandbox
// and can be printed after both are gone.
struct Figures {
    std::vector<double> poll_ms;
    std::vector<double> redraw_ms;
    int tiles = 0;
    // -1 means that previews were not measured, which keeps a measured 0 apart from no result.
    // Both counts are set in the same branch, so printFigures() tests this one alone.
    int players = -1;
    int sockets = -1;
    QString previewNote;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void BM_PollAndRedraw(benchmark::State &state, AppContext *context, QString address, Figures *figures)
{
    DeviceItem record = test::kv752Record(address);
    test::waitTask(context->devices().insertDevice(record));
    auto device = std::make_shared<kv752::Device>(*context);
    device->item = record;
    if (test::waitTask(device->login(record)) != ConnResult::success) {
        state.SkipWithError("the device did not log in to the fake controller");
        return;
    }
    MainWindow window(*context);
    window.resize(MainWindow::kDesignedWidth, MainWindow::kDesignedHeight);
    window.show();
    // The page gets the same shared device that the loop polls below; a second object would leave
    // the page with nothing new to draw.
    QWidget *shell = window.navigator()->pushNamed(
        QStringLiteral("/MainPageKV752"), {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                           {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
    auto *page = shell ? shell->findChild<kv752::MainPage *>() : nullptr;
    if (!page) {
        state.SkipWithError("the KV-752 page did not open");
        return;
    }
    // The passes are the benchmark's own, not the page's timer's.
    DeviceObject::PollHold hold = device->holdPolling();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        test::waitTask(device->refreshSettings(true));
        // One clock serves both figures. If the poll ends at 12 ms and the events are done at 15
        // ms, the poll counts 12 and the redraw 3. Building the port lists falls in the second
        // part.
        const qint64 polled_ns = clock.nsecsElapsed();
        device->ports = device->parsePorts(device->settings);
        device->announce(DeviceChange::status);
        // Delivers the updates and paints that the announcement queued, so they land inside the
        // redraw time.
        QCoreApplication::processEvents();
        figures->poll_ms.push_back(double(polled_ns) / 1e6);
        figures->redraw_ms.push_back(double(clock.nsecsElapsed() - polled_ns) / 1e6);
    }
    figures->tiles = int(page->routingPage()->grid()->cards().size());

    // Previews on: every tile opens its stream.
    test::Kv752UnitCameras cameras;
    QStringList addresses;
    for (int n = 1; n <= kUnits; ++n)
        addresses << QStringLiteral("%1.%2").arg(kNet).arg(10 + n);
    QString whyNot;
    // If the cameras cannot start, the reason is kept for the printout and the poll figures taken
    // above still stand.
    if (!cameras.start(addresses, &whyNot)) {
        figures->previewNote = whyNot;
    } else {
        // Connections that are already up, such as those of the fake controller, are subtracted
        // later: 3 before and 67 after count as 64.
        const int before = test::establishedTcpSockets();
        page->toggleOption(avip::Option::previews);
        // qWait() keeps the event loop running, which the players need to open their streams; a
        // plain sleep would stall them. The text in printFigures() names these 8 seconds, so
        // change both together.
        QTest::qWait(8000);
        figures->players = int(page->findChildren<streams::StreamPreviewPlayer *>().size());
        figures->sockets = test::establishedTcpSockets() - before;
        // Previews go off again, with half a second of event loop for the players to wind down
        // before the page is popped.
        page->toggleOption(avip::Option::previews);
        QTest::qWait(500);
    }
    window.navigator()->pop();
    // Closing the page can leave a write to the store pending. It is awaited here, while the
    // context still exists.
    test::waitTask(awaitPendingStandardDisposeWrite(*context));
}

void printFigures(const Figures &figures)
{
    std::printf("\nKV-752, %d encoders and %d decoders, fake controller on loopback\n", kUnits, kUnits);
    // This check also protects max_element(), whose result may not be dereferenced on an empty
    // vector. redraw_ms grows in the same pass as poll_ms, so one test covers both. A skipped
    // benchmark prints the heading alone.
    if (!figures.poll_ms.empty()) {
        std::printf("  one poll pass (status, search, wall status): %.1f ms median, %.1f ms slowest (%zu passes)\n",
                    median(figures.poll_ms), *std::max_element(figures.poll_ms.begin(), figures.poll_ms.end()),
                    figures.poll_ms.size());
        std::printf("  port lists and routing page redraw (%d tiles): %.2f ms median, %.2f ms slowest\n", figures.tiles,
                    median(figures.redraw_ms), *std::max_element(figures.redraw_ms.begin(), figures.redraw_ms.end()));
    }
    if (figures.players >= 0)
        std::printf("  previews on: %d stream players, %d more TCP connections established after 8 s\n", figures.players,
                    figures.sockets);
    else if (!figures.previewNote.isEmpty())
        std::printf("  previews not measured: %s\n", qPrintable(figures.previewNote));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name while the application object is constructed, so it must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fake's script is found beside the sources when no test runner says where they are.
    if (qEnvironmentVariableIsEmpty("KELZO_SOURCE_DIR"))
        qputenv("KELZO_SOURCE_DIR", QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("..")).toUtf8());
    QApplication app(argc, argv);
    // As in the program's main: the previews' engine needs the C library's
    // numbers in "C", which the application object took from the environment.
    std::setlocale(LC_NUMERIC, "C");
    applyTheme(app);
    benchmark::Initialize(&argc, argv);
    test::FakeKv752Controller fake;
    if (!fake.listen({QStringLiteral("--units"), QString::number(kUnits), QString::number(kUnits), QStringLiteral("--net"), kNet})) {
        std::fprintf(stderr, "bench_kv752_poll: the fake controller did not start\n");
        return 1;
    }
    Figures figures;
    {
        // The block ends the sandbox before the figures are printed, and before the fake and the
        // application object, which were made earlier, are destroyed.
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        context.platform().registerService<VideoEngine>(QStringLiteral("video_engine"), std::make_shared<MpvVideoEngine>());
        context.streamEngines().init();
        test::waitTask(context.devices().initDatabase());
        // The fixed count also means one login, one window and one preview measurement for all the
        // passes. Real time is reported because a pass spends part of its time waiting for
        // replies, which CPU time would not show.
        benchmark::RegisterBenchmark("BM_KV752PollAndRedraw32", BM_PollAndRedraw, &context, fake.address(), &figures)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kPasses);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    printFigures(figures);
    return 0;
}
