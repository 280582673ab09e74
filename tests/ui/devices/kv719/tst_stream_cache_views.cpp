#include "core/devices/kv719/stream_address_kind.h"
#include "core/devices/kv719/stream_cache.h"
#include "core/streams/stream_engine_registry.h"
#include "core/streams/stream_status.h"
#include "peers/streams/stream_sources.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/base/theme.h"
#include "ui/devices/kv719/port_preview.h"
#include "ui/devices/kv719/stream_cached_view.h"
#include "ui/devices/kv719/stream_modal.h"
#include "ui/streams/stream_overlay.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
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

// What the modal shows in place of a picture, read from its visible parts.
QString shownStatus(QWidget *modal)
{
    for (QLabel *label : modal->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == QLatin1String("Stream Error"))
            return label->text();
    auto *overlay = modal->findChild<streams::StreamOverlay *>(QStringLiteral("streamStatus"));
    if (overlay && overlay->isVisible() && overlay->chrome()->isVisible())
        return overlay->chrome()->message();
    return QString();
}

bool liveBadgeShown(QWidget *modal)
{
    auto *badge = modal->findChild<QWidget *>(QStringLiteral("liveBadge"));
    return badge && badge->isVisible();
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
        applyTheme(*qApp);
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

    // A preview has met the failure before the modal opens on the same
    // player: the modal says so at once and shows no LIVE badge; when the
    // cache opens the stream again it says it is reconnecting until the next
    // failure.
    void modalShowsAFailedStream()
    {
        StreamCache cache(engines());
        const QString address = refusedAddress("failed");
        CachedStreamWidget preview(address, "RTSP", cache, streams::BoxFit::cover, &adaptiveErrorView);
        QTRY_VERIFY_WITH_TIMEOUT(preview.hasError(), 20000);

        QWidget window;
        window.resize(640, 400);
        window.show();
        auto *modal = new StreamModal(address, QStringLiteral("Input 1"), cache, &window);
        modal->show();
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        QCOMPARE(shownStatus(modal), QStringLiteral("Stream Error"));
        QVERIFY(!liveBadgeShown(modal));
        test::saveScreenshot(modal, QStringLiteral("kv719_stream_modal_error"));

        auto *view = qobject_cast<CachedStreamWidget *>(modal->player());
        QVERIFY(view);
        QStringList seen;
        bool badgeSeen = false;
        connect(view, &CachedStreamWidget::shownChanged, modal, [&] {
            const QString status = shownStatus(modal);
            if (status == streams::StreamStatus::reconnecting && !seen.contains(status))
                test::saveScreenshot(modal, QStringLiteral("kv719_stream_modal_reconnecting"));
            seen << status;
            badgeSeen = badgeSeen || liveBadgeShown(modal);
        });
        cache.checkStreamHealth();
        QTRY_VERIFY_WITH_TIMEOUT(seen.contains(streams::StreamStatus::reconnecting), 5000);
        // The failure is said again once the new attempt fails: what the
        // modal shows, whichever of the view's changes brought it there.
        QTRY_COMPARE_WITH_TIMEOUT(shownStatus(modal), QStringLiteral("Stream Error"), 20000);
        QVERIFY2(!seen.contains(QString()), qPrintable(seen.join(QStringLiteral(" | "))));
        QVERIFY(!badgeSeen);
    }

    // The LIVE badge shows over a playing picture only: not before it plays,
    // and not after the stream is lost.
    void modalBadgeOnlyOverAPicture_data()
    {
        QTest::addColumn<StreamSource::Kind>("kind");
        QTest::newRow("engine player") << StreamSource::Kind::hls;
        QTest::newRow("MJPEG viewer") << StreamSource::Kind::mjpeg;
    }
    void modalBadgeOnlyOverAPicture()
    {
        QFETCH(StreamSource::Kind, kind);
        QString why;
        auto source = StreamSource::start(kind, &why);
        if (!source)
            QSKIP(qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(source->ready(), 15000);
        StreamCache cache(engines());
        QWidget window;
        window.resize(640, 400);
        window.show();
        auto *modal = new StreamModal(source->url(), QStringLiteral("Input 2"), cache, &window);
        modal->show();
        QVERIFY(!liveBadgeShown(modal));
        QTRY_VERIFY_WITH_TIMEOUT(liveBadgeShown(modal), 30000);
        QCOMPARE(shownStatus(modal), QString());
        if (kind == StreamSource::Kind::hls)
            test::saveScreenshot(modal, QStringLiteral("kv719_stream_modal_live"));
        source->stop();
        QTRY_VERIFY_WITH_TIMEOUT(shownStatus(modal) == QLatin1String("Stream Error"), 30000);
        QVERIFY(!liveBadgeShown(modal));
    }

    // A player's error as the error view shows it: addresses lose their
    // credentials, query and fragment; other secrets are masked.
    void shownTroubleIsRedacted_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("credentials and query")
            << "Could not open stream rtsp://admin:hunter2@10.0.0.5:554/live?token=abc#top: Connection refused"
            << "Could not open stream rtsp://10.0.0.5:554/live: Connection refused";
        QTest::newRow("user only, sentence ends after it")
            << "No picture from http://viewer@cam.local/video.mjpg?auth=1." << "No picture from http://cam.local/video.mjpg.";
        QTest::newRow("no address") << "Connection reset by peer" << "Connection reset by peer";
        QTest::newRow("secret outside an address") << "login refused, password=hunter2" << "login refused, password=***";
        QTest::newRow("not an address it can read") << "bad url rtsp://:@@/x?y" << "bad url rtsp://…";
    }
    void shownTroubleIsRedacted()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QCOMPARE(shownStreamTrouble(error), shown);
    }

    // "Stream Error" says why, without the address's secrets, and its Retry
    // opens the stream again (it fails again here) while the modal stays.
    void modalRetryOpensTheStreamAgain_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<bool>("sharedWithAPreview");
        QTest::newRow("engine player, alone") << "rtsp" << false;
        QTest::newRow("engine player, shared") << "rtsp" << true;
        QTest::newRow("MJPEG viewer") << "http" << false;
    }
    void modalRetryOpensTheStreamAgain()
    {
        QFETCH(QString, scheme);
        QFETCH(bool, sharedWithAPreview);
        QString address = refusedAddress(QStringLiteral("retry.mjpg?session=s3cret"));
        address.replace(QStringLiteral("rtsp://"), scheme + QStringLiteral("://viewer:hunter2@"));
        StreamCache cache(engines());
        std::unique_ptr<CachedStreamWidget> preview;
        if (sharedWithAPreview)
            preview = std::make_unique<CachedStreamWidget>(address, "RTSP", cache, streams::BoxFit::cover, &adaptiveErrorView);
        QWidget window;
        window.resize(640, 400);
        window.show();
        QPointer<StreamModal> modal = new StreamModal(address, QStringLiteral("Input 1"), cache, &window);
        modal->show();
        QTRY_VERIFY_WITH_TIMEOUT(modal->findChild<StreamErrorView *>(), 20000);
        QPointer<StreamErrorView> error = modal->findChild<StreamErrorView *>();
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(shownStatus(modal), QStringLiteral("Stream Error"));
        QVERIFY(!error->reason().isEmpty());
        for (const char *secret : {"hunter2", "viewer", "s3cret", "session"})
            QVERIFY2(!error->reason().contains(QLatin1String(secret)), qPrintable(error->reason()));
        QVERIFY(error->retryButton() && error->retryButton()->isVisible());
        if (!sharedWithAPreview)
            test::saveScreenshot(modal, QStringLiteral("kv719_stream_modal_error_%1").arg(scheme));

        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(!error);
        QTRY_VERIFY_WITH_TIMEOUT(modal && modal->findChild<StreamErrorView *>(), 20000);
        QVERIFY(modal->isVisible());
        QCOMPARE(shownStatus(modal), QStringLiteral("Stream Error"));
        delete modal;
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
