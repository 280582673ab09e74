/*
 * Plays real streams from local sources through the layers of the preview: the bare player with
 * its views, the engine preview that reconnects, the preview player that tries MJPEG before the
 * engine, and the switcher that changes address without a black gap. One sandbox and its engine
 * registry, filled in initTestCase(), serve all tests. Progress is asynchronous, so tests attach
 * signal spies, start something and wait for a state or status text. Tests that need a source are
 * skipped when it cannot start.
 */
#include "core/streams/engine_stream_video_player.h"
#include "core/streams/stream_engine_registry.h"
#include "core/streams/stream_status.h"
#include "peers/streams/fake_rtsp_camera.h"
#include "peers/streams/stream_sources.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/stream_preview_player.h"
#include "ui/streams/stream_preview_switcher.h"
#include "ui/streams/stream_video_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::streams;
using kelzo::test::StreamSource;

namespace {
// Covers starting the engine, a failed MJPEG attempt and the first frame, for which the default
// QTRY wait of 5 s could be short.
constexpr int kPlayWait_ms = 30000;

// Returns a source that is ready to be played, or null with the reason in `why` for QSKIP. A
// source that starts but is not ready within 15 s counts as missing too.
std::unique_ptr<StreamSource> readySource(StreamSource::Kind kind, QString *why)
{
    auto source = StreamSource::start(kind, why);
    if (source && !QTest::qWaitFor([&] { return source->ready(); }, 15000))
        *why = QStringLiteral("the stream source did not start");
    return source && source->ready() ? std::move(source) : nullptr;
}

// The first argument of each recorded signal, in order of emission. It is a snapshot, so a wait
// has to call it again on each try, as the QTRY checks do.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const auto &args : spy)
        out << args.first().toString();
    return out;
}

// Judges by the centre pixel, which lies inside the picture even when BoxFit::contain leaves bars
// at the edges. The test pictures must therefore not be black in the middle.
bool showsPicture(QWidget *widget)
{
    const QImage shot = widget->grab().toImage();
    const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    return centre != QColor(Qt::black);
}

// Port 0 lets the system choose a free port. The server closes on return, so a connection to that
// number is refused at once instead of timing out.
int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
} // namespace

class TestStreamPreview : public QObject
{
    Q_OBJECT
    test::Sandbox m_sandbox;

    StreamEngineRegistry &engines() { return m_sandbox.context().streamEngines(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Registered before init(), so that the engine is already in place when the registry is
        // set up.
        m_sandbox.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"),
                                                                  std::make_shared<MpvVideoEngine>());
        engines().init();
    }

    void twoViewsShareOnePlayer()
    {
        QString why;
        auto source = readySource(StreamSource::Kind::httpTs, &why);
        if (!source)
            QSKIP(qPrintable(why));
        // Declared before the window, so the window deletes both views while the player they point
        // to still exists.
        EngineStreamVideoPlayer player(engines());
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *left = new StreamVideoView(&player, BoxFit::contain);
        auto *right = new StreamVideoView(&player, BoxFit::cover);
        layout->addWidget(left);
        layout->addWidget(right);
        window.resize(640, 240);
        window.show();
        // Attached before open(), so the frame cannot arrive unseen. The count must be exactly 1
        // although two views show it.
        QSignalSpy first(&player, &StreamVideoPlayer::firstFrame);
        player.open(source->url(), StreamVideoOptions());
        QTRY_VERIFY_WITH_TIMEOUT(first.count() == 1, kPlayWait_ms);
        QTRY_VERIFY(showsPicture(left) && showsPicture(right));
        test::saveScreenshot(&window, QStringLiteral("stream_two_views_one_player"));
        player.dispose();
        QTRY_VERIFY(!showsPicture(left));
    }

    void httpStreamFallsBackToEngineAndPlays()
    {
        QString why;
        auto source = readySource(StreamSource::Kind::httpTs, &why);
        if (!source)
            QSKIP(qPrintable(why));
        StreamPreviewPlayer preview(engines(), source->url(), BoxFit::contain, QString());
        // Attached after the constructor, so the check for "MJPEG…" as the first status relies on
        // nothing being reported during construction.
        QSignalSpy statuses(&preview, &StreamPreviewPlayer::loadStatus);
        QSignalSpy live(&preview, &StreamPreviewPlayer::livePlaying);
        QSignalSpy size(&preview, &StreamPreviewPlayer::videoSize);
        preview.resize(320, 240);
        preview.show();
        // The isEmpty() test must come first, since last() may not be called on an empty spy.
        // Playing alone is not enough: fellBack() proves that the engine plays it, not the MJPEG
        // viewer.
        QTRY_VERIFY_WITH_TIMEOUT(!live.isEmpty() && live.last().first().toBool() && preview.fellBack(), kPlayWait_ms);
        QTRY_VERIFY(texts(statuses).contains("Streaming (HTTP)"));
        const QStringList seen = texts(statuses);
        QCOMPARE(seen.first(), QStringLiteral("MJPEG…"));
        QVERIFY(seen.indexOf("Trying media player…") < seen.indexOf("Streaming (HTTP)"));
        // The size can be announced a moment after playback starts.
        QTRY_VERIFY(!size.isEmpty());
        QCOMPARE(size.first(), (QVariantList{320, 240}));
        QTRY_VERIFY(showsPicture(&preview));
        test::saveScreenshot(&preview, QStringLiteral("stream_preview_playing"));
    }

