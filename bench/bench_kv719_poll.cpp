// A KV-719 of one 64-port switch against the fake switch on loopback: the
// time of one poll pass, and the longest stall of the event loop while the
// device page redraws after polls, tab by tab.
#include "core/app/app_context.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/data/device_data.h"
#include "core/devices/kv719/device.h"
#include "peers/kv719/fake_kv719_switch.h"
#include "peers/kv719/kv719_records.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/devices/kv719/main_page.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kelzo;

namespace {

constexpr int kPorts = 64;
constexpr int kPollPasses = 20;
constexpr int kRefreshesPerTab = 10;
// Time after each poll for the layouts and paints it caused.
constexpr int kSettle_ms = 30;

// The fake switch answers from a thread of its own, so the figures hold only
// the program's work, not the fake's.
class SwitchOnThread
{
public:
    SwitchOnThread()
    {
        m_thread.start();
        m_switch = new test::FakeKv719Switch(kPorts);
        m_switch->moveToThread(&m_thread);
        run([this] { m_listening = m_switch->listen(); });
    }
    ~SwitchOnThread()
    {
        run([this] { delete m_switch; });
        m_thread.quit();
        m_thread.wait();
    }
    SwitchOnThread(const SwitchOnThread &) = delete;
    SwitchOnThread &operator=(const SwitchOnThread &) = delete;

    bool listening() const { return m_listening; }
    QString address() const { return m_switch->address(); }

    // Routes every input to another output on each call, so each poll brings
    // a change that every tab has to show.
    void shuffleRoutes()
    {
        const bool reverse = (m_shuffles++ % 2) != 0;
        run([this, reverse] {
            const int inputs = kPorts / 2 - 1;
            QMap<int, QList<int>> routes;
            for (int in = 0; in < inputs; ++in)
                routes[in] = {inputs + (reverse ? inputs - 1 - in : in)};
            m_switch->setRoutes(routes);
            for (qsizetype i = 0; i < m_switch->links.size(); ++i)
                m_switch->links[i] = ((i + (reverse ? 1 : 0)) % 3) != 0;
        });
    }

private:
    template <typename F>
    void run(F step)
    {
        QMetaObject::invokeMethod(m_switch, std::move(step), Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    test::FakeKv719Switch *m_switch = nullptr;
    bool m_listening = false;
    int m_shuffles = 0;
};

// Ticks whenever the loop is free; the longest gap between two ticks is the
// longest time the loop was kept from its events.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest_ns = std::max(m_longest_ns, now - m_last_ns);
            m_last_ns = now;
        });
    }
    void start()
    {
        m_longest_ns = 0;
        m_clock.start();
        resume();
    }
    // What runs between pause() and resume() is the benchmark's, not the page's.
    void pause() { m_timer.stop(); }
    void resume()
    {
        m_last_ns = m_clock.nsecsElapsed();
        m_timer.start();
    }
    double stop_ms()
    {
        m_timer.stop();
        return double(m_longest_ns) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last_ns = 0;
    qint64 m_longest_ns = 0;
};

// Logged in and polled once; false when the switch refused.
bool openDevice(kv719::Device &device, const DeviceItem &record)
{
    device.item = record;
    device.init();
    device.settings["options"]["switches"][0]["portCount"] = kPorts;
    if (test::waitTask(device.login(device.item)) != ConnResult::success)
        return false;
    test::waitTask(device.getAllSettings());
    return device.settingsLoaded && device.ports.size() == size_t(kPorts);
}

struct Figures {
    std::vector<double> poll_ms;
    QList<QPair<QString, double>> stall_ms;
};

void BM_PollPass(benchmark::State &state, AppContext *context, SwitchOnThread *fake, Figures *figures)
{
    kv719::Device device(*context);
    if (!openDevice(device, test::kv719Record(fake->address()))) {
        state.SkipWithError("the device did not log in to the fake switch or read its 64 ports");
        return;
    }
    figures->poll_ms.clear();
    for (auto _ : state) {
        state.PauseTiming();
        fake->shuffleRoutes();
        state.ResumeTiming();
        QElapsedTimer pass;
        pass.start();
        test::waitTask(device.getAllSettings());
        figures->poll_ms.push_back(double(pass.nsecsElapsed()) / 1e6);
    }
    test::waitTask(device.logout());
}

