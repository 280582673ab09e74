// Click to request on the hub page: the time from a mouse click on a key of
// the board until the last of four fake TVs (Rokus, or Vizios over TLS) has
// the key, on the first send after the page opened (the pool probes and
// connects every member) and on a send right after it; and, with a fifth
// member whose probe answers only after the pool's 2.5 s, the time until the
// four answered members show their results on the page, and until the
// summary. The fakes run in a thread of their own, as TVs on the network
// do: what the page draws does not hold up their reading.
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/hub/hub_records.h"
#include "core/remotes/hub/remote_member_reachability.h"
#include "peers/roku/fake_roku_ecp.h"
#include "peers/vizio/fake_vizio_tv.h"
#include "screen_bench_app.h"
#include "support/remote_kind_ids.h"
#include "support/ui/device_page_fixture.h"
#include "ui/remotes/hub/hub_command_board.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/remotes/hub/main_page.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace kelzo;
using namespace kelzo::hub;

namespace {

constexpr int kLive = 4;
const QString kSilent = QStringLiteral("127.0.93.17");
std::map<std::string, double> g_ms;

template <typename Done>
void spinUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The fake TVs' own event loop.
class PeerThread
{
public:
    PeerThread()
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
    }
    ~PeerThread()
    {
        run([this] { delete m_context; });
        m_thread.quit();
        m_thread.wait();
    }
    template <typename Work>
    void run(Work work)
    {
        QMetaObject::invokeMethod(m_context, work, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject *m_context = nullptr;
};

// A hub of four fake TVs (and a silent fifth member when asked), its page open.
struct Bench
{
    PeerThread peers;
    std::vector<std::unique_ptr<test::FakeRokuEcp>> rokus;
    std::vector<std::unique_ptr<test::FakeVizioTv>> vizios;
    std::unique_ptr<test::DevicePageFixture> fixture;
    MainPage *page = nullptr;
    QList<qint64> liveIds;
    std::atomic<int> received = 0;
    QElapsedTimer clock;
    std::atomic<qint64> lastArrival_ns = 0;

    ~Bench()
    {
        peers.run([this] {
            rokus.clear();
            vizios.clear();
        });
    }
    // In the fakes' thread: counts the key and wakes the page's loop.
    void arrived()
    {
        lastArrival_ns = clock.nsecsElapsed();
        ++received;
        QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    }
    bool startFakes(bool vizio, QStringList &addresses, QStringList &data)
    {
        bool started = true;
        peers.run([&] {
            for (int i = 0; i < kLive && started; ++i) {
                if (vizio) {
                    auto tv = std::make_unique<test::FakeVizioTv>();
                    started = tv->start();
                    test::FakeVizioTv *raw = tv.get();
                    QObject::connect(raw, &test::FakeVizioTv::requestReceived, raw, [this, raw] {
                        if (raw->requests().last().path.contains(QLatin1String("key_command")))
                            arrived();
                    });
                    addresses << raw->address();
                    data << QStringLiteral("{\"pairToken\":\"%1\"}").arg(raw->authToken);
                    vizios.push_back(std::move(tv));
                } else {
                    auto roku = std::make_unique<test::FakeRokuEcp>();
                    started = roku->start();
                    QObject::connect(roku.get(), &test::FakeRokuEcp::commandReceived, roku.get(), [this] { arrived(); });
                    addresses << roku->address();
                    data << QString();
                    rokus.push_back(std::move(roku));
                }
            }
        });
        return started;
    }

    bool open(bool vizio, bool withSilent)
    {
        clock.start();
        fixture = std::make_unique<test::DevicePageFixture>();
        AppContext &context = fixture->context();
        QStringList addresses;
        QStringList data;
        if (!startFakes(vizio, addresses, data))
            return false;
        QList<qint64> ids;
        for (int i = 0; i < kLive; ++i)
            ids << test::storeRecord(context, test::hubRecord(vizio ? QStringLiteral("-21") : test::kRokuKind,
                                                              QStringLiteral("TV %1").arg(i + 1), addresses[i], data[i]));
        liveIds = ids;
        if (withSilent) {
            // A set that drops the probe's connect: it fails when the pool's time-out has passed.
            RemoteControllerPool &pool = RemoteHub::of(context).pool();
            pool.setProbe([](DeviceItem record, int timeout_ms) -> QCoro::Task<bool> {
                if (record.ipaddr.get() != kSilent)
                    co_return co_await RemoteMemberReachability::probe(record, timeout_ms);
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(timeout_ms);
                co_await timer;
                co_return false;
            });
            ids << test::storeRecord(context, test::hubRecord(test::kRokuKind, QStringLiteral("Attic"), kSilent));
        }
        const qint64 hub = test::storeRecord(context, test::hubRecord(QStringLiteral("-13"), QStringLiteral("Hub"),
                                                                      QString(), test::hubData(ids, std::nullopt)));
        page = fixture->open<MainPage>(test::storedRecord(context, hub), QStringLiteral("/MainPageRemoteHub"));
        if (!page)
            return false;
        // The page's own probe pass has marked the live members.
        spinUntil([this] {
            for (const qint64 id : std::as_const(liveIds))
                if (page->marks().mark(id) != std::optional<bool>(true))
                    return false;
            return true;
        });
        return true;
    }
    void click()
    {
        HubCommandTile *tile = page->board()->tile(RemoteKey::volUp);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    }
    // Every live member's row says how its send ended.
    bool resultsShown() const
    {
        for (const qint64 id : std::as_const(liveIds))
            if (page->rail()->row(id)->sendLine() != QLatin1String("Sent"))
                return false;
        return true;
    }
    void close()
    {
        spinUntil([this] { return !page->busy(); });
        test::waitTask(RemoteHub::of(fixture->context()).pool().disposeAll());
        fixture.reset();
    }
};

double ms(qint64 nanos, benchmark::State &state)
{
    return double(nanos) / 1e6 / double(state.iterations());
}

void BM_HubPageClickToLastMember(benchmark::State &state)
{
    const bool warm = state.range(0) == 1;
    const bool vizio = state.range(1) == 1;
    qint64 nanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench;
        if (!bench.open(vizio, false)) {
            state.SkipWithError("no loopback address for a fake TV, or the page did not open");
            return;
        }
        if (warm) {
            bench.click();
            spinUntil([&] { return bench.received >= kLive && !bench.page->busy(); });
        }
        const int want = bench.received + kLive;
        state.ResumeTiming();
        const qint64 click_ns = bench.clock.nsecsElapsed();
        bench.click();
        spinUntil([&] { return bench.received >= want; });
        nanos += bench.lastArrival_ns - click_ns;
        state.PauseTiming();
        bench.close();
        state.ResumeTiming();
    }
    g_ms[std::string(vizio ? "4 Vizio, " : "4 Roku, ") + (warm ? "second send" : "first send after opening")] =
        ms(nanos, state);
}

void BM_HubPageResultsBesideSilentMember(benchmark::State &state)
{
    qint64 resultsNanos = 0;
    qint64 summaryNanos = 0;
    QElapsedTimer clicked;
    for (auto _ : state) {
        state.PauseTiming();
        Bench bench;
        if (!bench.open(false, true)) {
            state.SkipWithError("no loopback address for a fake TV, or the page did not open");
            return;
        }
        state.ResumeTiming();
        clicked.start();
        bench.click();
        spinUntil([&] { return bench.resultsShown() || !bench.page->busy(); });
        resultsNanos += clicked.nsecsElapsed();
        spinUntil([&] { return !bench.page->busy(); });
        summaryNanos += clicked.nsecsElapsed();
        state.PauseTiming();
        bench.close();
        state.ResumeTiming();
    }
    g_ms["4 Roku and a silent member, the four results shown"] = ms(resultsNanos, state);
    g_ms["4 Roku and a silent member, the summary"] = ms(summaryNanos, state);
}

} // namespace

BENCHMARK(BM_HubPageClickToLastMember)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_HubPageResultsBesideSilentMember)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv, kelzo::bench::ScreenBenchApp::Log::program);
    kelzo::bench::runBenchmarks(argc, argv);
    for (const auto &[name, value] : g_ms)
        std::printf("Hub page click to the last member, %s: %.1f ms\n", name.c_str(), value);
    return 0;
}
