// Press to bytes: the time from a key sent through the Samsung and the Vizio
// controllers (what a pad press calls) until the scripted TV on loopback has
// the key, over the TV's TLS WebSocket and over a new HTTPS connection per
// key, printed beside a plain TLS round trip of about a key's size on loopback.
#include "core/remotes/remote_key.h"
#include "core/remotes/samsung/samsung_remote_controller.h"
#include "core/remotes/tls_trust.h"
#include "core/remotes/vizio/vizio_remote_controller.h"
#include "peers/remote_tls_peer.h"
#include "peers/samsung/fake_samsung_tv.h"
#include "peers/vizio/fake_vizio_tv.h"
#include "support/wait_task.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <benchmark/benchmark.h>
#include <memory>

using namespace kelzo;

namespace {

template <typename Done>
void spinUntil(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_SamsungKeyToFrame(benchmark::State &state)
{
    test::FakeSamsungTv tv;
    if (!tv.start()) {
        state.SkipWithError(qPrintable(tv.error()));
        return;
    }
    auto record = std::make_shared<DeviceItem>();
    record->ipaddr = tv.address();
    record->data = QStringLiteral("{\"pairToken\":\"71463592\"}");
    samsung::SamsungRemoteController controller(record, nullptr);
    test::waitTask(controller.ensureReady());
    qsizetype seen = tv.frames().size();
    for (auto _ : state) {
        test::waitTask(controller.send(RemoteKey::volUp));
        ++seen;
        spinUntil([&] { return tv.frames().size() >= seen; });
    }
    test::waitTask(controller.dispose());
}

void BM_VizioKeyToRequest(benchmark::State &state)
{
    test::FakeVizioTv tv;
    if (!tv.start()) {
        state.SkipWithError(qPrintable(tv.error()));
        return;
    }
    auto record = std::make_shared<DeviceItem>();
    record->ipaddr = tv.address();
    record->data = QStringLiteral("{\"pairToken\":\"%1\"}").arg(tv.authToken);
    vizio::VizioRemoteController controller(record, nullptr);
    test::waitTask(controller.ensureReady());
    for (auto _ : state) {
        // The key's reply comes after the TV has the request: the press is done when send() is.
        test::waitTask(controller.send(RemoteKey::volUp));
    }
    test::waitTask(controller.dispose());
}

void BM_LoopbackTlsRoundTrip(benchmark::State &state)
{
    test::TlsCertificateMaker maker;
    const test::TlsIdentity identity = maker.selfSigned(QStringLiteral("bench"));
    if (identity.certPath.isEmpty()) {
        state.SkipWithError(qPrintable(maker.error()));
        return;
    }
    QSslServer server;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate());
    configuration.setPrivateKey(identity.key());
    server.setSslConfiguration(configuration);
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&server] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
    });
    QSslSocket client;
    installTofuTrust(&client, TlsPin{});
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
    spinUntil([&] { return client.isEncrypted() || client.state() == QAbstractSocket::UnconnectedState; });
    if (!client.isEncrypted()) {
        state.SkipWithError("no TLS connection on loopback");
        return;
    }
    // About the size of one Samsung key frame.
    const QByteArray frame(120, 'k');
    for (auto _ : state) {
        client.write(frame);
        qsizetype got = 0;
        spinUntil([&] {
            got += client.readAll().size();
            return got >= frame.size();
        });
    }
}

} // namespace

BENCHMARK(BM_SamsungKeyToFrame)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_VizioKeyToRequest)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_LoopbackTlsRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
