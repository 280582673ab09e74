// Press to bytes: the time from a mouse click on the Up key of the TCL page's
// pad until the fake set on loopback has the key, over each transport (the
// TCL LAN channel, ADB to the scripted adbd, the Android TV remote protocol to
// the scripted set), printed beside a plain TCP round trip on loopback. The
// scripted peers report each key on a pipe, which is part of their figures.
#include "loopback_peer.h"
#include "core/common/log.h"
#include "core/remotes/androidtv/atv_remote_cert.h"
#include "core/data/remote_pair_store.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "peers/androidtv/script_peer.h"
#include "peers/tcl/fake_tcl_tv.h"
#include "peers/tcp_peer.h"
#include "support/sandbox.h"
#include "support/wait_task.h"
#include "ui/base/theme.h"
#include "ui/remotes/remote_main_scaffold.h"
#include "ui/remotes/remote_pad.h"
#include "ui/remotes/tcl/main_page.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

using namespace kelzo;
using namespace kelzo::tcl;
using bench::spinUntil;

namespace {

// Average microseconds per press or round trip, set by the benchmarks and printed by main. Zero
// means that the benchmark did not run to its end.
double g_roundTripUs = 0;
double g_lanUs = 0;
double g_adbUs = 0;
double g_atvUs = 0;

// Turns the event loop for at least 3 ms without sleeping in it, so that work left over from a
// click, such as repainting, is done before the next timed press and not within it.
void settle()
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

DeviceItem record(const QString &transport)
{
    Json map = Json::object();
    map["id"] = -2;
    map["tag"] = QStringLiteral("Bench TCL");
    map["ipaddr"] = QStringLiteral("127.0.0.1");
    map["kvid"] = QStringLiteral("-14");
    map["kvidalt"] = QString();
    map["displayName"] = QStringLiteral("Bench TCL");
    map["modelid"] = 0;
    map["data"] = QStringLiteral("{}");
    DeviceItem item = DeviceItem::staticToItem(map);
    // Written onto the finished item, so the records of the three pad benchmarks start out the
    // same but for the transport.
    RemotePairStore::writeTransport(item, transport);
    return item;
}

// Points every transport at one closed port. Each benchmark then opens only the ports of the
// transport it measures, and a connection tried over another one is refused instead of being
// answered and counted by mistake.
TclRemoteServices closedPorts()
{
    TclRemoteServices services;
    services.lanPort = services.adbPort = services.atvPairingPort = services.atvControlPort =
        test::TcpPeer::closedPort();
    return services;
}

// Clicks Up on the page's pad and waits until `count` grows by one.
void pressToBytes(benchmark::State &state, DeviceItem item, TclRemoteServices services, std::function<qsizetype()> count,
                  double *result)
{
    test::Sandbox sandbox;
    DevicePageArguments arguments;
    arguments.deviceItem = item;
    MainPage page(sandbox.context(), arguments, QStringLiteral("/MainPageRemoteTcl"), std::move(services));
    page.resize(800, 600);
    page.show();
    // Presses start only once the connection is ready, so connecting and pairing stay out of the
    // figure. The wait has no time limit.
    spinUntil([&] { return page.controller()->connectionState() == RemoteConnectionState::ready; });
    RemotePad *pad = nullptr;
    // The pad may not exist yet when the connection becomes ready, so the condition fetches it
    // anew on each turn and leaves the pointer set for the code below.
    spinUntil([&] { return (pad = page.scaffold()->pad()) && pad->isVisible(); });
    const QPoint at = *pad->keyCentre(RemoteKey::up);
    // The click is sent straight to a widget, not routed from the window, so it needs the child
    // under the key's centre and a position in that child's own coordinates. With the child at
    // (80, 20) in the pad, the pad's (100, 40) becomes (20, 20). Both are looked up once and used
    // for all the presses.
    QWidget *target = pad->childAt(at);
    const QPoint local = target->mapFrom(pad, at);
    // One press before the timing takes the costs that arise only the first time. The count is
    // read before the click, so the key cannot arrive unnoticed in between.
    const qsizetype before = count();
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    spinUntil([&] { return count() > before; });
    settle();
    QElapsedTimer pressed;
    // Summed apart from the library's own timing, so the printed average holds only the span from
    // click to arrival. 100 presses taking 25,000,000 ns together give 250 µs each.
    qint64 nanos = 0;
    for (auto _ : state) {
        // Worked out before the clock starts, so the first call of count() is not timed. Counting
        // from the current value also keeps anything that arrived while settling from passing for
        // this press.
        const qsizetype want = count() + 1;
        pressed.start();
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
        spinUntil([&] { return count() >= want; });
        nanos += pressed.nsecsElapsed();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    *result = double(nanos) / 1000.0 / double(state.iterations());
}

void BM_LoopbackTcpRoundTrip(benchmark::State &state)
{
    // This peer lives on the benchmark's own thread, so the loop turned below both echoes the
    // bytes and receives them, with no thread switch in the figure.
    bench::LoopbackPeer peer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, peer.port());
    spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; });
    qint64 nanos = 0;
    QElapsedTimer sent;
    for (auto _ : state) {
        sent.start();
        socket.write("149>>11");
        // The text sent is 7 bytes long and comes back unchanged. TCP may deliver it in pieces, so
        // the wait is for the full length and not for the first data.
        spinUntil([&] { return socket.bytesAvailable() >= 7; });
        // Empties the buffer, or the next wait would be met at once by the old echo.
        socket.readAll();
        nanos += sent.nsecsElapsed();
    }
    g_roundTripUs = double(nanos) / 1000.0 / double(state.iterations());
}

