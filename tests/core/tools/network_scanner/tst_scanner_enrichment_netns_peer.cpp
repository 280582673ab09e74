// Enrichment on the well-known ports, in a network namespace of the test's
// own: web pages on 80 and 8080, banners on 22 and 23, a name server that
// never answers, Enrich after a sweep that did not get everything, and the
// MAC of a neighbour entry that the test puts into the kernel's ARP table.
#include "core/tools/network_scanner/arp_table.h"
#include "core/tools/network_scanner/host_enrichment_service.h"
#include "core/tools/network_scanner/host_probe.h"
#include "core/common/detach.h"
#include "core/tools/network_scanner/network_scan_service.h"
#include "core/tools/network_scanner/network_scanner_controller.h"
#include "core/tools/network_scanner/scan_abort.h"
#include "peers/http_peer.h"
#include "trickle_peer.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QCoro/QCoroSignal>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QtTest>

using namespace kelzo::scanner;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::runTool;
using kelzo::test::waitTask;

namespace {

// Plays the SSH and telnet sides: it speaks first on connect and collects whatever the client
// sends. It works through signals on the test's own thread, so a client is greeted only while the
// test runs the event loop.
class Greeter : public QObject
{
    Q_OBJECT
public:
    // A constructor cannot return a failure, so the result of the bind goes into `listening`, and
    // a test checks it before it scans. Otherwise a port already in use would look like a scanner
    // error.
    Greeter(const QString &address, quint16 port, QByteArray greeting) : m_greeting(std::move(greeting))
    {
        // The loop empties the queue of pending connections; a signal that finds it already empty
        // does nothing.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // Bytes from all connections go into one buffer, so an empty `received` means that
                // no client sent anything that was read.
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                s->write(m_greeting);
            }
        });
        listening = m_server.listen(QHostAddress(address), port);
    }
    bool listening = false;
    QByteArray received;

private:
    QByteArray m_greeting;
    // Declared last and so destroyed first: the sockets it still owns go while `received` and
    // `m_greeting` exist.
    QTcpServer m_server;
};

const QString kHost = QStringLiteral("127.0.0.5");

// A resolver whose name server never answers: a lookup ends only when the
// scanner gives up on it.
struct SilentResolver {
    // `asked` rises when a lookup starts and `givenUp` when it ends, so 1 and 0 mean that one
    // lookup is still waiting.
    int asked = 0;
    int givenUp = 0;
    // The returned function keeps a pointer to this struct, so the resolver must outlive the
    // service or controller using it; the tests declare it first.
    HostEnrichmentService::ReverseLookup lookup()
    {
        // The captured `this` lives in the function object, not in the coroutine's frame. That
        // object must therefore stay alive until the task has ended, because `givenUp` is touched
        // after the wait.
        return [this](QString, const ScanAbort *abort) -> QCoro::Task<std::optional<QString>> {
            ++asked;
            // Awaiting a signal sees only later emissions, so an abort that has already fired must
            // skip the wait or the lookup would hang. Without an abort object the lookup ends at
            // once, also counted in `givenUp`.
            if (abort && !abort->fired())
                co_await qCoro(abort, &ScanAbort::aborted);
            ++givenUp;
            co_return std::nullopt;
        };
    }
};

// The title goes into the HTML as it stands, so a caller must escape it where needed.
HttpPeerReply titledPage(const QByteArray &title)
{
    HttpPeerReply page = HttpPeerReply::text(200, "<title>" + title + "</title>", "text/html");
    page.headers.append(qMakePair(QByteArray("Server"), QByteArray("bench-httpd")));
    return page;
}

} // namespace

