// The enrichment steps against third-party servers on loopback: nginx pages
// (a 20 kB page, a title past the 8,192 bytes read, entities), the subject of
// `openssl s_server`'s self-signed certificate, the banner of OpenSSH's sshd,
// and a server that accepts and then never answers.
#include "core/tools/network_scanner/host_enrichment_probes.h"
#include "core/tools/network_scanner/host_probe.h"
#include "core/tools/network_scanner/scanner_page_fetcher.h"
#include "peers/listener_process.h"
#include "peers/nginx_peer.h"
#include "peers/sshd_peer.h"
#include "peers/tls_peer.h"
#include "support/loopback.h"
#include "support/wait_task.h"

#include <QtTest>

using namespace kelzo::scanner;
using kelzo::test::ListenerProcess;
using kelzo::test::waitTask;

namespace {

// Pads with spaces so that "<title>" starts at the given byte: the opening tags take 12 bytes, so
// offset 100 adds 88 spaces, and an offset below 12 puts the title at 12. The body is then filled
// to 20,480 bytes before the closing tags. The title goes in as it is, so entities must already be
// encoded.
QByteArray nginxPageWithTitleAt(int offset, const QByteArray &title)
{
    QByteArray body = "<html><head>";
    body += QByteArray(std::max(0, offset - int(body.size())), ' ');
    body += "<title>" + title + "</title></head><body>";
    body += QByteArray(20 * 1024 - int(body.size()), 'x');
    return body + "</body></html>";
}

} // namespace

// Each test skips itself when its program is not installed, so the others still run.
class TestScannerServersPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void nginxPages_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("title early in 20 kB") << nginxPageWithTitleAt(100, "Early &amp; first") << "Early & first";
        // The title starts at byte 9,000, past the 8,192 that are read, so none is found even
        // though the page has one.
        QTest::newRow("title after 8,192 bytes of 20 kB") << nginxPageWithTitleAt(9000, "Late") << "";
        // Also covers a tag in capitals and the blank at the start of the title, which is trimmed.
        QTest::newRow("entities") << QByteArray("<html><TITLE> KV-735 &amp; Switch &quot;Rack&quot; &lt;A&gt; &#39;s</TITLE>")
                                  << QStringLiteral("KV-735 & Switch \"Rack\" <A> 's");
        QTest::newRow("no title") << QByteArray("<html><body>plain</body></html>") << "";
    }
    void nginxPages()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, title);
        kelzo::test::NginxPeer nginx;
        if (kelzo::test::NginxPeer::nginxPath().isEmpty())
            QSKIP("needs nginx");
        QVERIFY(nginx.addFile(QStringLiteral("page.html"), page));
        QVERIFY2(nginx.start(), qPrintable(nginx.error()));
        ScannerPageFetcher fetcher;
        const HttpMeta meta = waitTask(fetcher.fetch(QUrl(nginx.url(QStringLiteral("/page.html"))), 5000));
        // The two rows with an empty title accept an absent title as well as an empty one.
        QCOMPARE(meta.title.value_or(QString()), title);
        QVERIFY2(meta.server.value_or(QString()).startsWith(QStringLiteral("nginx")),
                 qPrintable(meta.server.value_or(QString())));
    }

    // A self-signed certificate nobody trusts gives its subject all the same,
    // cut at 120 characters.
    void opensslSubject()
    {
        if (kelzo::test::TlsPeer::opensslPath().isEmpty())
            QSKIP("needs openssl");
        const QString org = QStringLiteral("Kelzo Rack Equipment Organisation With A Long Name");
        const QString unit = QStringLiteral("Scanner Certificate Subject Length Check Unit");
        kelzo::test::TlsPeer server;
        server.setSubject(QStringLiteral("/O=%1/OU=%2/CN=127.0.0.1").arg(org, unit));
        QVERIFY2(server.start(), qPrintable(server.error()));
        const auto subject =
            waitTask(HostEnrichmentProbes::certificateSubject(QStringLiteral("127.0.0.1"), server.port(), 5000));
        QVERIFY(subject);
        // The expected text is 4 + 50 + 7 + 45 + 7 + 9 = 122 characters, two over the limit, so
        // the cut takes the final ".1" and the ellipsis follows "127.0.0". Shortening org or unit
        // by two characters would make the length check below fail.
        const QString full = QStringLiteral("O = %1, OU = %2, CN = 127.0.0.1").arg(org, unit);
        QVERIFY(full.size() > 120);
        QCOMPARE(*subject, full.left(120) + QStringLiteral("…"));
    }

    void sshdBanner()
    {
        if (kelzo::test::SshdPeer::sshdPath().isEmpty())
            QSKIP("needs openssh-server");
        kelzo::test::SshdPeer sshd;
        QVERIFY2(sshd.start(), qPrintable(sshd.error()));
        const auto banner =
            waitTask(HostEnrichmentProbes::serviceBanner(QStringLiteral("127.0.0.1"), sshd.port(), 5000, 5000));
        QVERIFY(banner);
        QVERIFY2(banner->startsWith(QStringLiteral("SSH-2.0-OpenSSH_")), qPrintable(*banner));
        // The banner is handed over without the line ending that closes it on the wire.
        QVERIFY(!banner->contains(u'\r') && !banner->contains(u'\n'));
    }

    // A server that accepts and never answers: the probe finds it, and the
    // page, the subject and the banner end at their timeouts with nothing.
    void stalledServer()
    {
        const QString socat = ListenerProcess::find(QStringLiteral("socat"));
        if (socat.isEmpty())
            QSKIP("needs socat");
        const quint16 port = kelzo::test::freePort();
        ListenerProcess stalled;
        // With fork, socat gives every connection a child of its own, so one listener serves all
        // the steps below. The child runs sleep, which neither reads nor writes, so the connection
        // stays open and silent.
        QVERIFY2(stalled.start(socat, {QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork").arg(port),
                                       QStringLiteral("EXEC:sleep 3600")},
                               QStringLiteral("127.0.0.1"), port),
                 qPrintable(stalled.error()));
        // Accepting the connection is enough for the probe, which does not wait for data.
        QVERIFY(waitTask(HostProbe::probe(QStringLiteral("127.0.0.1"), {.ports = {port}, .timeout_ms = 5000})).reachable);
        ScannerPageFetcher fetcher;
        // Compared with a default HttpMeta as a whole, so a timeout must leave neither a title nor
        // a server name behind.
        QCOMPARE(waitTask(fetcher.fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 500)), HttpMeta{});
        QVERIFY(!waitTask(HostEnrichmentProbes::certificateSubject(QStringLiteral("127.0.0.1"), port, 500)));
        QVERIFY(!waitTask(HostEnrichmentProbes::serviceBanner(QStringLiteral("127.0.0.1"), port, 2000, 500)));
    }
};

QTEST_GUILESS_MAIN(TestScannerServersPeer)
#include "tst_scanner_servers_peer.moc"