void BM_PadPressToLanFrame(benchmark::State &state)
{
    test::FakeTclTv tv;
    tv.setReply("159>>ok");
    TclRemoteServices services = closedPorts();
    services.lanPort = tv.port();
    // The lambda holds the fake by reference, which is sound because pressToBytes destroys the
    // page and returns before the fake goes out of scope.
    pressToBytes(state, record(QStringLiteral("lan")), services, [&tv] { return tv.payloads().size(); }, &g_lanUs);
}

void BM_PadPressToAdbShell(benchmark::State &state)
{
    test::ScriptPeer adbd;
    // An empty result means that the script started. Otherwise it holds the reason, which becomes
    // the benchmark's error.
    const QString why = adbd.start(QStringLiteral("tcl/fake_adbd.py"),
                                   {{"mode", "approve"}, {"outputs", QJsonObject()}, {"prefixOutputs", QJsonObject()}});
    if (!why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    TclRemoteServices services = closedPorts();
    services.adbPort = quint16(adbd.listening().value("port").toInt());
    // A press counts as arrived when the script reports a further open event, so this relies on
    // each press leading to at least one.
    pressToBytes(state, record(QStringLiteral("adb")), services,
                 [&adbd] { return adbd.events(QStringLiteral("open")).size(); }, &g_adbUs);
}

void BM_PadPressToAndroidTvKey(benchmark::State &state)
{
    // Declared before the scripted set, so the folder and the certificate in it are removed only
    // after the peer object is gone.
    QTemporaryDir dir;
    const androidtv::AtvIdentity identity = test::waitTask(androidtv::AtvRemoteCert::generateIdentity());
    QFile file(dir.filePath(QStringLiteral("client.pem")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the client certificate");
        return;
    }
    file.write(identity.certPem.toLatin1());
    // Closed before the script starts, so that the whole certificate is on disk when another
    // process reads it by its path.
    file.close();
    test::ScriptPeer tv;
    const QString why = tv.start(QStringLiteral("androidtv/fake_android_tv.py"),
                                 {{"clientCert", file.fileName()}, {"mode", "normal"}, {"features", 0xFFFF}, {"power", 1}});
    if (!why.isEmpty()) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    TclRemoteServices services = closedPorts();
    services.atvPairingPort = quint16(tv.listening().value("pairing").toInt());
    services.atvControlPort = quint16(tv.listening().value("control").toInt());
    DeviceItem item = record(QStringLiteral("atv"));
    // The same identity whose certificate the script was given, so the two sides match without a
    // pairing step in the benchmark.
    RemotePairStore::writeAtvIdentity(item, identity.certPem, identity.keyPem, true);
    pressToBytes(state, item, services, [&tv] { return tv.events(QStringLiteral("key")).size(); }, &g_atvUs);
}

} // namespace

// Fixed counts keep each benchmark to one run of its setup, which for the pad means a page, a
// connection and a peer.
BENCHMARK(BM_LoopbackTcpRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_PadPressToLanFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_PadPressToAdbShell)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_PadPressToAndroidTvKey)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is built, which picks its platform plugin then. A
    // value already in the environment is kept, so the page can also be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scripted peers are found under the source folder (make bench runs from there).
    if (qEnvironmentVariableIsEmpty("KELZO_SOURCE_DIR"))
        qputenv("KELZO_SOURCE_DIR", QDir::currentPath().toUtf8());
    QApplication app(argc, argv);
    applyTheme(app);
    installLogHandler();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Needs both the round trip and the LAN figure, so a filtered run without either prints no
    // summary. The other two may still read 0.0 if they were skipped.
    if (g_roundTripUs > 0 && g_lanUs > 0)
        std::printf("TCL pad press to the bytes at the fake set: LAN %.1f us, ADB %.1f us, Android TV protocol %.1f us; "
                    "TCP round trip on loopback %.1f us\n",
                    g_lanUs, g_adbUs, g_atvUs, g_roundTripUs);
    return 0;
}