// Servers are locals of each test, so their ports are free again for the next data row.
class TestScannerEnrichmentNetnsPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A skip here skips every test of the class. The tests bind ports below 1024 and change
    // network interfaces, which must not touch the machine's own network.
    void initTestCase()
    {
        if (!kelzo::test::inOwnNetworkNamespace())
            QSKIP("needs a network namespace of its own (run through ctest)");
    }

    void wellKnownPorts_data()
    {
        // The profile travels as an int, which a QTest column takes without a registered metatype;
        // the test casts it back.
        QTest::addColumn<int>("profile");
        QTest::newRow("fast") << int(ScanTuningProfile::fast);
        QTest::newRow("thorough") << int(ScanTuningProfile::thorough);
    }
    void wellKnownPorts()
    {
        QFETCH(int, profile);
        HttpPeer web;
        QVERIFY(web.listen(QHostAddress(kHost), 80));
        // Port 80 answers without a title, so the title expected below can come only from 8080: an
        // untitled first page must not end the search.
        web.setDefaultReply(HttpPeerReply::text(200, "<html>no title here</html>", "text/html"));
        HttpPeer alt;
        QVERIFY(alt.listen(QHostAddress(kHost), 8080));
        // The entity must come back decoded: `Alt &amp; UI` is expected as `Alt & UI`.
        HttpPeerReply altPage = HttpPeerReply::text(200, "<title>Alt &amp; UI</title>", "text/html");
        altPage.headers.append(qMakePair(QByteArray("Server"), QByteArray("alt-server")));
        alt.setDefaultReply(altPage);
        Greeter ssh(kHost, 22, "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n");
        // The line break in front and the space at the end test the trimming: the banner must end
        // in `login:` with no space after it.
        Greeter telnet(kHost, 23, "\r\nKV-735 login: ");
        QVERIFY(ssh.listening && telnet.listening);

        HostEnrichmentService service;
        auto host = std::make_shared<ScannedHost>(kHost);
        // No sweep runs in this test, so the state a sweep would have found is set by hand.
        host->state = ScannedHostState::alive;
        const ScanRunOptions options = ScanRunOptions::forProfile(ScanTuningProfile(profile));
        waitTask(service.enrichHost(host, {}, options));

        // The inner parentheses keep the commas of the list from splitting the macro's arguments.
        // The comparison is exact, so an extra port or another order fails.
        QCOMPARE(host->openPorts, (QList<int>{22, 23, 80, 8080}));
        QCOMPARE(host->openPortsSummary(), QStringLiteral("ssh, telnet, http, http-alt"));
        QCOMPARE(host->httpTitle.value_or(QString()), QStringLiteral("Alt & UI"));
        QCOMPARE(host->httpServer.value_or(QString()), QStringLiteral("alt-server"));
        QCOMPARE(host->sshBanner.value_or(QString()), QStringLiteral("SSH-2.0-OpenSSH_9.2p1 Debian-2"));
        QVERIFY(host->telnetBanner);
        QVERIFY(host->telnetBanner->endsWith(QStringLiteral("KV-735 login:")));
        QVERIFY(!host->tlsSubject);
        // Loopback traffic uses no ARP, so there is no neighbour entry to take a MAC from.
        QVERIFY(!host->macAddress);
        QVERIFY(!host->enriching);
        // One request in all: port 80 must not be asked again because its page had no title.
        QCOMPARE(web.requests().size(), 1);
        QCOMPARE(web.requests().first().header("User-Agent"), QByteArray("Kelzo-Control-Scanner/1.0"));
        // Banners must be read by listening only; a single byte sent to port 22 or 23 fails the
        // test.
        QVERIFY(ssh.received.isEmpty());
        QVERIFY(telnet.received.isEmpty());
    }

    // Behind a name server that never answers, the web title, server and
    // telnet banner still come, while the name lookup is still waiting; the
    // lookup ends on its own limit and the host without a name.
    void silentResolverHoldsUpNoFetch_data()
    {
        QTest::addColumn<int>("profile");
        QTest::newRow("fast") << int(ScanTuningProfile::fast);
        QTest::newRow("thorough") << int(ScanTuningProfile::thorough);
    }
    void silentResolverHoldsUpNoFetch()
    {
        QFETCH(int, profile);
        HttpPeer web;
        QVERIFY(web.listen(QHostAddress(kHost), 80));
        web.setDefaultReply(titledPage("Lobby switch"));
        Greeter telnet(kHost, 23, "\r\nKV-735 login: ");
        QVERIFY(telnet.listening);
        SilentResolver resolver;
        HostEnrichmentService service(ArpTable(), resolver.lookup());
        auto host = std::make_shared<ScannedHost>(kHost);
        host->state = ScannedHostState::alive;
        bool fetchedWhileLookingUp = false;
        const auto onUpdate = [&](const ScannedHostPtr &h) {
            // `givenUp` becomes 1 when the lookup ends, so an update that first shows both title
            // and banner after that cannot set the flag.
            if (h->httpTitle && h->telnetBanner && resolver.givenUp == 0)
                fetchedWhileLookingUp = true;
        };
        waitTask(service.enrichHost(host, onUpdate, ScanRunOptions::forProfile(ScanTuningProfile(profile))));

        QCOMPARE(host->openPorts, (QList<int>{23, 80}));
        QCOMPARE(host->httpTitle.value_or(QString()), QStringLiteral("Lobby switch"));
        QCOMPARE(host->httpServer.value_or(QString()), QStringLiteral("bench-httpd"));
        QVERIFY(host->telnetBanner.value_or(QString()).endsWith(QStringLiteral("KV-735 login:")));
        QVERIFY(fetchedWhileLookingUp);
        QCOMPARE(resolver.asked, 1);
        QCOMPARE(resolver.givenUp, 1);
        QVERIFY(!host->reverseHostname);
        QVERIFY(!host->enriching);
        // A lookup that ended without a name must not leave the host waiting for another
        // enrichment.
        QVERIFY(!host->awaitsEnrichment());
    }

    // "Enrich" after a sweep that did not get a host's details, or after a
    // second sweep found it again, fetches the page and banner it counts
    // the host for, behind the same silent name server.
    void enrichFetchesWhatTheSweepDidNotGet_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("sweep stopped while the page stalled") << true;
        QTest::newRow("swept again") << false;
    }
    void enrichFetchesWhatTheSweepDidNotGet()
    {
        QFETCH(bool, stopped);
        HttpPeer web;
        QVERIFY(web.listen(QHostAddress(kHost), 80));
        web.setDefaultReply(stopped ? HttpPeerReply::stall() : titledPage("Lobby switch"));
        Greeter telnet(kHost, 23, "\r\nKV-735 login: ");
        QVERIFY(telnet.listening);
        SilentResolver resolver;
        NetworkScannerServices services;
        services.reverseName = resolver.lookup();
        if (stopped)
            services.runOptions = [](ScanTuningProfile p) {
                ScanRunOptions o = ScanRunOptions::forProfile(p);
                // 10 * 60 * 1000 ms is ten minutes, so the stalled page cannot time out before the
                // cancel; only the cancel can end the scan.
                o.httpTimeout_ms = 10 * 60 * 1000;
                return o;
            };
        NetworkScannerController c(services);
        c.setStartIp(kHost);
        c.setEndIp(kHost);
        if (stopped) {
            // The scan is detached because the test must go on while it runs, in order to cancel
            // it.
            kelzo::detach(c.startScan(), QStringLiteral("scan"));
            // The request's arrival shows that the scan has reached the page fetch, so the cancel
            // lands in the middle of it.
            QTRY_COMPARE_WITH_TIMEOUT(web.requests().size(), 1, kelzo::test::kPeerWait_ms);
            c.cancelScan();
            QTRY_VERIFY_WITH_TIMEOUT(!c.isScanning(), kelzo::test::kPeerWait_ms);
            QVERIFY(!c.hosts().first()->httpTitle);
            // The reply is swapped only after the scan has stopped, so the stopped sweep cannot
            // have received the titled page.
            web.setDefaultReply(titledPage("Lobby switch"));
        } else {
            waitTask(c.startScan());
            QCOMPARE(c.hosts().first()->httpTitle.value_or(QString()), QStringLiteral("Lobby switch"));
            waitTask(c.startScan());
        }
        // Taken after the last scan and kept across Enrich, so the checks below need the details
        // to arrive in this same object.
        const ScannedHostPtr host = c.hosts().first();
        QCOMPARE(host->openPorts, (QList<int>{23, 80}));
        QTRY_COMPARE(c.enrichableCount(), 1);
        QVERIFY(c.canEnrichDetails());
        // The sweeps may have fetched pages already, so the check is relative: in the stopped row
        // there was 1 request, and Enrich must bring it to 2.
        const qsizetype pagesBefore = web.requests().size();

        waitTask(c.enrichDiscoveredHosts());
        QCOMPARE(c.statusMessage().value_or(QString()), QStringLiteral("Enrichment complete · 1 reachable"));
        QCOMPARE(web.requests().size(), pagesBefore + 1);
        QCOMPARE(host->httpTitle.value_or(QString()), QStringLiteral("Lobby switch"));
        QVERIFY(host->telnetBanner.value_or(QString()).endsWith(QStringLiteral("KV-735 login:")));
        QVERIFY(!host->reverseHostname);
        // The host still has no name, yet it no longer counts: page and banner are enough.
        QCOMPARE(c.enrichableCount(), 0);
    }

    // A host whose page trickles in a byte at a time on port 80. With the
    // profiles' own time-outs the scan ends on its own, the host keeping
    // its ports; with time-outs far longer than any test, Cancel ends the
    // scan at once and the next scan can start.
    void tricklingHostDoesNotHoldTheScan_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("fast, ends by itself") << int(ScanTuningProfile::fast) << false;
        QTest::newRow("thorough, ends by itself") << int(ScanTuningProfile::thorough) << false;
        QTest::newRow("fast, cancelled") << int(ScanTuningProfile::fast) << true;
        QTest::newRow("thorough, cancelled") << int(ScanTuningProfile::thorough) << true;
    }
    void tricklingHostDoesNotHoldTheScan()
    {
        QFETCH(int, profile);
        QFETCH(bool, cancel);
        const QString ip = QStringLiteral("127.0.0.9");
        kelzo::test::TricklePeer web(50);
        QVERIFY(web.listen(QHostAddress(ip), 80));
        NetworkScannerServices services;
        if (cancel)
            services.runOptions = [](ScanTuningProfile p) {
                ScanRunOptions o = ScanRunOptions::forProfile(p);
                o.httpTimeout_ms = 10 * 60 * 1000;
                return o;
            };
        NetworkScannerController c(services);
        c.setScanProfile(ScanTuningProfile(profile));
        c.setStartIp(ip);
        c.setEndIp(ip);
        if (cancel) {
            kelzo::detach(c.startScan(), QStringLiteral("scan"));
            // Checked with no event loop in between, so `startScan` must mark the scan as running
            // before it first suspends.
            QVERIFY(c.isScanning());
            QTRY_VERIFY_WITH_TIMEOUT(web.bodyBytesSent > 0, kelzo::test::kPeerWait_ms);
            QCOMPARE(c.phase(), ScanPhase::enriching);
            // Waiting for the count to grow further shows that the transfer is still moving, so
            // the cancel interrupts a live download and not a stalled one.
            const qint64 sent = web.bodyBytesSent;
            QTRY_VERIFY_WITH_TIMEOUT(web.bodyBytesSent > sent, kelzo::test::kPeerWait_ms);
            c.cancelScan();
            QTRY_VERIFY_WITH_TIMEOUT(!c.isScanning(), kelzo::test::kPeerWait_ms);
            QCOMPARE(c.phase(), ScanPhase::idle);
            QCOMPARE(c.statusMessage().value_or(QString()), QStringLiteral("Scan stopped · 1 reachable"));
            QVERIFY(!c.hosts().first()->enriching);
        }
        // A scan starts and ends; after a cancel the host's ports are already known.
        waitTask(c.startScan());
        QCOMPARE(c.progressTotal(), 1);
        QCOMPARE(c.statusMessage().value_or(QString()), QStringLiteral("Found 1 reachable"));
        QVERIFY(!c.isScanning());
        QCOMPARE(c.phase(), ScanPhase::idle);
        // In the cancelled rows this is the second scan of the same address, and the host must not
        // be listed twice.
        QCOMPARE(c.hosts().size(), 1);
        const ScannedHostPtr host = c.hosts().first();
        QCOMPARE(host->state, ScannedHostState::alive);
        QVERIFY(!host->enriching);
        QCOMPARE(host->openPorts, QList<int>{80});
        // The trickling page gives no title, but the open port found before it must stay.
        QVERIFY(!host->httpTitle);
    }

    // A sweep's probes open and close connections and carry no payload.
    void probesSendNothing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty())
            QSKIP("needs tshark (package tshark)");
        // Declared before the capture, so the directory is removed only after the capture object
        // is gone.
        QTemporaryDir dir;
        kelzo::test::PacketCapture capture(dir.filePath(QStringLiteral("probe.pcapng")));
        if (!capture.start(QStringLiteral("lo"), QStringLiteral("udp port 9999 or tcp port 80"),
                           QHostAddress(QStringLiteral("127.0.0.1"))))
            QSKIP(qPrintable("tshark cannot capture here: " + capture.printed().trimmed()));
        // The greeting is empty because the length check below covers both directions: a payload
        // from the server would fail it too.
        Greeter web(QStringLiteral("127.0.0.7"), 80, QByteArray());
        QVERIFY(web.listening);
        NetworkScanService service;
        NetworkScanService::ScanArgs args;
        // With 10 addresses and 8 at a time, the sweep cannot probe all of them at once.
        args.concurrency = 8;
        args.probe = [](QString host) { return HostProbe::probe(std::move(host), {.ports = {80}, .timeout_ms = 2000}); };
        QStringList addresses;
        for (int i = 1; i <= 10; ++i)
            addresses << QStringLiteral("127.0.0.%1").arg(i);
        const QList<ScannedHostPtr> hosts = waitTask(service.scan(addresses, std::move(args)));
        QCOMPARE(hosts.at(6)->state, ScannedHostState::alive);
        // The capture runs beside the test, so it must catch up before its output is read, or late
        // packets would be missed.
        QVERIFY(capture.catchUp(QHostAddress(QStringLiteral("127.0.0.1"))));
        // The capture filter lets UDP port 9999 through as well, so only the TCP lines are kept.
        const QStringList tcp = capture.printed().split(u'\n').filter(QStringLiteral("TCP"));
        // With an empty list the loop below would pass without having checked a packet.
        QVERIFY2(!tcp.isEmpty(), qPrintable(capture.printed()));
        for (const QString &line : tcp)
            QVERIFY2(!line.contains(QStringLiteral("Len=")) || line.contains(QStringLiteral("Len=0")), qPrintable(line));
        QVERIFY(web.received.isEmpty());
        QVERIFY(capture.stop());
    }

    void macFromTheKernelTable()
    {
        const auto ip = [](const QStringList &args) { return runTool(QStringLiteral("ip"), args); };
        // Making interfaces needs rights that a test run may lack, so a failure here skips the
        // test; later steps must succeed.
        if (ip({QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("kzs0"), QStringLiteral("type"),
                QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("kzs1")})
                .code != 0)
            QSKIP("cannot make a veth pair here");
        QCOMPARE(ip({"addr", "add", "10.9.9.1/24", "dev", "kzs0"}).code, 0);
        QCOMPARE(ip({"link", "set", "kzs0", "up"}).code, 0);
        // A veth end has a carrier only while its peer is up too, so both are raised.
        QCOMPARE(ip({"link", "set", "kzs1", "up"}).code, 0);
        // A permanent entry needs no ARP reply, and nothing on the other end would give one. The
        // MAC goes in with capitals and is expected back in lower case.
        QCOMPARE(ip({"neigh", "add", "10.9.9.10", "lladdr", "02:00:00:AA:BB:CC", "dev", "kzs0", "nud", "permanent"}).code, 0);
        QCOMPARE(ip({"neigh", "add", "10.9.9.100", "lladdr", "02:00:00:00:00:01", "dev", "kzs0", "nud", "permanent"}).code, 0);

        const ArpTable table;
        QCOMPARE(table.lookupMacAddress(QStringLiteral("10.9.9.10")).value_or(QString()), QStringLiteral("02:00:00:aa:bb:cc"));
        QCOMPARE(table.lookupMacAddress(QStringLiteral("10.9.9.100")).value_or(QString()), QStringLiteral("02:00:00:00:00:01"));
        // This is the interface's own address, not a neighbour; the next one lies in the subnet
        // but has no entry. Both must give no value.
        QVERIFY(!table.lookupMacAddress(QStringLiteral("10.9.9.1")));
        QVERIFY(!table.lookupMacAddress(QStringLiteral("10.9.9.11")));
        // Deleting one end of a veth pair removes the other, along with the address and neighbour
        // entries.
        ip({"link", "del", "kzs0"});
    }
};

// The guiless main provides an event loop without needing a display.
QTEST_GUILESS_MAIN(TestScannerEnrichmentNetnsPeer)
#include "tst_scanner_enrichment_netns_peer.moc"
