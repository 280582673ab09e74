// A layout "remote" command to a hub of 1 and of 10 fake Roku members: the
// time from queueing it on the context's executor until the last member's
// request reaches its fake, printed beside a plain loopback HTTP round trip
// measured in the same run.
#include "core/common/log.h"
#include "core/data/device_data.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/model/layout_command.h"
#include "core/remote_hub/remote_hub.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/services/http/http_client.h"
#include "peers/roku/fake_roku_ecp.h"
#include "support/sandbox.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace kelzo;

namespace {

// Each benchmark body writes its figure once, after its loop, and main reads them after the run.
// Zero here, or a missing key in the map, means that the benchmark was skipped or not selected.
double g_roundTripUs = 0;
std::map<int, double> g_commandUs;

// The map goes through staticToItem, so the item is built from the same keys for a member and for
// a hub. A member has an address and no data; the hub has data and no address.
DeviceItem record(const QString &kvId, const QString &address, const QString &data)
{
    Json map = Json::object();
    map["id"] = -1;
    map["tag"] = QStringLiteral("Bench");
    map["ipaddr"] = address;
    map["kvid"] = kvId;
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Bench");
    map["modelid"] = 0;
    map["data"] = data;
    return DeviceItem::staticToItem(map);
}

template <typename Done>
void spinUntil(Done done)
{
    // WaitForMoreEvents sleeps until an event arrives, and the condition is tested again only
    // after that. It must therefore become true through an event handled on this thread; there is
    // no timeout.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_LoopbackHttpRoundTrip(benchmark::State &state)
{
    test::FakeRokuEcp roku;
    if (!roku.start()) {
        state.SkipWithError("no loopback address for the fake Roku");
        return;
    }
    roku::RokuEcpClient client(roku.address());
    const QUrl url = client.uri({QStringLiteral("keypress"), QStringLiteral("Home")});
    const QByteArray method("POST");
    qint64 nanos = 0;
    QElapsedTimer sent;
    // One request before the loop keeps the one-off costs of the first send out of the figure.
    test::waitTask(HttpClient::send(client.http(), method, url, QByteArray(), HttpOptions()));
    for (auto _ : state) {
        sent.start();
        test::waitTask(HttpClient::send(client.http(), method, url, QByteArray(), HttpOptions()));
        nanos += sent.nsecsElapsed();
    }
    // Nanoseconds to microseconds, then per request: 25,000,000 ns over 100 iterations gives 250
    // us.
    g_roundTripUs = double(nanos) / 1000.0 / double(state.iterations());
}

void BM_RemoteCommandToMembers(benchmark::State &state)
{
    const int count = int(state.range(0));
    // Declared before the sandbox, so the fakes are destroyed after it and outlast the context
    // that talks to them.
    std::vector<std::unique_ptr<test::FakeRokuEcp>> fakes;
    int received = 0;
    test::Sandbox sandbox;
    AppContext &context = sandbox.context();
    test::waitTask(context.devices().initDatabase());
    Json members = Json::array();
    for (int i = 0; i < count; ++i) {
        auto fake = std::make_unique<test::FakeRokuEcp>();
        if (!fake->start()) {
            state.SkipWithError("no loopback address for a fake Roku");
            return;
        }
        // All fakes add to one counter, so the loop can wait for a total without knowing which
        // member was last.
        QObject::connect(fake.get(), &test::FakeRokuEcp::commandReceived, fake.get(), [&received] { ++received; });
        DeviceItem member = record(QStringLiteral("-10"), fake->address(), QString());
        test::waitTask(context.devices().insertDevice(member));
        // The id is read only after the insert, from the same object that was handed to
        // insertDevice.
        members.push_back(member.id.get());
        fakes.push_back(std::move(fake));
    }
    // The hub refers to its members by id in its JSON data, so it is made after all of them are in
    // the store.
    DeviceItem hub = record(QStringLiteral("-13"), QString(), toJsonText(Json{{"memberIds", members}}));
    test::waitTask(context.devices().insertDevice(hub));

    auto command = layout::LayoutCommand::custom(QStringLiteral("r"), QStringLiteral("Home"), layout::Protocol::remote,
                                                 QString(), layout::PayloadFormat::string, std::nullopt, std::nullopt);
    command.parameters = Json{{"remoteKey", "home"}, {"scope", "all"}, {"hubId", hub.id.get()}};
    layout::CommandExecutor &executor = context.commandExecutor();
    // The first command builds and pools the controllers.
    test::waitTask(executor.queue(command));
    qint64 nanos = 0;
    QElapsedTimer queued;
    for (auto _ : state) {
        // The target is relative to what has arrived so far: with 10 members and 10 requests
        // already counted by the first command, it is 20.
        const int want = received + count;
        queued.start();
        // The reply is kept, not awaited here, because the clock has to stop at the last arrival
        // and not at the end of the command.
        auto reply = executor.queue(command);
        spinUntil([&] { return received >= want; });
        nanos += queued.nsecsElapsed();
        // Waiting for the command to finish stays out of the benchmark's own time as well, and the
        // next round starts with no earlier command still in progress.
        state.PauseTiming();
        test::waitTask(std::move(reply));
        state.ResumeTiming();
    }
    g_commandUs[count] = double(nanos) / 1000.0 / double(state.iterations());
    // The pool is emptied while the sandbox and the fakes still exist and the event loop can still
    // be run.
    test::waitTask(hub::RemoteHub::of(context).pool().disposeAll());
}

} // namespace

// Real time is used because the waits sleep in the event loop, which CPU time would leave out. The
// fixed count spares the library its search for one.
BENCHMARK(BM_LoopbackHttpRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_RemoteCommandToMembers)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    installLogHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // count() is asked before the values are read, since operator[] would add a zero for a missing
    // key. With a filter that leaves out one of the three figures, the summary is not printed.
    if (g_roundTripUs > 0 && g_commandUs.count(1) && g_commandUs.count(10))
        std::printf("Layout remote command, queue to last request at the fakes: 1 member %.1f us, 10 members %.1f us; "
                    "loopback HTTP round trip %.1f us\n",
                    g_commandUs[1], g_commandUs[10], g_roundTripUs);
    return 0;
}
