// A KV-758 of four 48-port switches against fake switches on loopback: the
// time of one poll pass of the device alone, and of one poll pass with the
// device page open on a tab, which adds the page's update (lists, chips,
// rows) and the paints it causes. Every pass reads changed routes.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv758/device.h"
#include "peers/kv758/fake_kv758_switch.h"
#include "peers/kv758/kv758_records.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/devices/kv758/main_page.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kelzo;

namespace {

constexpr int kSwitches = 4;
constexpr int kPorts = 48;

// The fake switches answer from a thread of their own, so the figures hold
// only the program's work.
class SwitchesOnThread
{
public:
    SwitchesOnThread()
    {
        // The thread must run before the first run(), which waits for its event loop. The switches
        // are created inside the step and so belong to that thread.
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([this] {
            for (int i = 0; i < kSwitches; ++i) {
                auto *fake = new test::FakeKv758Switch(kPorts);
                // listen() stands first, so a switch tries to listen even after an earlier one
                // failed. The first switch replaces the initial false, and later ones can only
                // lower the result: true, false, true, true ends as false.
                m_listening = fake->listen() && (i == 0 || m_listening);
                m_switches.append(fake);
            }
        });
    }
    ~SwitchesOnThread()
    {
        // The switches are deleted on their own thread while its event loop still runs, and the
        // anchor is handed back from there, since only the thread that owns an object may move it
        // away. Both must come before quit().
        run([this] {
            qDeleteAll(m_switches);
            m_anchor.moveToThread(QCoreApplication::instance()->thread());
        });
        m_thread.quit();
        m_thread.wait();
    }
    SwitchesOnThread(const SwitchesOnThread &) = delete;
    SwitchesOnThread &operator=(const SwitchesOnThread &) = delete;

    bool listening() const { return m_listening; }
    // Reads the list without run(), which holds because the list does not change between the
    // constructor and the destructor.
    QStringList addresses() const
    {
        QStringList list;
        for (const test::FakeKv758Switch *fake : m_switches)
            list << fake->address();
        return list;
    }

