// The Dante page during a scan: 64 devices with 8 channels each arrive as
// DNS-SD adverts (one ARC, one CMC and eight CHAN adverts per device) while
// the page shows its Devices tab and keeps four manual devices. Prints the
// time to merge the whole scan into the page and how many times the page
// wrote the manual devices into the device record meanwhile.
#include "core/app/app_context.h"
#include "core/common/log.h"
#include "core/dante/dante_discovery.h"
#include "core/dante/device.h"
#include "core/data/device_data.h"
#include "peers/dnssd/fake_dns_sd_browser.h"
#include "support/device_maps.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/devices/dante/main_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelzo;
using namespace kelzo::dante;

namespace {

// One scan is 64 x (1 ARC + 1 CMC + 8 CHAN) = 640 adverts.
constexpr int kDevices = 64;
constexpr int kChannels = 8;

// Figures of the last iteration, not means: each iteration overwrites them, and main prints them
// after the runs. The -1 shows that no iteration got as far as reading the write count.
double g_mergeMs = 0;
int g_writes = -1;
int g_events = 0;

// The address is given both as the single address and as the only entry of the address list, so
// code reading either field sees the same device.
DnsSdService advert(const QString &type, const QString &name, const QHostAddress &address,
                    QMap<QString, QByteArray> txt)
{
    DnsSdService s;
    s.type = type;
    s.name = name;
    s.address = address;
    s.addresses = {address};
    s.port = 4440;
    s.txt = std::move(txt);
    return s;
}

void scan(test::FakeDnsSdBrowser &browser)
{
    for (int d = 0; d < kDevices; ++d) {
        const QString name = QStringLiteral("Box-%1").arg(d, 2, 10, QLatin1Char('0'));
        const QHostAddress address(QStringLiteral("10.0.%1.%2").arg(d / 200).arg(d % 200 + 10));
        browser.announce(advert(DanteDiscovery::kArcType, name, address, {{"router_vers", "4.4.1.3"}}));
        browser.announce(advert(DanteDiscovery::kCmcType, name, address, {{"mf", "Acme"}, {"model", "B8"}}));
        for (int c = 1; c <= kChannels; ++c)
            browser.announce(advert(DanteDiscovery::kChanType, QStringLiteral("Ch %1@").arg(c) + name, address,
                                    {{"id", QByteArray::number(c)}, {"rate", "48000"}}));
    }
}

void BM_ScanOf64Devices(benchmark::State &state)
{
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    DeviceItem record = DeviceItem::fromMap(test::deviceRecordMap(
        -1, "Bench Dante", "", 0,
        R"({"manualDevices":[{"name":"M1","ip":"10.1.0.1"},{"name":"M2","ip":"10.1.0.2"},)"
        R"({"name":"M3","ip":"10.1.0.3"},{"name":"M4","ip":"10.1.0.4"}]})"));
    record.kvId = QString::fromLatin1(kDanteKind);
    test::waitTask(sandbox.context().devices().insertDevice(record));
    for (auto _ : state) {
        state.PauseTiming();
        // A new browser, device and page for each iteration, so every scan starts with nothing
        // found. The device gets a pointer to the browser, which is therefore declared first and
        // outlives it.
        test::FakeDnsSdBrowser browser;
        auto device = std::make_shared<Device>(sandbox.context(), &browser);
        test::waitTask(device->login(record));
        auto *page = new MainPage(sandbox.context(), DevicePageArguments{record, device});
        page->resize(1024, 720);
        page->show();
        // The adverts are sent only once the page is scanning, so that its start-up stays out of
        // the figure.
        while (page->phase() != DanteDiscoveryPhase::scanning)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        int events = 0;
        // The page is the connection's context, so deleting it below cuts the connection before
        // the local counter goes out of scope.
        QObject::connect(&device->discovery(), &DanteDiscovery::devicesChanged, page, [&events] { ++events; });
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        scan(browser);
        // Delivers what the adverts left queued, so that work put off to the event loop counts as
        // merging too.
        QCoreApplication::processEvents();
        g_mergeMs = double(timer.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        // The write count lives in the page and has to be read before the page is deleted.
        g_writes = page->manualDeviceWrites();
        g_events = events;
        // Take-down order matters: first the page, which was given the device, then this
        // function's own handle on the device. The short wait lets the event loop finish deferred
        // deletions while the browser still exists, outside the measured time.
        delete page;
        device.reset();
        QTest::qWait(50);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ScanOf64Devices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because the platform plugin is chosen there. This
    // lets the benchmark run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("KELZO_SOURCE_DIR"))
        qputenv("KELZO_SOURCE_DIR", QDir::currentPath().toUtf8());
    applyTheme(app);
    installLogHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Dante page scan of %d devices x %d channels: %d device-list events merged in %.1f ms; "
                "manual devices written to the record %d time(s)\n",
                kDevices, kChannels, g_events, g_mergeMs, g_writes);
    return 0;
}