    void mjpegPlaysInOwnViewer()
    {
        QString why;
        auto source = readySource(StreamSource::Kind::mjpeg, &why);
        if (!source)
            QSKIP(qPrintable(why));
        StreamPreviewPlayer preview(engines(), source->url(), BoxFit::cover, QString());
        QSignalSpy statuses(&preview, &StreamPreviewPlayer::loadStatus);
        QSignalSpy live(&preview, &StreamPreviewPlayer::livePlaying);
        preview.resize(320, 240);
        preview.show();
        QTRY_VERIFY_WITH_TIMEOUT(preview.mjpegView() && !preview.mjpegView()->picture().isNull(), kPlayWait_ms);
        QTRY_VERIFY(!live.isEmpty());
        QCOMPARE(live.last().first().toBool(), true);
        // Comparing the whole list proves that no second status, such as a fallback attempt, was
        // reported.
        QCOMPARE(texts(statuses), QStringList{"MJPEG…"});
        QVERIFY(!preview.fellBack());
        QTRY_VERIFY(showsPicture(&preview));
        test::saveScreenshot(&preview, QStringLiteral("stream_preview_mjpeg"));
        // A viewer that goes while its stream is open reports nothing: the
        // player deletes it among its children, after its own members went.
        QSignalSpy errors(preview.mjpegView(), &MjpegView::errorOccurred);
        // The spy is an object of its own and keeps its record after the viewer is gone, so its
        // count can still be read below.
        delete preview.mjpegView();
        QCOMPARE(errors.count(), 0);
    }

    void lostSourceReconnectsWithBackoff()
    {
        QString why;
        auto source = readySource(StreamSource::Kind::httpTs, &why);
        if (!source)
            QSKIP(qPrintable(why));
        // Built directly, which leaves out the MJPEG attempt. The last argument is the label that
        // comes back in "Streaming (HTTP)".
        EngineStreamPreview preview(engines(), source->url(), BoxFit::contain, QString(), {}, QStringLiteral("HTTP"));
        QSignalSpy statuses(&preview, &EngineStreamPreview::loadStatus);
        preview.resize(320, 240);
        preview.show();
        QTRY_VERIFY_WITH_TIMEOUT(texts(statuses).contains("Streaming (HTTP)"), kPlayWait_ms);
        // Drops the statuses of the first start, so those checked next come from the lost source.
        statuses.clear();
        source->stop();
        // A second attempt shows that one failed reconnect leads to another instead of ending the
        // preview.
        QTRY_VERIFY_WITH_TIMEOUT(preview.reconnectAttempts() >= 2, 20000);
        QVERIFY(texts(statuses).contains(StreamStatus::reconnecting));
        QCOMPARE(preview.overlayText(), StreamStatus::reconnecting);
        QVERIFY(!preview.hasFailed());
        source->restart();
        QTRY_VERIFY_WITH_TIMEOUT(source->ready(), 15000);
        // A successful reconnect also sets the attempt count back to 0, so a later loss starts
        // counting afresh.
        QTRY_VERIFY_WITH_TIMEOUT(preview.isPlaying() && preview.reconnectAttempts() == 0, kPlayWait_ms);
        // The status reaches its listeners on the next turn of the event loop.
        QTRY_COMPARE(texts(statuses).last(), QStringLiteral("Streaming (HTTP)"));
    }

