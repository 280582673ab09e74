// A KV-746 audio matrix (16 x 16) against the fake matrix on loopback: the
// time of parsing one complete status reply, and of one poll pass with the
// routing page open (the status read, its parse and the redraw of the
// mix-point grid and the level strips it causes). Every pass reads a
// changed mix.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/devices/kv746/device.h"
#include "core/devices/kv746/status_reply.h"
#include "peers/audiomatrix/fake_audio_matrix.h"
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/devices/kv746/routing_page.h"
#include "ui/devices/kv746/table_widget.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

using namespace kelzo;

namespace {

// The fake answers from a thread of its own, so the figures hold only the program's work.
class MatrixOnThread
{
public:
    // The thread has to be running before the first run(), because run() blocks until the event
    // loop of m_thread has taken the step. The fake is built inside the step so that it belongs to
    // m_thread and answers there.
    MatrixOnThread()
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([this] {
            m_fake = new test::FakeAudioMatrix(16, 16);
            m_fake->statusWait_ms = 0;
            m_listening = m_fake->listen();
            m_port = m_fake->port();
        });
    }
    // Teardown needs this order. The fake is deleted on the thread it lives on, while that event
    // loop still runs. An object can be pushed to another thread only from its own, so the anchor
    // is sent back within the same step; after quit() a run() would wait forever.
    ~MatrixOnThread()
    {
        run([this] {
            delete m_fake;
            m_anchor.moveToThread(QCoreApplication::instance()->thread());
        });
        m_thread.quit();
        m_thread.wait();
    }
    MatrixOnThread(const MatrixOnThread &) = delete;
    MatrixOnThread &operator=(const MatrixOnThread &) = delete;

    bool listening() const { return m_listening; }
    quint16 port() const { return m_port; }
    // Capturing the local text by reference holds because the caller stays blocked in run() until
    // the step is done.
    QByteArray reply()
    {
        QByteArray text;
        run([this, &text] { text = m_fake->reply(); });
        return text;
    }
    // Every output takes two other inputs on each call.
    void shuffleMix()
    {
        const int shift = m_shuffles++;
        run([this, shift] {
            // With shift 0, output 3 takes inputs 3 and 8 with the values -3 and 3; with shift 1
            // it takes 4 and 9 with the same values. The two inputs lie 5 apart modulo 16, so they
            // never coincide, and the pattern comes round after 16 calls.
            for (int o = 0; o < 16; ++o)
                m_fake->mix[o] = {{(o + shift) % 16, -(o % 7)}, {(o + shift + 5) % 16, o % 4}};
        });
    }

private:
    // Runs the step on m_thread and returns when it has finished, so what the step wrote can be
    // read straight after. Calling it from m_thread itself would deadlock.
    template <typename F>
    void run(F step)
    {
        QMetaObject::invokeMethod(&m_anchor, std::move(step), Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_anchor;
    test::FakeAudioMatrix *m_fake = nullptr;
    bool m_listening = false;
    quint16 m_port = 0;
    int m_shuffles = 0;
};

std::vector<double> g_parse_ms;
std::vector<double> g_pass_ms;

std::shared_ptr<kv746::Device> matrixDevice(AppContext &context, quint16 port)
{
    auto device = std::make_shared<kv746::Device>(context);
    device->item.kvId = QStringLiteral("746");
    device->item.tag = QStringLiteral("Bench");
    device->item.ipaddr = QStringLiteral("127.0.0.1");
    device->matrixPort = port;
    device->restoreFromRecord();
    device->initSettings();
    return device;
}

// The reply is fetched and split into lines once, and applied once before the loop. The samples
// therefore hold applyStatus() alone, working over a tree that is already filled.
void BM_ParseReply(benchmark::State &state, MatrixOnThread *fake)
{
    fake->shuffleMix();
    const QStringList lines = kv746::statusLines(QString::fromUtf8(fake->reply()));
    const kv746::MatrixSize size;
    Json ports = {{"outputs", Json::object()}, {"inputs", Json::object()}};
    kv746::applyStatus(lines, ports, size);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        kv746::applyStatus(lines, ports, size);
        // The clock is read before push_back() runs, so growth of the vector stays out of the
        // sample. Nanoseconds become milliseconds: 2,500,000 gives 2.5.
        g_parse_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(ports);
    }
}

void BM_PollPassWithPage(benchmark::State &state, AppContext *context, MatrixOnThread *fake)
{
    const std::shared_ptr<kv746::Device> device = matrixDevice(*context, fake->port());
    kv746::RoutingPage page(*context, device);
    page.resize(1280, 800);
    page.show();
    // The first read happens before the loop, so opening the page and filling it for the first
    // time are not in the samples.
    test::waitTask(device->getAllSettings());
    if (device->reach() != DeviceReach::reachable) {
        state.SkipWithError("the device did not read the fake matrix");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fake->shuffleMix();
        state.ResumeTiming();
        QElapsedTimer pass;
        pass.start();
        test::waitTask(device->getAllSettings());
        device->announce(DeviceChange::status);
        // repaint() paints at once, where update() would leave the paint to the event loop, after
        // the clock has been read.
        page.repaint();
        g_pass_ms.push_back(double(pass.nsecsElapsed()) / 1e6);
    }
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: 1, 2, 3, 4 gives 3. No samples give 0.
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
    // The device's log lines would be most of what is timed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    test::Sandbox sandbox;
    test::waitTask(sandbox.context().devices().initDatabase());
    MatrixOnThread fake;
    if (!fake.listening()) {
        std::fprintf(stderr, "the fake matrix cannot listen on loopback\n");
        return 1;
    }
    // The fixed count makes the library call the function once with 200 passes. Left to choose, it
    // would call it several times with growing counts, and g_parse_ms would collect the trial runs
    // too.
    benchmark::RegisterBenchmark("kv746/parse_status_reply", BM_ParseReply, &fake)->Iterations(200);
    benchmark::RegisterBenchmark("kv746/poll_pass_with_routing_page", BM_PollPassWithPage, &sandbox.context(), &fake)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    kelzo::bench::runBenchmarks(argc, argv);
    std::printf("KV-746 status reply parse: median %.3f ms over %zu\n", median(g_parse_ms), g_parse_ms.size());
    std::printf("KV-746 poll pass (read, parse, grid and strips redrawn): median %.2f ms over %zu\n", median(g_pass_ms),
                g_pass_ms.size());
    return 0;
}
