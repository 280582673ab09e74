// The KV-670's encoder stills, fetched through the shared still cache from
// a web server on loopback: one poller per picture address however many
// previews subscribe, the last picture kept, and a failed fetch leaving no
// picture.
#include "core/app/app_context.h"
#include "core/devices/kv670/device.h"
#include "core/streams/global_image_cache_service.h"
#include "peers/http_peer.h"
#include "support/sandbox.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace kelzo;
using kelzo::test::HttpPeer;
using kelzo::test::HttpPeerReply;

namespace {

constexpr int kWait_ms = 10000;

int captures(const HttpPeer &peer)
{
    int count = 0;
    for (const auto &request : peer.requests())
        if (request.target.startsWith("/capture.jpg?cacheBust="))
            ++count;
    return count;
}

QByteArray jpeg()
{
    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A cache and an encoder's web server serving a picture.
struct Served
{
    Served() : cache(sandbox.context().http())
    {
        listening = peer.listen();
        peer.setDefaultReply(HttpPeerReply::text(200, jpeg(), "image/jpeg"));
        base = kv670::Device::stillAddress(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    }
    test::Sandbox sandbox;
    HttpPeer peer;
    streams::GlobalImageCacheService cache;
    QString base;
    bool listening = false;
};

} // namespace

class TestKv670Stills : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseAddress_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("base");
        QTest::newRow("address") << "192.168.4.210" << "http://192.168.4.210/capture.jpg?";
        QTest::newRow("with a port") << "127.0.0.1:8080" << "http://127.0.0.1:8080/capture.jpg?";
        QTest::newRow("empty") << "" << "";
    }
    void baseAddress()
    {
        QFETCH(QString, ip);
        QFETCH(QString, base);
        QCOMPARE(kv670::Device::stillAddress(ip), base);
    }

    // Two previews of one encoder: one fetch when the first comes, none when
    // the second comes while a picture is held; the poller stops with the last.
    void sharedPoller()
    {
        Served served;
        QVERIFY(served.listening);
        HttpPeer &peer = served.peer;
        streams::GlobalImageCacheService &cache = served.cache;
        const QString base = served.base;
        // A period longer than the test: every fetch seen is one the subscriptions made.
        constexpr int kLong_ms = 600000;
        QSignalSpy pictures(&cache, &streams::GlobalImageCacheService::pictureChanged);
        cache.startPolling(base, kLong_ms);
        QTRY_COMPARE_WITH_TIMEOUT(pictures.size(), 1, kWait_ms);
        QVERIFY(cache.picture(base).holdsPicture());
        QCOMPARE(captures(peer), 1);

        cache.startPolling(base, kLong_ms);
        QCOMPARE(cache.subscriberCount(base), 2);
        QCOMPARE(cache.polled(), QStringList{base});
        cache.stopPolling(base);
        QCOMPARE(cache.polled(), QStringList{base});
        cache.stopPolling(base);
        QVERIFY(cache.polled().isEmpty());
        QCOMPARE(cache.subscriberCount(base), 0);
        // The last picture stays for the next preview.
        QVERIFY(cache.picture(base).holdsPicture());
        QCOMPARE(captures(peer), 1);
    }

    void failedFetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("not found") << 404;
        QTest::newRow("refused") << 0;
    }
    // A failure empties the picture; the poller goes on.
    void failedFetch()
    {
        QFETCH(int, status);
        Served served;
        QVERIFY(served.listening);
        HttpPeer &peer = served.peer;
        streams::GlobalImageCacheService &cache = served.cache;
        const QString base = served.base;
        cache.startPolling(base, 200);
        QTRY_VERIFY_WITH_TIMEOUT(cache.picture(base).holdsPicture(), kWait_ms);
        if (status == 0)
            peer.close();
        else
            peer.setDefaultReply(HttpPeerReply::text(status, "missing"));
        QTRY_VERIFY_WITH_TIMEOUT(!cache.picture(base).holdsPicture(), kWait_ms);
        QCOMPARE(cache.polled(), QStringList{base});
        cache.stopPolling(base);
    }
};

QTEST_GUILESS_MAIN(TestKv670Stills)
#include "tst_kv670_stills.moc"