    void permanentFailures()
    {
        // A ".local" host opens nothing at all.
        StreamPreviewPlayer local(engines(), QStringLiteral("rtsp://cam.local/x"), BoxFit::cover, QString());
        QSignalSpy localStatuses(&local, &StreamPreviewPlayer::loadStatus);
        QVERIFY(!local.enginePreview());
        test::settle(&local);
        QVERIFY(localStatuses.isEmpty());

        // A camera refusing the login fails calmly, without reconnecting.
        test::RejectingRtspCamera camera;
        EngineStreamPreview rejected(engines(), camera.url(), BoxFit::cover, QString(), {}, QStringLiteral("RTSP"));
        QSignalSpy statuses(&rejected, &EngineStreamPreview::loadStatus);
        QSignalSpy errors(&rejected, &EngineStreamPreview::errorMessage);
        // The preview is not shown here, so opening must not depend on the widget being visible.
        QTRY_VERIFY_WITH_TIMEOUT(rejected.hasFailed(), 20000);
        QTRY_COMPARE(texts(statuses).last(), StreamStatus::loginFailed);
        QCOMPARE(rejected.reconnectAttempts(), 0);
        QVERIFY(errors.last().first().toString().contains("401"));

        // With no attempts allowed, the first failure is final.
        StreamPreviewLoadPolicy strict;
        // A refused connection is not a login failure, so the limit of 0 is what makes it final
        // here, and the status is streamError.
        strict.maxReconnectAttempts = 0;
        EngineStreamPreview refused(engines(), QStringLiteral("rtsp://127.0.0.1:%1/x").arg(closedPort()), BoxFit::cover, QString(),
                                    strict, QStringLiteral("RTSP"));
        QSignalSpy refusedStatuses(&refused, &EngineStreamPreview::loadStatus);
        QTRY_VERIFY_WITH_TIMEOUT(refused.hasFailed(), 20000);
        QTRY_COMPARE(texts(refusedStatuses).last(), StreamStatus::streamError);
    }

    void switcherHoldsFrameThenCrossfades()
    {
        QString why;
        auto first = readySource(StreamSource::Kind::httpTs, &why);
        auto second = readySource(StreamSource::Kind::mjpeg, &why);
        if (!first || !second)
            QSKIP(qPrintable(why));
        StreamPreviewSwitcher switcher(engines(), first->url(), BoxFit::contain, QString(), 320, 500);
        QSignalSpy statuses(&switcher, &StreamPreviewSwitcher::statusChanged);
        QSignalSpy playing(&switcher, &StreamPreviewSwitcher::playingChanged);
        switcher.resize(320, 240);
        switcher.show();
        QCOMPARE(switcher.status(), QStringLiteral("Resolving stream URL…"));
        QTRY_VERIFY_WITH_TIMEOUT(!playing.isEmpty() && playing.last().first().toBool(), kPlayWait_ms);
        // There has to be a picture on screen before the switch, or there would be no frame to
        // hold.
        QTRY_VERIFY(showsPicture(&switcher));

        // The absolute key means nothing to the test. It is read first so that one new player
        // shows as exactly one step.
        const int key = switcher.playerKey();
        switcher.setUrl(second->url());
        QTRY_COMPARE(switcher.phase(), StreamPreviewSwitcher::Phase::switching);
        QVERIFY(switcher.hasHoldFrame());
        QCOMPARE(switcher.playerKey(), key + 1);
        QTRY_COMPARE(texts(statuses).last(), QStringLiteral("Switching source…"));
        QCOMPARE(playing.last().first().toBool(), false);
        // Nothing is playing at this point, so the picture seen here is the held frame covering
        // the new player.
        QVERIFY(showsPicture(&switcher));
        test::saveScreenshot(&switcher, QStringLiteral("stream_switcher_hold_frame"));

        // Idle marks the end of the switch: the new address is the shown one and the held frame
        // has been released.
        QTRY_VERIFY_WITH_TIMEOUT(switcher.phase() == StreamPreviewSwitcher::Phase::idle, kPlayWait_ms);
        QCOMPARE(switcher.shownUrl(), second->url());
        QVERIFY(!switcher.hasHoldFrame());
        QTRY_COMPARE(playing.last().first().toBool(), true);

        // A camera that rejects the login ends the switch at once.
        test::RejectingRtspCamera camera;
        switcher.setUrl(camera.url());
        QTRY_COMPARE(switcher.phase(), StreamPreviewSwitcher::Phase::switching);
        QTRY_VERIFY_WITH_TIMEOUT(switcher.phase() == StreamPreviewSwitcher::Phase::idle, 20000);
        // The refused address does not stay live: the switcher goes back to the last one that
        // played, here the MJPEG source.
        QCOMPARE(switcher.liveUrl(), second->url());
        QTRY_VERIFY(texts(statuses).contains(QStringLiteral("Restoring stream…")));
    }

