// A KV-670 controller of 64 encoders, each shown by one decoder tile,
// against the fake controller and one web server standing for every
// encoder: a minute of the page with live previews on beside a minute with
// them off (stills), CPU time and the TCP connections held open; then the
// controller renames 32 encoders and the connections that fall with the
// next read of the controller.
#include "core/app/app_context.h"
#include "core/common/line_session.h"
#include "core/data/device_data.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv670/device.h"
#include "peers/kv670/fake_kv670_controller.h"
#include "support/sandbox.h"
#include "support/tcp_connections.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/avip_controller/tile_grid.h"
#include "ui/devices/kv670/main_page.h"
#include "ui/devices/kv670/routing_page.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

using namespace kelzo;

namespace {

// Opens the real device page on 64 encoders and compares a minute with live previews to a minute
// of stills, then counts connections around a rename. main starts the encoders' web server first,
// since its port goes into the addresses the fake controller hands out, and then runs the single
// benchmark in a sandbox. The results travel through Figures and not through the benchmark's own
// timing, which merely spans both minutes. They are printed last, after the server has been
// stopped.
constexpr int kUnits = 64;
constexpr int kRenamed = 32;
constexpr int kMinute_ms = 60000;

// cpu_s is what the minute used; sockets and tiles are counts taken once at its end.
struct Minute {
    double cpu_s = 0;
    int sockets = 0;
    int tiles = 0;
};

struct Figures {
    Minute on;
    Minute off;
    // -1 until the rename step has run, which tells "not measured" from a true count of 0.
    int beforeRename = -1;
    int afterRename = -1;
    QString note;
};

// Processor time of this process: the fake controller is part of it, the encoders' web server, a
// separate process, is not.
double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

// qWait() keeps the event loop running, so the page goes on working during the minute. Braced
// initializers are evaluated left to right, so the CPU time is read before the sockets are counted
// and that work stays out of it.
Minute runMinute(kv670::MainPage *page)
{
    const double start = cpuSeconds();
    QTest::qWait(kMinute_ms);
    return {cpuSeconds() - start, test::establishedTcpSockets(), int(page->routingPage()->grid()->cards().size())};
}

// Every encoder's "/stream" and "/capture.jpg", from one process.
bool startUnits(QProcess &process, const QString &picture, quint16 *port)
{
    const QString script = qEnvironmentVariable("KELZO_SOURCE_DIR") + QStringLiteral("/tests/peers/kv670/mjpeg_units.py");
    // The script's errors go straight to the terminal, while its standard output stays readable
    // here for the port line.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("python3"), {script, QStringLiteral("--picture"), picture});
    if (!process.waitForStarted(5000) || !process.waitForReadyRead(10000))
        return false;
    // The first line must look like "PORT 40123", where mid(5) leaves "40123". Any other line
    // yields port 0, which the caller sees as a failed start.
    const QByteArray line = process.readLine().trimmed();
    *port = line.startsWith("PORT ") ? quint16(line.mid(5).toUInt()) : 0;
    return *port != 0;
}

void BM_Previews(benchmark::State &state, AppContext *context, test::FakeKv670Controller *fake, Figures *figures)
{
    DeviceItem record = test::kv670Record(fake->address());
    test::waitTask(context->devices().insertDevice(record));
    // Shared ownership, because the page is handed this same logged-in object through the
    // navigator's arguments.
    auto device = std::make_shared<kv670::Device>(pageServices(*context));
    if (test::waitTask(device->login(record)) != ConnResult::success) {
        state.SkipWithError("the device did not log in to the fake controller");
        return;
    }
    MainWindow window(*context);
    window.resize(1920, 1080);
    window.show();
    QWidget *shell = window.navigator()->pushNamed(
        QStringLiteral("/MainPageKV670"), {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                           {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
    auto *page = shell ? shell->findChild<kv670::MainPage *>() : nullptr;
    if (!page) {
        state.SkipWithError("the KV-670 page did not open");
        return;
    }
    // Measuring starts only when all 64 tiles exist; otherwise the first minute would include the
    // page's filling.
    if (!QTest::qWaitFor([page] { return page->routingPage()->grid()->cards().size() == kUnits; }, 30000)) {
        state.SkipWithError("the KV-670 page did not show every transmitter");
        return;
    }
    // One iteration lasts two minutes, hence the fixed count of one at registration. Work caused
    // by switching the option falls into the minute that follows it.
    for (auto _ : state) {
        device->setOption(avip::Option::previews, true);
        figures->on = runMinute(page);
        device->setOption(avip::Option::previews, false);
        figures->off = runMinute(page);
    }
    // Renamed encoders are no longer listed: their viewers close.
    device->setOption(avip::Option::previews, true);
    // Previews were off in the last minute, so the viewers get ten seconds to connect again before
    // the count that the rename is compared with.
    QTest::qWait(10000);
    figures->beforeRename = test::establishedTcpSockets();
    // Sends "test rename 32" over the device's own session. The second's wait lets the controller
    // act on it before the forced read, and the three seconds after that read let the connections
    // fall before they are counted.
    device->session().send(QStringLiteral("test rename %1\n").arg(kRenamed));
    QTest::qWait(1000);
    test::waitTask(device->forceRefreshFromController());
    QTest::qWait(3000);
    figures->afterRename = test::establishedTcpSockets();
    // The page is closed and its pending write awaited here, while the context still exists; the
    // sandbox is destroyed soon after this function returns.
    window.navigator()->pop();
    test::waitTask(awaitPendingStandardDisposeWrite(*context));
}

void printFigures(const Figures &figures)
{
    std::printf("\nKV-670, %d encoders each on one decoder tile, fake controller and encoders on loopback\n", kUnits);
    if (!figures.note.isEmpty()) {
        std::printf("  not measured: %s\n", qPrintable(figures.note));
        return;
    }
    std::printf("  previews on:  %.2f s CPU in one minute, %d TCP connections open, %d tiles\n", figures.on.cpu_s,
                figures.on.sockets, figures.on.tiles);
    std::printf("  previews off: %.2f s CPU in one minute, %d TCP connections open, %d tiles\n", figures.off.cpu_s,
                figures.off.sockets, figures.off.tiles);
    std::printf("  %d encoders renamed: %d TCP connections before, %d after the controller was read again\n", kRenamed,
                figures.beforeRename, figures.afterRename);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // This source lies one folder below the root, so ".." from its folder is where startUnits()
    // finds the script. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("KELZO_SOURCE_DIR"))
        qputenv("KELZO_SOURCE_DIR", QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("..")).toUtf8());
    QApplication app(argc, argv);
    applyTheme(app);
    benchmark::Initialize(&argc, argv);
    Figures figures;
    // Declared before the process, so the folder with the picture is removed only after the server
    // that uses it is gone.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("capture.jpg"));
    QImage image(640, 360, QImage::Format_RGB32);
    image.fill(QColor(0x22, 0x88, 0xaa));
    image.save(picture, "JPG");
    QProcess units;
    quint16 unitsPort = 0;
    if (!startUnits(units, picture, &unitsPort)) {
        std::fprintf(stderr, "bench_kv670_previews: the encoders' web server did not start\n");
        return 1;
    }
    test::FakeKv670Controller fake;
    fake.setUnits(kUnits);
    // A single address stands for all encoders, so every preview connection ends at the one web
    // server.
    fake.setEncoderIps({QStringLiteral("127.0.0.1:%1").arg(unitsPort)});
    if (!fake.listen()) {
        std::fprintf(stderr, "bench_kv670_previews: the fake controller did not start\n");
        return 1;
    }
    {
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        test::waitTask(context.devices().initDatabase());
        benchmark::RegisterBenchmark("BM_KV670Previews64", BM_Previews, &context, &fake, &figures)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    units.kill();
    // Waits for the killed server to exit, for up to three seconds, so that its QProcess is not
    // destroyed while still running.
    units.waitForFinished(3000);
    printFigures(figures);
    return 0;
}
