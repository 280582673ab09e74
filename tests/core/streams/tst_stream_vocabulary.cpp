#include "core/streams/stream_host_lookup.h"
#include "support/wait_task.h"
#include "core/streams/stream_reconnect_backoff.h"
#include "core/streams/stream_status.h"
#include "core/streams/stream_url.h"

#include <QCoro/QCoroTask>
#include <QtTest>

using namespace kelzo::streams;

class TestStreamVocabulary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classify_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("kind");
        QTest::newRow("rtsps upper case") << "RTSPS://Cam/x" << "rtsp";
        QTest::newRow("rtmp") << "rtmp://host/live" << "rtmp";
        QTest::newRow("hls playlist") << "http://h/live/index.m3u8" << "hls";
        QTest::newRow("dash manifest") << "https://h/manifest.mpd" << "dash";
        QTest::newRow("dashboard path counts as dash") << "http://h/dashboard/cam" << "dash";
        QTest::newRow("plain http") << "http://h/video.mjpg" << "http";
        QTest::newRow("udp") << "udp://239.0.0.1:1234" << "udp";
        QTest::newRow("rtp") << "rtp://239.0.0.1:5004" << "other";
        QTest::newRow("srt") << "srt://host:9000" << "other";
    }
    void classify()
    {
        QFETCH(QString, url);
        QFETCH(QString, kind);
        QCOMPARE(protocolName(StreamPreviewUrlTypes::classify(url)), kind);
    }

    void looksLikeStreamUrl()
    {
        QVERIFY(StreamPreviewUrlTypes::looksLikeStreamUrl(" HTTP://cam/x "));
        QVERIFY(StreamPreviewUrlTypes::looksLikeStreamUrl("udp://@:1234"));
        for (const char *no : {"rtp://239.0.0.1:5004", "srt://h:1", "file:///etc/passwd", "   "})
            QVERIFY2(!StreamPreviewUrlTypes::looksLikeStreamUrl(no), no);
    }

    void urlProblem_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty is the caller's") << "  " << "";
        QTest::newRow("no scheme") << "cam.example.com/live" << "Invalid stream URL";
        QTest::newRow("ftp") << "ftp://h/x" << "Unsupported stream URL";
        QTest::newRow("rtsp without host") << "rtsp:///x" << "Invalid stream URL";
        QTest::newRow("udp without host") << "udp://:1234" << "";
        QTest::newRow("rtsp with login") << "rtsp://u:p@10.0.0.2/ch1" << "";
        // Local schemes would let a synced layout make the engine read this machine's files.
        QTest::newRow("file") << "file:///etc/passwd" << "Unsupported stream URL";
        QTest::newRow("engine pseudo protocol") << "lavf://file:/etc/passwd" << "Unsupported stream URL";
        QTest::newRow("playlist protocol") << "edl://etc/hostname" << "Unsupported stream URL";
        QTest::newRow("file descriptor") << "fd://0" << "Unsupported stream URL";
    }
    void urlProblem()
    {
        QFETCH(QString, url);
        QFETCH(QString, problem);
        QCOMPARE(streamUrlProblem(url).value_or(QString()), problem);
    }

    void multicast_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("multicast");
        QTest::newRow("ipv4 group") << "udp://239.1.1.1:5000" << true;
        QTest::newRow("rtp empty host") << "rtp://:1234" << true;
        QTest::newRow("ipv6 group") << "udp://[ff02::1]:5000" << true;
        QTest::newRow("ipv6 any") << "udp://[::]:5000" << true;
        QTest::newRow("ipv4 unicast") << "udp://192.168.1.10:5000" << false;
        QTest::newRow("rtsp to group") << "rtsp://239.1.1.1/x" << false;
        QTest::newRow("ipv6 loopback") << "udp://[::1]:5000" << false;
    }
    void multicast()
    {
        QFETCH(QString, url);
        QFETCH(bool, multicast);
        QCOMPARE(isMulticastUrl(url), multicast);
    }

    void hostChecksWithoutTraffic()
    {
        QVERIFY(isMdnsLocalStreamUrl("rtsp://Cam.LOCAL/x"));
        QCOMPARE(unresolvableStreamHostReason("rtsp://Cam.LOCAL/x").value_or(QString()),
                 QStringLiteral("Failed to resolve hostname cam.local: The name does not resolve"));
        QVERIFY(!unresolvableStreamHostReason("rtsp://unreachable.invalid/x"));
        QVERIFY(!unresolvableStreamHostReason("rtsp://10.1.2.3/x"));
        QCOMPARE(probeHost("rtsp://[::1]:554/x"), std::nullopt);
        QCOMPARE(probeHost("rtsp://cam.example/x").value_or(QString()), QStringLiteral("cam.example"));
        QVERIFY(kelzo::test::waitTask(streamHostResolves("127.0.0.1")));
        QVERIFY(kelzo::test::waitTask(streamHostResolves("localhost")));
        QVERIFY(!kelzo::test::waitTask(streamHostResolves("printer.local")));
        QVERIFY(!kelzo::test::waitTask(streamHostResolves(" ")));
    }

    void terminalStatusOfOpenError_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::newRow("404") << "Server returned 404 Not Found" << "Stream not found (404)";
        QTest::newRow("410 gone") << "HTTP error 410 Gone" << "Stream not found (404)";
        QTest::newRow("401") << "method DESCRIBE failed: 401 Unauthorized" << "Stream login failed";
        QTest::newRow("403") << "server returned 403" << "Stream login failed";
        QTest::newRow("host failure wins over 404") << "Failed to resolve hostname cam: 404 not found" << "";
        QTest::newRow("protocol") << "Protocol not found" << "Unsupported stream URL";
        QTest::newRow("malformed") << "Malformed URL given" << "Invalid stream URL";
        QTest::newRow("refused retries") << "Connection refused" << "";
        QTest::newRow("empty") << "" << "";
    }
    void terminalStatusOfOpenError()
    {
        QFETCH(QString, message);
        QFETCH(QString, status);
        QCOMPARE(terminalStatusForStreamOpenError(message).value_or(QString()), status);
    }

    void previewStatuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("retrying");
        QTest::newRow("retrying") << " stream unavailable · RETRYING " << false << true;
        QTest::newRow("host not found") << "Stream unavailable · host not found" << false << true;
        QTest::newRow("engine") << "Video engine unavailable" << true << false;
        QTest::newRow("reconnecting") << "Reconnecting…" << false << false;
        QTest::newRow("switch timed out") << "Switch timed out" << true << false;
        QTest::newRow("waiting") << "Waiting for frames…" << false << false;
        QTest::newRow("login") << "Stream login failed" << true << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void previewStatuses()
    {
        QFETCH(QString, status);
        QFETCH(bool, terminal);
        QFETCH(bool, retrying);
        QCOMPARE(isTerminalStreamPreviewStatus(status), terminal);
        QCOMPARE(StreamPreviewRetryStatus::isRetrying(status), retrying);
        QCOMPARE(StreamPreviewTerminalStatus::isCalm(status), status == "Stream login failed");
    }

    void softErrors()
    {
        QVERIFY(isSoftLiveStreamSeekError("Cannot seek in this stream"));
        QVERIFY(isSoftLiveStreamSeekError("use --force-seekable=yes"));
        QVERIFY(isSoftUdpMpegTsJoinError("[h264] non-existing PPS 0 referenced"));
        QVERIFY(isSoftUdpMpegTsJoinError("sps_id 1 referenced in slice"));
        QVERIFY(isSoftUdpMpegTsJoinError("Missing picture in access unit"));
        QVERIFY(!isSoftUdpMpegTsJoinError("Connection refused"));
        QVERIFY(!isSoftUdpMpegTsJoinError(""));
    }

    void backoff()
    {
        StreamReconnectBackoff exact(0);
        QList<int> bases;
        for (int i = 0; i < 11; ++i)
            bases << exact.next_ms() / 1000;
        QCOMPARE(bases, (QList<int>{1, 2, 4, 8, 16, 30, 30, 30, 30, 30, 30}));
        QCOMPARE(exact.attempt(), 11);
        exact.reset();
        QCOMPARE(exact.next_ms(), 1000);

        double r = 0;
        StreamReconnectBackoff spread(0.2, [&r] { return r; });
        QCOMPARE(spread.jittered_ms(1000), 800);
        r = 0.999999;
        QCOMPARE(spread.jittered_ms(30000), 36000);
        r = 0.5;
        QCOMPARE(spread.jittered_ms(4000), 4000);
        StreamReconnectBackoff random;
        for (int i = 0; i < 50; ++i) {
            const int base = StreamReconnectBackoff::kDelays_ms[std::min(i, 5)];
            const int d = random.next_ms();
            QVERIFY(d >= base * 0.8 && d <= base * 1.2);
        }
    }

    void redaction()
    {
        const QString shown = redactStreamUrl("Could not open rtsp://admin:s3cret@10.0.0.5:554/ch1");
        QVERIFY(!shown.contains("s3cret"));
        QVERIFY(!shown.contains("admin:"));
        QVERIFY(shown.contains("10.0.0.5:554/ch1"));
    }
};

QTEST_GUILESS_MAIN(TestStreamVocabulary)
#include "tst_stream_vocabulary.moc"
