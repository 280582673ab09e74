#include "core/devices/kv719/stream_address_kind.h"
#include "core/devices/kv719/stream_cache.h"
#include "core/streams/stream_engine_registry.h"
#include "peers/streams/stream_sources.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/devices/kv719/stream_cached_view.h"
#include "ui/devices/kv719/stream_modal.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::kv719;
using kelzo::test::StreamSource;

namespace {
QString refusedAddress(const QString &path)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("rtsp://127.0.0.1:%1/%2").arg(server.serverPort()).arg(path);
}
} // namespace

class TestStreamCacheViews : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    streams::StreamEngineRegistry &engines() { return m_sandbox.context().streamEngines(); }
private Q_SLOTS:
    void initTestCase()
    {
        m_sandbox.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"),
                                                                  std::make_shared<MpvVideoEngine>());
        engines().init();
    }

    void addressRules_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("engine");
        QTest::addColumn<QString>("label");
        QTest::newRow("rtsp in capitals") << "RTSP://cam/1" << true << "RTSP";
        QTest::newRow("rtmps") << "rtmps://host/live" << true << "RTMP";
        QTest::newRow("https playlist is hls") << "https://enc/live/index.m3u8" << true << "HLS";
        QTest::newRow("dash") << "http://enc/manifest.mpd" << true << "DASH";
        QTest::newRow("plain http is mjpeg") << "http://cam/video.mjpg" << false << "";
        QTest::newRow("other") << "udp://239.0.0.1:1234" << true << "Unknown";
    }
    void addressRules()
    {
        QFETCH(QString, address);
        QFETCH(bool, engine);
        QFETCH(QString, label);
        const StreamAddressKind kind = streamAddressKind(address);
        QCOMPARE(kind.engine, engine);
        QCOMPARE(kind.label, label);
    }

    void oneEntryPerAddressAndStaggeredCreation()
    {
        StreamCache cache(engines());
        QSignalSpy created(&cache, &StreamCache::streamCreated);
        const QString a = refusedAddress("a"), b = refusedAddress("b"), c = refusedAddress("c");
        StreamCacheEntry *first = cache.getOrCreateStream(a, "RTSP");
        QVERIFY(!first->isPlaceholder());
        QCOMPARE(created.count(), 1);
        QCOMPARE(cache.getOrCreateStream(a, "RTSP"), first);
        QCOMPARE(first->refCount(), 2);

        QVERIFY(cache.getOrCreateStream(b, "RTSP")->isPlaceholder());
        QVERIFY(cache.getOrCreateStream(c, "RTSP")->isPlaceholder());
        cache.getOrCreateStream(c, "RTSP");
        QTRY_COMPARE(created.count(), 3);
        QCOMPARE(created.at(1).first().toString(), b);
        QCOMPARE(created.at(2).first().toString(), c);
        QVERIFY(!cache.entry(c)->isPlaceholder());
        QCOMPARE(cache.entry(c)->refCount(), 2);

        cache.releaseStream(a);
        QVERIFY(cache.entry(a));
        cache.releaseStream(a);
        QVERIFY(!cache.entry(a));
        cache.releaseStream(QStringLiteral("rtsp://not/held"));
        QCOMPARE(cache.size(), 2);
    }

    void failuresAreCountedAndRestartAnnouncesAll()
    {
        StreamCache cache(engines());
        QSignalSpy refreshed(&cache, &StreamCache::streamRefreshed);
        const QString a = refusedAddress("a");
        StreamCacheEntry *entry = cache.getOrCreateStream(a, "RTSP");
        QTRY_VERIFY_WITH_TIMEOUT(entry->failedAttempts() == 1, 20000);
        QVERIFY(!entry->isHealthy());
        cache.restartAllStreams();
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(refreshed.first().first().toString(), QStringLiteral("*"));
        QTRY_COMPARE(refreshed.count(), 2);
        QCOMPARE(refreshed.last().first().toString(), a);
    }

    void oneHealthScheduleHoweverOftenStarted()
    {
        StreamCache cache(engines());
        for (int i = 0; i < 3; ++i)
            cache.startHealthChecks();
        int running = 0;
        for (QTimer *timer : cache.findChildren<QTimer *>())
            running += timer->isActive() ? 1 : 0;
        QCOMPARE(running, 1);
        QVERIFY(cache.healthChecksScheduled());
    }

    void viewsShareOnePlayerAndRelease()
    {
        QString why;
        auto source = StreamSource::start(StreamSource::Kind::httpTs, &why);
        if (!source)
            QSKIP(qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(source->ready(), 15000);
        StreamCache cache(engines());
        QWidget window;
        window.resize(640, 240);
        auto *left = new CachedStreamWidget(source->url(), "Unknown", cache, streams::BoxFit::cover, &makeStreamErrorView, &window);
        auto *right = new CachedStreamWidget(source->url(), "Unknown", cache, streams::BoxFit::contain, &makeStreamErrorView, &window);
        left->setGeometry(0, 0, 320, 240);
        right->setGeometry(320, 0, 320, 240);
        window.show();
        QCOMPARE(left->entry(), right->entry());
        QCOMPARE(left->entry()->refCount(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!left->isLoading() && !right->isLoading() && left->entry()->player()->state().playing, 30000);
        QTRY_VERIFY(!left->entry()->player()->picture().isNull());
        QTest::qWait(200);
        test::saveScreenshot(&window, QStringLiteral("kv719_cached_stream_views"));
        delete left;
        QCOMPARE(cache.entry(source->url())->refCount(), 1);
        delete right;
        QVERIFY(!cache.entry(source->url()));
    }

    void placeholderThenErrorView()
    {
        StreamCache cache(engines());
        const QString first = refusedAddress("first"), second = refusedAddress("second");
        CachedStreamWidget a(first, "RTSP", cache, streams::BoxFit::cover, &makeStreamErrorView);
        CachedStreamWidget b(second, "RTSP", cache, streams::BoxFit::cover, &makeStreamErrorView);
        QVERIFY(b.entry()->isPlaceholder());
        QVERIFY(b.isLoading());
        QTRY_VERIFY(!b.entry()->isPlaceholder());
        // The view listens to its real player, not the placeholder's, so it sees the failure.
        QTRY_VERIFY_WITH_TIMEOUT(a.hasError() && b.hasError(), 20000);
        QVERIFY2(b.errorText().startsWith("Could not open stream"), qPrintable(b.errorText()));
    }

    void modalHoldsItsReferenceWhileOpen()
    {
        StreamCache cache(engines());
        const QString address = refusedAddress("modal");
        QWidget window;
        window.resize(480, 320);
        window.show();
        auto *modal = new StreamModal(address, QStringLiteral("Input 1"), cache, &window);
        QSignalSpy destroyed(modal, &QObject::destroyed);
        modal->show();
        QVERIFY(qobject_cast<CachedStreamWidget *>(modal->player()));
        QCOMPARE(cache.size(), 1);
        QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(10, 200));
        QTRY_COMPARE(destroyed.count(), 1);
        QCOMPARE(cache.size(), 0);
    }
};

QTEST_MAIN(TestStreamCacheViews)
#include "tst_stream_cache_views.moc"
