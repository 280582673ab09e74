// One Apple TV key press over the encrypted Companion session: from sendKey
// until the scripted Apple TV has decrypted both "_hidC" requests (press and
// release) and answered them, beside a plain loopback TCP round trip of the
// same size for scale. Needs node and the packages scripts/setup.sh installs.
#include "loopback_peer.h"
#include "core/remotes/appletv/companion_client.h"
#include "peers/appletv/fake_apple_tv.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QTcpSocket>
#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::appletv;

namespace {

void BM_AppleTvKeyToFake(benchmark::State &state)
{
    test::FakeAppleTv tv;
    const QString problem = tv.start({});
    if (!problem.isEmpty()) {
        state.SkipWithError(qPrintable(problem));
        return;
    }
    CompanionClient client(std::nullopt, QStringLiteral("127.0.0.1"), tv.port(),
                           []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("1234"); });
    try {
        test::waitTask(client.connect());
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    qsizetype seen = tv.events(QStringLiteral("hid")).size();
    for (auto _ : state) {
        test::waitTask(client.sendKey(RemoteKey::select));
        seen += 2;
        bench::spinUntil([&] { return tv.events(QStringLiteral("hid")).size() >= seen; });
    }
    test::waitTask(client.dispose());
}

void BM_LoopbackRoundTrip(benchmark::State &state)
{
    bench::LoopbackPeer peer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, peer.port());
    bench::spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    // About the size of one encrypted "_hidC" frame.
    const QByteArray frame(80, 'k');
    for (auto _ : state) {
        socket.write(frame);
        qsizetype got = 0;
        bench::spinUntil([&] {
            got += socket.readAll().size();
            return got >= frame.size();
        });
    }
}

} // namespace

BENCHMARK(BM_AppleTvKeyToFake)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoopbackRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The fake's script is found in the source tree: run from there (make bench does).
    if (qEnvironmentVariableIsEmpty("KELZO_SOURCE_DIR"))
        qputenv("KELZO_SOURCE_DIR", QDir::currentPath().toUtf8());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
