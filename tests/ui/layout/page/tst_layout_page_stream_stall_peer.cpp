// A stream preview on the layout device page whose source takes the
// connection and then stalls: it sends nothing, or a byte a second. The
// preview gives the open up and says it is reconnecting within seconds, not
// after the engine's minute. Beside them, a source that holds its first
// picture back five seconds still plays. Pictures of each.
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/streams/stream_engine_registry.h"
#include "peers/streams/stalling_stream_source.h"
#include "peers/streams/stream_sources.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/stream_preview_player.h"
#include "ui/streams/stream_preview_switcher.h"

#include <QPointer>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::StallingStreamSource;
using test::StreamSource;
using test::waitTask;

// Lets QTest carry the enum in a data column, as addColumn and QFETCH go through Qt's meta types.
// The macro specialises a Qt template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(kelzo::test::StallingStreamSource::Kind)

namespace {

// Longer than the engine's give-up on a stalled source, and than a slow
// camera's start; shorter than the engine's own minute.
constexpr int kStallToldWait_ms = 40000;

// The component's id "cam" is the one stallStreamControl() looks up, so the two must change
// together.
QString stallLayoutText(const QString &url)
{
    LayoutModel layout = LayoutModel::empty();
    const PagePtr page = layout.pages.first();
    page->canvasWidth = 800;
    page->canvasHeight = 500;
    page->components << createComponentFromJson({{"type", "rtsp"}, {"id", "cam"}, {"x", 40}, {"y", 40},
                                                 {"width", 320}, {"height", 240},
                                                 {"streamUrlByValue", {{"", url.toStdString()}}}});
    return toJsonText(layout.toJson());
}

// Null while the page is gone, has no view yet or is being edited, so a waiting test can poll it
// from the start.
LayoutRTSP *stallStreamControl(LayoutDevicePage *page)
{
    LayoutOperationPage *view = page ? page->pageView() : nullptr;
    return view && !view->isEditing() ? qobject_cast<LayoutRTSP *>(view->control(QStringLiteral("cam"))) : nullptr;
}

// Checks each link of the chain, since the switcher may have no live player, or the player no
// engine preview, at the time of a poll.
streams::EngineStreamPreview *stallEnginePreview(LayoutRTSP *control)
{
    streams::StreamPreviewSwitcher *switcher = control ? control->switcher() : nullptr;
    return switcher && switcher->livePlayer() ? switcher->livePlayer()->enginePreview() : nullptr;
}

} // namespace

// Keeps no state of its own: each data row builds its own source, fixture and page.
class TestLayoutPageStreamStall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stalledSourceIsTold_data()
    {
        QTest::addColumn<StallingStreamSource::Kind>("kind");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("RTSP, nothing after the connect") << StallingStreamSource::silent << QStringLiteral("rtsp");
        QTest::newRow("RTSP, a byte a second") << StallingStreamSource::trickling << QStringLiteral("rtsp");
        QTest::newRow("HTTP, first picture after 5 s") << StallingStreamSource::delayed << QStringLiteral("http");
    }
    // The kind picks the ending: the delayed source must play without a reconnect, the two
    // stalling ones must bring up the reconnecting status.
    void stalledSourceIsTold()
    {
        QFETCH(StallingStreamSource::Kind, kind);
        QFETCH(QString, scheme);
        std::unique_ptr<StreamSource> camera;
        // Only the delayed row needs real video. Where the stream cannot be started that row alone
        // is skipped, and the stalling rows still run.
        if (kind == StallingStreamSource::delayed) {
            QString why;
            camera = StreamSource::start(StreamSource::Kind::httpTs, &why);
            if (!camera)
                QSKIP(qPrintable(why));
            QVERIFY(QTest::qWaitFor([&] { return camera->ready(); }, 15000));
        }
        // Without a camera the URL is empty and port() gives -1, so the stalling kinds are handed
        // ":-1" as their upstream.
        const QUrl upstream(camera ? camera->url() : QString());
        StallingStreamSource source(kind, upstream.host() + QLatin1Char(':') + QString::number(upstream.port()));
        QVERIFY(source.isListening());

        // Declared after both sources and so destroyed before them: the fixture is torn down while
        // they still exist.
        DevicePageFixture f(QSize(1024, 700));
        f.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"), std::make_shared<MpvVideoEngine>());
        f.context().streamEngines().init();
        // The layout points at the stalling source, not at the camera. mid(1) drops the path's
        // leading slash, so "/a.ts" is passed as "a.ts".
        DeviceItem record = test::layoutRecord(61, QStringLiteral("Cameras"),
                                                     stallLayoutText(source.url(scheme, camera ? upstream.path().mid(1) : QStringLiteral("cam"))));
        QVERIFY(waitTask(f.devices().insertDevice(record)));
        const QPointer<LayoutDevicePage> page = f.open<LayoutDevicePage>(f.stored(61), test::kLayoutRoute);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && stallStreamControl(page));
        QPointer<LayoutRTSP> control = stallStreamControl(page);

        if (kind == StallingStreamSource::delayed) {
            // Past the picture viewer, which gives a source without pictures up at once, the engine plays it.
            QPointer<streams::EngineStreamPreview> preview;
            // The preview is fetched again on every poll, and isPlaying() is reached only once
            // there is one.
            QTRY_VERIFY_WITH_TIMEOUT(control && (preview = stallEnginePreview(control)) && preview->isPlaying(), kStallToldWait_ms);
            QTRY_VERIFY(control->isPlaying());
            // Playing alone is not enough here: the player must also have come to know the
            // picture's width.
            QTRY_VERIFY_WITH_TIMEOUT(preview && preview->player()->state().width.has_value(), kStallToldWait_ms);
            // The slow start has to be sat out on the first attempt, not got over by a reconnect.
            QCOMPARE(preview->reconnectAttempts(), 0);
            f.screenshot(QStringLiteral("layout_page_stream_slow_first_picture"));
            return;
        }
        // A control destroyed during the wait reads as an empty status, so the comparison times
        // out instead of following a null pointer.
        QTRY_COMPARE_WITH_TIMEOUT(control ? control->lastStatus() : QString(), QStringLiteral("Reconnecting…"), kStallToldWait_ms);
        QVERIFY(!control->isPlaying());
        // Shows that the source was reached at all. The count is a lower bound because
        // reconnecting may add further connections.
        QVERIFY(source.connections() >= 1);
        // The first row, for example, ends in "stalled_rtsp_silent", so the rows don't share a
        // picture name.
        f.screenshot(QStringLiteral("layout_page_stream_stalled_") + scheme + QLatin1Char('_')
                     + (kind == StallingStreamSource::silent ? QStringLiteral("silent") : QStringLiteral("trickling")));
    }
};

QTEST_MAIN(TestLayoutPageStreamStall)
#include "tst_layout_page_stream_stall_peer.moc"