void BM_PageRefreshStall(benchmark::State &state, AppContext *context, SwitchOnThread *fake, Figures *figures)
{
    DeviceItem record = test::kv719Record(fake->address());
    record.id = qint64(-1);
    test::waitTask(context->devices().insertDevice(record));
    auto device = std::make_shared<kv719::Device>(*context);
    if (!openDevice(*device, record)) {
        state.SkipWithError("the device did not log in to the fake switch or read its 64 ports");
        return;
    }
    // The page opens on the record as the device left it, as a stored record
    // holds what the last session read; the figures are those of refreshes,
    // not of the page's first fill from an empty record.
    record = device->item;
    MainWindow window(*context);
    window.resize(MainWindow::kDesignedWidth, MainWindow::kDesignedHeight);
    window.show();
    QWidget *shell = window.navigator()->pushNamed(
        QStringLiteral("/MainPageKV719"), {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                           {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
    auto *page = shell ? shell->findChild<kv719::MainPage *>() : nullptr;
    if (!page) {
        state.SkipWithError("the KV-719 page did not open");
        return;
    }
    // The refreshes are the benchmark's own, not the page's timer's.
    DeviceObject::PollHold hold = device->holdPolling();
    const int tab = int(state.range(0));
    // 1: every poll brings new routes; 0: the switch answers as before.
    const bool changing = state.range(1) != 0;
    const QStringList labels = page->tabLabels();
    if (tab >= labels.size()) {
        state.SkipWithError("the page has no such tab");
        return;
    }
    page->selectTab(tab);
    QTest::qWait(200);

    StallMeter meter;
    meter.start();
    for (auto _ : state) {
        state.PauseTiming();
        meter.pause();
        if (changing)
            fake->shuffleRoutes();
        meter.resume();
        state.ResumeTiming();
        test::waitTask(device->getAllSettings());
        state.PauseTiming();
        QTest::qWait(kSettle_ms);
        state.ResumeTiming();
    }
    const double longest_ms = meter.stop_ms();
    state.counters["max_stall_ms"] = longest_ms;
    const QString row = labels.at(tab) + (changing ? QStringLiteral(", new routes") : QStringLiteral(", no change"));
    state.SetLabel(row.toStdString());
    figures->stall_ms.append({row, longest_ms});

    window.navigator()->pop();
    test::waitTask(awaitPendingStandardDisposeWrite(*context));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void printFigures(const Figures &figures)
{
    std::printf("\nKV-719, one switch of %d ports, fake switch on loopback\n", kPorts);
    if (!figures.poll_ms.empty())
        std::printf("  one poll pass: %.1f ms median, %.1f ms slowest (%zu passes)\n", median(figures.poll_ms),
                    *std::max_element(figures.poll_ms.begin(), figures.poll_ms.end()), figures.poll_ms.size());
    if (!figures.stall_ms.isEmpty())
        std::printf("  longest event-loop stall while the device page refreshes (%d refreshes per tab):\n",
                    kRefreshesPerTab);
    for (const auto &[tab, ms] : figures.stall_ms)
        std::printf("    %-24s %6.1f ms\n", qPrintable(tab), ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SwitchOnThread fake;
    if (!fake.listening()) {
        std::fprintf(stderr, "bench_kv719_poll: the fake switch found no free port on 127.0.0.1\n");
        return 1;
    }
    Figures figures;
    {
        test::Sandbox sandbox;
        AppContext &context = sandbox.context();
        test::waitTask(context.devices().initDatabase());
        benchmark::RegisterBenchmark("BM_PollPass64", BM_PollPass, &context, &fake, &figures)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kPollPasses);
        // One row per tab of a single-switch admin page (Operation, Inputs,
        // Outputs, Status), with polls that bring new routes and polls that
        // bring nothing new.
        benchmark::RegisterBenchmark("BM_PageRefreshStall64", BM_PageRefreshStall, &context, &fake, &figures)
            ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kRefreshesPerTab);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // Last, after the instance's closing log lines.
    printFigures(figures);
    return 0;
}
