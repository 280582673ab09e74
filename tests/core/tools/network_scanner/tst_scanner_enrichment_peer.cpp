// The enrichment steps against real servers on loopback: web pages read up
// to 8,192 bytes with the scanner's user agent, certificate subjects of an
// untrusted server, first banner lines, and servers that stall.
#include "core/tools/network_scanner/host_enrichment_probes.h"
#include "core/tools/network_scanner/host_enrichment_service.h"
#include "core/tools/network_scanner/scan_abort.h"
#include "core/tools/network_scanner/scanner_page_fetcher.h"
#include "peers/http_peer.h"
#include "trickle_peer.h"
#include "support/packet_capture.h"
#include "support/wait_task.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QtTest>

using namespace kelzo::scanner;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;
using kelzo::test::waitTask;

namespace {

// Sends its greeting to every connection (or nothing), and records what came.
class BannerServer : public QObject
{
    Q_OBJECT
public:
    explicit BannerServer(QByteArray greeting) : m_greeting(std::move(greeting))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { received += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                if (!m_greeting.isEmpty())
                    s->write(m_greeting);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray received;
    int connections = 0;

private:
    QByteArray m_greeting;
    QTcpServer m_server;
};

// An HTTPS server with a self-signed certificate: answers one page with a
// Server header and closes.
class TlsPageServer : public QObject
{
    Q_OBJECT
public:
    TlsPageServer(const QString &certFile, const QString &keyFile, QByteArray page) : m_page(std::move(page))
    {
        QFile cert(certFile);
        QFile key(keyFile);
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(config);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto *s = qobject_cast<QSslSocket *>(m_server.nextPendingConnection())) {
                connect(s, &QSslSocket::readyRead, this, [this, s] {
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 200 OK\r\nServer: bench-tls\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(m_page.size()) + "\r\n\r\n" + m_page);
                    s->disconnectFromHost();
                });
                connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_listening = m_server.listen(QHostAddress::LocalHost);
    }
    bool listening() const { return m_listening; }
    quint16 port() const { return m_server.serverPort(); }
    QByteArray request;

private:
    QSslServer m_server;
    QByteArray m_page;
    bool m_listening = false;
};

QByteArray pageWithTitleAt(int offset, const QByteArray &title)
{
    QByteArray body = "<html><head>";
    body += QByteArray(std::max(0, offset - int(body.size())), ' ');
    body += "<title>" + title + "</title></head><body>";
    body += QByteArray(20 * 1024 - int(body.size()), 'x');
    return body + "</body></html>";
}

} // namespace

class TestScannerEnrichmentPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pages_data()
    {
        QTest::addColumn<HttpPeerReply>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("server");
        HttpPeerReply titled = HttpPeerReply::text(200, "<html><TITLE> Switch &amp; Router&#39;s UI </TITLE>", "text/html");
        titled.headers.append(qMakePair(QByteArray("Server"), QByteArray("  lighttpd/1.4 ")));
        QTest::newRow("title with entities, server header") << titled << "Switch & Router's UI" << "lighttpd/1.4";
        QTest::newRow("title early in 20 kB") << HttpPeerReply::text(200, pageWithTitleAt(100, "Early"), "text/html")
                                              << "Early" << "";
        QTest::newRow("title after 8,192 bytes of 20 kB")
            << HttpPeerReply::text(200, pageWithTitleAt(9000, "Late"), "text/html") << "" << "";
        QTest::newRow("status not looked at") << HttpPeerReply::text(404, "<title>Not here</title>", "text/html")
                                              << "Not here" << "";
        QTest::newRow("stalled before the head") << HttpPeerReply::stall() << "" << "";
        HttpPeerReply headOnly = HttpPeerReply::stallAfterHeaders();
        headOnly.headers.append(qMakePair(QByteArray("Server"), QByteArray("stuck")));
        QTest::newRow("body times out, server lost too") << headOnly << "" << "";
    }
    void pages()
    {
        QFETCH(HttpPeerReply, reply);
        QFETCH(QString, title);
        QFETCH(QString, server);
        HttpPeer peer;
        QVERIFY(peer.listen());
        peer.setDefaultReply(reply);
        ScannerPageFetcher fetcher;
        const HttpMeta meta = waitTask(fetcher.fetch(QUrl(peer.url()), 800));
        QCOMPARE(meta.title.value_or(QString()), title);
        QCOMPARE(meta.server.value_or(QString()), server);
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().first().method, QByteArray("GET"));
        QCOMPARE(peer.requests().first().target, QByteArray("/"));
        QCOMPARE(peer.requests().first().header("User-Agent"), ScannerPageFetcher::kUserAgent);
        QVERIFY(!peer.requests().first().hasHeader("Authorization"));
        QVERIFY(!peer.requests().first().hasHeader("Cookie"));
    }

    // A host that sends its head and then a byte at a time, each well within
    // the gap allowed between chunks, still has the fetch end by its whole
    // deadline, with the empty result of a body that timed out.
    void tricklingPageEndsByItsDeadline()
    {
        kelzo::test::TricklePeer peer(50);
        QVERIFY(peer.listen());
        ScannerPageFetcher fetcher;
        const HttpMeta meta = waitTask(fetcher.fetch(QUrl(peer.url()), 400));
        QCOMPARE(meta, HttpMeta{});
        QCOMPARE(peer.requests, 1);
        QVERIFY(peer.bodyBytesSent > 0);
        QVERIFY(peer.bodyBytesSent < ScannerPageFetcher::kBodyLimit);
    }

    // An abort ends a page fetch, a certificate read and a banner read that
    // would each wait far longer on their own; once fired, a new step gives
    // up at once.
    void abortEndsStepsInFlight_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("page") << QStringLiteral("page");
        QTest::newRow("certificate") << QStringLiteral("certificate");
        QTest::newRow("banner") << QStringLiteral("banner");
    }
    void abortEndsStepsInFlight()
    {
        QFETCH(QString, step);
        constexpr int kLong_ms = 10 * 60 * 1000;
        kelzo::test::TricklePeer trickle(50);
        QVERIFY(trickle.listen());
        BannerServer silent("");
        const QString ip = QStringLiteral("127.0.0.1");
        ScanAbort abort;
        ScannerPageFetcher fetcher;
        bool finished = false;
        auto run = [&]() -> QCoro::Task<void> {
            if (step == QLatin1String("page"))
                co_await fetcher.fetch(QUrl(trickle.url()), kLong_ms, &abort);
            else if (step == QLatin1String("certificate"))
                co_await HostEnrichmentProbes::certificateSubject(ip, silent.port(), kLong_ms, &abort);
            else
                co_await HostEnrichmentProbes::serviceBanner(ip, silent.port(), kLong_ms, kLong_ms, &abort);
            finished = true;
        };
        QCoro::Task<void> task = run();
        if (step == QLatin1String("page"))
            QTRY_VERIFY_WITH_TIMEOUT(trickle.bodyBytesSent > 0, kelzo::test::kPeerWait_ms);
        else
            QTRY_VERIFY_WITH_TIMEOUT(silent.connections > 0, kelzo::test::kPeerWait_ms);
        abort.fire();
        waitTask(std::move(task));
        QVERIFY(finished);

        // Fired before it starts: nothing is even connected.
        const int before = silent.connections;
        QVERIFY(!waitTask(HostEnrichmentProbes::serviceBanner(ip, silent.port(), kLong_ms, kLong_ms, &abort)));
        QCOMPARE(waitTask(fetcher.fetch(QUrl(trickle.url()), kLong_ms, &abort)), HttpMeta{});
        QCOMPARE(silent.connections, before);
    }

    void nothingListeningGivesTheEmptyResult()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        ScannerPageFetcher fetcher;
        QCOMPARE(waitTask(fetcher.fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 800)), HttpMeta{});
    }

    // A self-signed certificate nobody trusts: its page and its subject are
    // read all the same, the subject cut at 120 characters.
    void untrustedServerPageAndSubject()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl is not installed");
        QTemporaryDir dir;
        const QString org = QStringLiteral("Kelzo Test Bench Equipment Organisation With A Long Name");
        const QString unit = QStringLiteral("Scanner Certificate Subject Length Check Unit");
        const auto made = kelzo::test::runTool(
            openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                      dir.filePath("key.pem"), "-out", dir.filePath("cert.pem"), "-days", "2", "-subj",
                      QStringLiteral("/O=%1/OU=%2/CN=127.0.0.1").arg(org, unit)});
        QVERIFY2(made.code == 0, qPrintable(made.err));
        TlsPageServer server(dir.filePath("cert.pem"), dir.filePath("key.pem"), "<title>Secure UI</title>");
        QVERIFY(server.listening());

        ScannerPageFetcher fetcher;
        const HttpMeta meta = waitTask(fetcher.fetch(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server.port())), 5000));
        QCOMPARE(meta.title.value_or(QString()), QStringLiteral("Secure UI"));
        QCOMPARE(meta.server.value_or(QString()), QStringLiteral("bench-tls"));
        QVERIFY(server.request.contains("User-Agent: Kelzo-Control-Scanner/1.0"));

        const auto subject =
            waitTask(HostEnrichmentProbes::certificateSubject(QStringLiteral("127.0.0.1"), server.port(), 5000));
        QVERIFY(subject);
        const QString full = QStringLiteral("O = %1, OU = %2, CN = 127.0.0.1").arg(org, unit);
        QVERIFY(full.size() > 120);
        QCOMPARE(*subject, full.left(120) + QStringLiteral("…"));
    }

    void subjectOfAPlainServerIsNone()
    {
        BannerServer plain("HTTP/1.0 400 Bad\r\n\r\n");
        QVERIFY(!waitTask(HostEnrichmentProbes::certificateSubject(QStringLiteral("127.0.0.1"), plain.port(), 2000)));
    }

    void banners_data()
    {
        QTest::addColumn<QByteArray>("greeting");
        QTest::addColumn<QString>("banner");
        QTest::newRow("ssh") << QByteArray("SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n") << "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3";
        QTest::newRow("two lines") << QByteArray("\r\nWelcome to KV-735\r\nLogin: ") << "Welcome to KV-735";
        QTest::newRow("silent") << QByteArray() << "";
    }
    void banners()
    {
        QFETCH(QByteArray, greeting);
        QFETCH(QString, banner);
        BannerServer server(greeting);
        const auto line =
            waitTask(HostEnrichmentProbes::serviceBanner(QStringLiteral("127.0.0.1"), server.port(), 2000, 500));
        QCOMPARE(line.value_or(QString()), banner);
        // Nothing is ever sent to a service.
        QVERIFY(server.received.isEmpty());
    }

    void openPorts()
    {
        BannerServer open("");
        quint16 closed = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            closed = probe.serverPort();
        }
        QVERIFY(waitTask(HostEnrichmentProbes::isPortOpen(QStringLiteral("127.0.0.1"), open.port(), 2000)));
        QVERIFY(!waitTask(HostEnrichmentProbes::isPortOpen(QStringLiteral("127.0.0.1"), closed, 2000)));
    }

    void reverseNameIsNeverTheAddress()
    {
        const auto name = waitTask(HostEnrichmentProbes::reverseName(QStringLiteral("127.0.0.1")));
        if (name)
            QVERIFY(*name != QStringLiteral("127.0.0.1"));
        QVERIFY(!waitTask(HostEnrichmentProbes::reverseName(QStringLiteral("not-an-address.invalid"))));
    }

    // Enrichment of a host on unnamed ports: the open ones are found, the
    // catalog matcher runs, updates come, and hosts that are not alive or a
    // cancelled run are left alone.
    void enrichHostOnTestPorts()
    {
        BannerServer a(""), b("");
        quint16 closed = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            closed = probe.serverPort();
        }
        ScanRunOptions options = ScanRunOptions::fast();
        options.enrichPorts = {b.port(), closed, a.port()};
        HostEnrichmentService service;
        auto host = std::make_shared<ScannedHost>(QStringLiteral("127.0.0.1"));
        host->state = ScannedHostState::alive;
        host->httpTitle = QStringLiteral("kept");
        int updates = 0;
        bool sawEnriching = false;
        waitTask(service.enrichHost(host, [&](const ScannedHostPtr &h) {
            ++updates;
            sawEnriching = sawEnriching || h->enriching;
        }, options));
        QList<int> expected{a.port(), b.port()};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(host->openPorts, expected);
        QVERIFY(host->enrichmentAttempted);
        QVERIFY(!host->enriching);
        QVERIFY(sawEnriching);
        QVERIFY(updates >= 3);
        QCOMPARE(*host->httpTitle, QStringLiteral("kept"));

        auto unreachable = std::make_shared<ScannedHost>(QStringLiteral("127.0.0.1"));
        unreachable->state = ScannedHostState::unreachable;
        waitTask(service.enrichHost(unreachable, {}, options));
        QVERIFY(!unreachable->enrichmentAttempted);

        service.cancel();
        auto later = std::make_shared<ScannedHost>(QStringLiteral("127.0.0.1"));
        later->state = ScannedHostState::alive;
        waitTask(service.enrichHost(later, {}, options));
        QVERIFY(!later->enrichmentAttempted);

        // A pass clears the cancel and takes only alive hosts without details.
        auto fresh = std::make_shared<ScannedHost>(QStringLiteral("127.0.0.2"));
        fresh->state = ScannedHostState::alive;
        int done = 0;
        QList<QPair<int, int>> progress;
        waitTask(service.enrichAll({host, fresh, unreachable}, [&](const ScannedHostPtr &) { ++done; }, {},
                                   [&](int d, int t) { progress.append({d, t}); }, options));
        QCOMPARE(done, 1);
        QCOMPARE(progress, (QList<QPair<int, int>>{{1, 1}}));
        QVERIFY(fresh->enrichmentAttempted);
    }
};

QTEST_GUILESS_MAIN(TestScannerEnrichmentPeer)
#include "tst_scanner_enrichment_peer.moc"
