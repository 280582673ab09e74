// The host probe and the sweep against third-party servers on the well-known
// ports, in a network namespace of the test's own: a socat listener on 443
// alone, Python's web server on 80, a host that refuses everything, and a
// capture showing that the probes carry no payload.
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "core/tools/network_scanner/scanner_page_fetcher.h"
#include "peers/listener_process.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelzo::scanner;
using kelzo::test::ListenerProcess;
using kelzo::test::waitTask;

namespace {

const QString kTlsOnlyHost = QStringLiteral("127.0.0.21");
const QString kRefusingHost = QStringLiteral("127.0.0.22");
const QString kWebHost = QStringLiteral("127.0.0.23");

} // namespace

class TestScannerServersNetnsPeer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_docs;
    ListenerProcess m_socat;
    ListenerProcess m_python;

private Q_SLOTS:
    void initTestCase()
    {
        if (!kelzo::test::inOwnNetworkNamespace())
            QSKIP("needs a network namespace of its own (run through ctest)");
        const QString socat = ListenerProcess::find(QStringLiteral("socat"));
        const QString python = ListenerProcess::find(QStringLiteral("python3"));
        if (socat.isEmpty() || python.isEmpty())
            QSKIP("needs socat and python3");
        // Accepts on 443 and closes each connection at once, reading nothing.
        QVERIFY2(m_socat.start(socat, {QStringLiteral("TCP-LISTEN:443,bind=%1,reuseaddr,fork").arg(kTlsOnlyHost),
                                       QStringLiteral("OPEN:/dev/null")},
                               kTlsOnlyHost, 443),
                 qPrintable(m_socat.error()));
        QFile index(m_docs.filePath(QStringLiteral("index.html")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("<html><head><title>Python &lt;served&gt; page</title></head></html>");
        index.close();
        QVERIFY2(m_python.start(python, {QStringLiteral("-m"), QStringLiteral("http.server"), QStringLiteral("--bind"), kWebHost,
                                         QStringLiteral("--directory"), m_docs.path(), QStringLiteral("80")},
                                kWebHost, 80),
                 qPrintable(m_python.error()));
    }

    // The default ports in parallel and in turn: a host listening on 443 only
    // is reachable; one that refuses every port ends long before the timeout.
    void defaultPorts_data()
    {
        QTest::addColumn<bool>("parallel");
        QTest::newRow("parallel") << true;
        QTest::newRow("sequential") << false;
    }
    void defaultPorts()
    {
        QFETCH(bool, parallel);
        const int timeout_ms = 120000;
        const HostProbeResult tls = waitTask(
            HostProbe::probe(kTlsOnlyHost, {.timeout_ms = timeout_ms, .parallelPorts = parallel}), std::chrono::seconds(30));
        QVERIFY(tls.reachable);
        QVERIFY(tls.latencyMs >= 0);
        const HostProbeResult refused = waitTask(
            HostProbe::probe(kRefusingHost, {.timeout_ms = timeout_ms, .parallelPorts = parallel}), std::chrono::seconds(30));
        QCOMPARE(refused, HostProbeResult::unreachable());
        const HostProbeResult web = waitTask(
            HostProbe::probe(kWebHost, {.timeout_ms = timeout_ms, .parallelPorts = parallel}), std::chrono::seconds(30));
        QVERIFY(web.reachable);
    }

    // A thorough sweep over the servers: each connect opens and closes
    // without a byte of payload either way.
    void sweepCarriesNoPayload()
    {
        if (ListenerProcess::find(QStringLiteral("tshark")).isEmpty())
            QSKIP("needs tshark (package tshark)");
        QTemporaryDir dir;
        kelzo::test::PacketCapture capture(dir.filePath(QStringLiteral("sweep.pcapng")));
        if (!capture.start(QStringLiteral("lo"), QStringLiteral("udp port 9999 or tcp port 80 or tcp port 443"),
                           QHostAddress(QStringLiteral("127.0.0.1"))))
            QSKIP(qPrintable("tshark cannot capture here: " + capture.printed().trimmed()));
        NetworkScanService service;
        NetworkScanService::ScanArgs args;
        args.concurrency = 4;
        args.probe = [](QString host) { return HostProbe::probe(std::move(host), {.timeout_ms = 5000}); };
        const QList<ScannedHostPtr> hosts =
            waitTask(service.scan({QStringLiteral("127.0.0.20"), kTlsOnlyHost, kRefusingHost, kWebHost}, std::move(args)));
        QStringList alive;
        for (const ScannedHostPtr &h : hosts)
            if (h->state == ScannedHostState::alive)
                alive << h->ip;
        QCOMPARE(alive, (QStringList{kTlsOnlyHost, kWebHost}));
        QVERIFY(capture.catchUp(QHostAddress(QStringLiteral("127.0.0.1"))));
        QVERIFY(capture.stop());
        // The display filter over the whole file: no TCP segment with payload.
        const auto payload = kelzo::test::runTool(ListenerProcess::find(QStringLiteral("tshark")),
                                                  {QStringLiteral("-r"), capture.file(), QStringLiteral("-Y"),
                                                   QStringLiteral("tcp.len>0")});
        QCOMPARE(payload.code, 0);
        QVERIFY2(payload.out.trimmed().isEmpty(), qPrintable(payload.out));
        const auto connects = kelzo::test::runTool(ListenerProcess::find(QStringLiteral("tshark")),
                                                   {QStringLiteral("-r"), capture.file(), QStringLiteral("-Y"),
                                                    QStringLiteral("tcp.flags.syn==1 && tcp.flags.ack==1")});
        QVERIFY2(connects.out.contains(kTlsOnlyHost) && connects.out.contains(kWebHost), qPrintable(connects.out));
    }

    // The page of Python's server on port 80, entities decoded.
    void pageOfTheWebHost()
    {
        ScannerPageFetcher fetcher;
        const HttpMeta meta = waitTask(fetcher.fetch(QUrl(QStringLiteral("http://%1/").arg(kWebHost)), 5000));
        QCOMPARE(meta.title.value_or(QString()), QStringLiteral("Python <served> page"));
        QVERIFY2(meta.server.value_or(QString()).startsWith(QStringLiteral("SimpleHTTP/")),
                 qPrintable(meta.server.value_or(QString())));
    }

    void cleanupTestCase()
    {
        m_socat.stop();
        m_python.stop();
    }
};

QTEST_GUILESS_MAIN(TestScannerServersNetnsPeer)
#include "tst_scanner_servers_netns_peer.moc"