    // Every output shows another input on each call.
    void shuffleRoutes()
    {
        // The shift alternates between 0 and 1, so two calls in a row never set the same routes.
        const int shift = m_shuffles++ % 2;
        run([this, shift] {
            // With 48 ports there are 23 inputs. The outputs are indexes 23 to 45, and the last
            // two ports are left alone. Index 23 gets "10UP" at shift 0 and "20UP" at shift 1;
            // index 45 gets "230UP" and then wraps round to "10UP".
            const int inputs = kPorts / 2 - 1;
            for (test::FakeKv758Switch *fake : m_switches)
                for (int out = inputs; out < kPorts - 2; ++out)
                    fake->ports[out].membership = QStringLiteral("%1UP").arg(((out - inputs + shift) % inputs + 1) * 10);
        });
    }

private:
    // Returns when the step has finished on m_thread, so the caller and the switches never touch
    // the ports at the same time. It must not be called from m_thread, which would wait for
    // itself.
    template <typename F>
    void run(F step)
    {
        QMetaObject::invokeMethod(&m_anchor, std::move(step), Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_anchor;
    QList<test::FakeKv758Switch *> m_switches;
    bool m_listening = false;
    int m_shuffles = 0;
};

// Succeeds when the login worked, the settings are loaded and all 4 x 48 = 192 ports are there.
// With one switch missing there would be 144, and the benchmark is skipped instead of timing a
// smaller system.
bool openDevice(kv758::Device &device, const DeviceItem &record)
{
    device.item = record;
    device.init();
    if (test::waitTask(device.login(device.item)) != ConnResult::success)
        return false;
    test::waitTask(device.getAllSettings());
    return device.settingsLoaded && device.ports.size() == size_t(kSwitches * kPorts);
}

std::vector<double> g_alone_ms;
std::vector<double> g_page_ms;

void BM_PollPass(benchmark::State &state, AppContext *context, SwitchesOnThread *fakes)
{
    kv758::Device device(*context);
    if (!openDevice(device, test::kv758Record(fakes->addresses()))) {
        state.SkipWithError("the device did not read the four fake switches");
        return;
    }
    for (auto _ : state) {
        // Shuffling waits for the fakes' thread, so the library's clock is paused for it; the
        // benchmark's own timer starts afterwards.
        state.PauseTiming();
        fakes->shuffleRoutes();
        state.ResumeTiming();
        QElapsedTimer pass;
        pass.start();
        test::waitTask(device.getAllSettings());
        g_alone_ms.push_back(double(pass.nsecsElapsed()) / 1e6);
    }
    test::waitTask(device.logout());
}

void BM_PollPassWithPage(benchmark::State &state, AppContext *context, SwitchesOnThread *fakes)
{
    DeviceItem record = test::kv758Record(fakes->addresses());
    auto device = std::make_shared<kv758::Device>(*context);
    if (!openDevice(*device, record)) {
        state.SkipWithError("the device did not read the four fake switches");
        return;
    }
    // The page is opened with the record as the device holds it after login and the first read,
    // not as it was passed in.
    record = device->item;
    MainWindow window(*context);
    window.resize(MainWindow::kDesignedWidth, MainWindow::kDesignedHeight);
    window.show();
    QWidget *shell = window.navigator()->pushNamed(
        QStringLiteral("/MainPageKV758"), {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                           {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
    // The pushed widget may be the page itself or a shell around it, so both are tried. A null
    // shell ends in the error below.
    auto *page = shell ? (qobject_cast<kv758::MainPage *>(shell) ? qobject_cast<kv758::MainPage *>(shell)
                                                                 : shell->findChild<kv758::MainPage *>())
                       : nullptr;
    if (!page) {
        state.SkipWithError("the KV-758 page did not open");
        return;
    }
    // The passes are the benchmark's own, not the page's timer's.
    DeviceObject::PollHold hold = device->holdPolling();
    // The argument of the run is the tab index. The events are processed once before the loop, so
    // switching to the tab and its first paint are not counted in the first pass.
    page->selectTab(int(state.range(0)));
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        fakes->shuffleRoutes();
        state.ResumeTiming();
        QElapsedTimer pass;
        pass.start();
        test::waitTask(device->getAllSettings());
        // Lets the page take in the changes and paint before the clock is read.
        QCoreApplication::processEvents();
        g_page_ms.push_back(double(pass.nsecsElapsed()) / 1e6);
    }
    window.navigator()->pop();
    QCoreApplication::processEvents();
    test::waitTask(awaitPendingStandardDisposeWrite(*context));
}

// Works on a copy and takes the upper middle value when the count is even: of 20 samples, the
// eleventh smallest. No samples give 0.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    // Declared after the application object and the sandbox and so destroyed first, while the
    // application instance that its destructor asks for still exists.
    SwitchesOnThread fakes;
    if (!fakes.listening()) {
        std::fprintf(stderr, "the fake switches could not listen\n");
        return 1;
    }
    benchmark::RegisterBenchmark("kv758/poll_pass_4x48", BM_PollPass, &sandbox.context(), &fakes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    // The function runs once for each tab, 0 to 2, with a device and a window of its own each
    // time. The three runs share g_page_ms, so its median covers 60 passes over all the tabs.
    benchmark::RegisterBenchmark("kv758/poll_pass_with_page_4x48", BM_PollPassWithPage, &sandbox.context(), &fakes)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double alone = median(g_alone_ms);
    const double withPage = median(g_page_ms);
    std::printf("one poll pass over %d switches of %d ports: median %.2f ms\n", kSwitches, kPorts, alone);
    // The page's share is not timed directly but is the difference of the two medians: 30 ms with
    // the page and 22 ms alone give 8. It has a meaning only when both benchmarks have run.
    std::printf("the same pass with the page open, its update included: median %.2f ms (the page's update: %.2f ms)\n",
                withPage, withPage - alone);
    return 0;
}