    void switcherDebouncesUrlChanges()
    {
        StreamPreviewSwitcher switcher(engines(), QString(), BoxFit::contain, QString());
        QSignalSpy statuses(&switcher, &StreamPreviewSwitcher::statusChanged);
        QCOMPARE(switcher.status(), QString());
        const int key = switcher.playerKey();
        // Nothing answers on this port, so the checks rest on addresses, keys and statuses and not
        // on playback.
        const QString base = QStringLiteral("rtsp://127.0.0.1:%1/").arg(closedPort());
        // The three calls run without a turn of the event loop between them, so they fall into one
        // debounce: the key rises by 1, not 3, and "c" wins.
        for (const char *path : {"a", "b", "c"})
            switcher.setUrl(base + path);
        QTRY_COMPARE(switcher.liveUrl(), base + "c");
        QCOMPARE(switcher.playerKey(), key + 1);
        // With no earlier picture there is nothing to hold or fade, so the first address goes live
        // without a switching phase.
        QCOMPARE(switcher.phase(), StreamPreviewSwitcher::Phase::idle);
        QVERIFY(!switcher.hasHoldFrame());
        // value(0) gives an empty string while the list is still empty, so the wait can start
        // before any status has arrived.
        QTRY_COMPARE(texts(statuses).value(0), QStringLiteral("Resolving stream URL…"));

        // Blank for less than the grace time changes nothing; longer clears.
        switcher.setUrl(QString());
        QCoreApplication::processEvents(); // a wait of any length could outlast the grace time on a busy machine
        switcher.setUrl(base + "c");
        // Waits for the debounce to run out; before that, an unchanged address and key would prove
        // nothing.
        QTRY_VERIFY(!switcher.urlChangePending());
        QCOMPARE(switcher.liveUrl(), base + "c");
        QCOMPARE(switcher.playerKey(), key + 1);
        switcher.setUrl(QString());
        QTRY_COMPARE(switcher.status(), QStringLiteral("No stream URL resolved"));
        QCOMPARE(switcher.liveUrl(), QString());
        QVERIFY(!switcher.livePlayer());
        QCOMPARE(StreamPreviewSwitcher::friendlyStatus("Opening RTSP…"), StreamStatus::connecting);
        // Blank text counts as connecting too, so the user does not see an empty status.
        QCOMPARE(StreamPreviewSwitcher::friendlyStatus(" "), StreamStatus::connecting);
        QCOMPARE(StreamPreviewSwitcher::friendlyStatus("Stream unavailable · retrying"), StreamStatus::unavailableRetrying);
    }

    // The receiver of a report may drop the preview that made it, as a
    // layout page building its controls anew does: the preview is not
    // touched after its report.
    void receiverMayDropThePreview_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("engine preview, its video size") << 0;
        QTest::newRow("player falling back to the engine, not playing") << 1;
        QTest::newRow("switcher given new options, not playing") << 2;
    }
    void receiverMayDropThePreview()
    {
        QFETCH(int, kind);
        QString why;
        // Kinds 0 and 1 need a stream that plays. Kind 2 uses a closed port, so its source stays
        // null and is not touched.
        const auto source = kind < 2 ? readySource(StreamSource::Kind::httpTs, &why) : nullptr;
        if (kind < 2 && !source)
            QSKIP(qPrintable(why));
        QWidget window;
        window.resize(320, 240);
        // Turns null by itself when the widget is deleted, which is what the final wait looks for.
        QPointer<QWidget> preview;
        if (kind == 0) {
            auto *engine = new EngineStreamPreview(engines(), source->url(), BoxFit::contain, QString(), {},
                                                   QStringLiteral("HTTP"), &window);
            // Deletes at once, inside the emission, so the preview's own code is still on the
            // stack when it goes. deleteLater() would put this off to the event loop and miss the
            // case under test.
            connect(engine, &EngineStreamPreview::videoSize, &window, [engine] { delete engine; });
            preview = engine;
        } else if (kind == 1) {
            auto *player = new StreamPreviewPlayer(engines(), source->url(), BoxFit::contain, QString(), {}, &window);
            connect(player, &StreamPreviewPlayer::livePlaying, &window, [player](bool playing) {
                // Reports of playing are let through; the one that matters comes when the MJPEG
                // attempt gives way to the engine.
                if (!playing)
                    delete player;
            });
            preview = player;
        }
        window.show();
        if (kind == 2) {
            auto *switcher = new StreamPreviewSwitcher(engines(), QStringLiteral("rtsp://127.0.0.1:%1/x").arg(closedPort()),
                                                       BoxFit::contain, QString(), 320, 500, &window);
            connect(switcher, &StreamPreviewSwitcher::playingChanged, &window, [switcher] { delete switcher; });
            // Must be set before the options change: that call may delete the switcher before it
            // returns, and a QPointer made from it afterwards would point at freed memory. For the
            // same reason nothing uses `switcher` after the call.
            preview = switcher;
            switcher->setOptionText(QStringLiteral("--no-audio"));
        }
        // If the report does not come, the wait fails and the window, as parent, deletes the
        // preview.
        QTRY_VERIFY_WITH_TIMEOUT(!preview, kPlayWait_ms);
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// here as well.
QTEST_MAIN(TestStreamPreview)
#include "tst_stream_preview.moc"
