// A stream preview on the layout device page as a user meets it, with a
// loopback ffmpeg stream: a stored layout whose stream knows no source size
// yet, and a preview just dropped from the palette and given its address
// before edit mode ends, play past their first frame. The page stores the
// measured size once, and the same preview goes on playing.
#include "core/layout/document/layout_document.h"
#include "core/layout/model/component_factory.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/model/rtsp_component.h"
#include "core/streams/stream_engine_registry.h"
#include "peers/streams/stream_sources.h"
#include "platform/mpv_video_engine.h"
#include "platform/platform_services.h"
#include "support/ui/device_page_fixture.h"
#include "support/ui/layout_records.h"
#include "support/wait_task.h"
#include "ui/layout/editor/component_palette.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/palette_entry.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/page/layout_page_component_updates.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/stream_preview_player.h"
#include "ui/streams/stream_preview_switcher.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;
using test::DevicePageFixture;
using test::StreamSource;
using test::waitTask;

namespace {

constexpr int kPlayWait_ms = 30000;
// How far the stream plays on past the stored size.
constexpr qint64 kPlayOn_ms = 3000;

std::unique_ptr<StreamSource> readySource(QString *why)
{
    auto source = StreamSource::start(StreamSource::Kind::httpTs, why);
    if (source && !QTest::qWaitFor([&] { return source->ready(); }, 15000))
        *why = QStringLiteral("the stream source did not start");
    return source && source->ready() ? std::move(source) : nullptr;
}

// One page; with a URL, the stream "cam" playing it, its source size unknown.
QString layoutText(const QString &url)
{
    LayoutModel layout = LayoutModel::empty();
    const PagePtr page = layout.pages.first();
    page->canvasWidth = 800;
    page->canvasHeight = 500;
    if (!url.isEmpty())
        page->components << createComponentFromJson({{"type", "rtsp"}, {"id", "cam"}, {"x", 40}, {"y", 40},
                                                     {"width", 320}, {"height", 240},
                                                     {"streamUrlByValue", {{"", url.toStdString()}}}});
    return toJsonText(layout.toJson());
}

std::shared_ptr<const RTSPComponent> storedStream(LayoutDevicePage *page, const QString &id)
{
    for (const ComponentPtr &component : page->document()->layout().pages.first()->components)
        if (component->id == id)
            return std::dynamic_pointer_cast<const RTSPComponent>(component);
    return nullptr;
}

LayoutRTSP *streamControl(LayoutDevicePage *page, const QString &id)
{
    LayoutOperationPage *view = page->pageView();
    return view && !view->isEditing() ? qobject_cast<LayoutRTSP *>(view->control(id)) : nullptr;
}

streams::EngineStreamPreview *enginePreview(LayoutRTSP *control)
{
    streams::StreamPreviewSwitcher *switcher = control ? control->switcher() : nullptr;
    return switcher && switcher->livePlayer() ? switcher->livePlayer()->enginePreview() : nullptr;
}

// Drops the palette's "Stream preview" in the middle of the editor's canvas,
// as a drag with the mouse; the id of the new component.
QString dropStreamPreview(LayoutDevicePage *page)
{
    LayoutPageEditor *editor = page->pageView()->editor();
    PaletteEntry *entry = editor ? editor->palette()->entry(QStringLiteral("Stream preview")) : nullptr;
    if (!entry || !editor->canvas())
        return QString();
    editor->palette()->scrollArea()->ensureWidgetVisible(entry);
    const QPoint start = entry->rect().center();
    const QPoint target = entry->mapFromGlobal(editor->canvas()->mapToGlobal(editor->canvas()->rect().center()));
    QTest::mousePress(entry, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(entry, start + QPoint(QApplication::startDragDistance() + 20, 0));
    QTest::mouseMove(entry, target);
    QTest::mouseRelease(entry, Qt::LeftButton, Qt::NoModifier, target);
    for (const ComponentPtr &component : page->document()->layout().pages.first()->components)
        if (component->type == QLatin1String("rtsp"))
            return component->id;
    return QString();
}

} // namespace

class TestLayoutPageStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void playsOnPastItsMeasuredSize_data()
    {
        QTest::addColumn<bool>("fromPalette");
        QTest::newRow("stored layout") << false;
        QTest::newRow("dropped from the palette") << true;
    }
    void playsOnPastItsMeasuredSize()
    {
        QFETCH(bool, fromPalette);
        QString why;
        const auto source = readySource(&why);
        if (!source)
            QSKIP(qPrintable(why));
        DevicePageFixture f(QSize(1280, 800));
        f.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"),
                                                            std::make_shared<MpvVideoEngine>());
        f.context().streamEngines().init();
        // Stored and listed as the home list has it when its row is opened.
        DeviceItem record =
            test::layoutRecord(60, QStringLiteral("Cameras"), layoutText(fromPalette ? QString() : source->url()));
        QVERIFY(waitTask(f.devices().insertDevice(record)));
        const QPointer<LayoutDevicePage> page = f.open<LayoutDevicePage>(f.stored(60), test::kLayoutRoute);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && page->pageView());

        QString id = QStringLiteral("cam");
        if (fromPalette) {
            QVERIFY(waitTask(page->setEditMode(true)));
            QTRY_VERIFY(page->pageView()->editor());
            id = dropStreamPreview(page);
            QVERIFY(!id.isEmpty());
            // The address as the property panel hands it over.
            auto addressed = std::make_shared<RTSPComponent>(*storedStream(page, id));
            addressed->streamUrlByValue = {{QString(), source->url()}};
            QVERIFY(page->pageView()->editor()->updates().componentUpdated(addressed));
            QVERIFY(waitTask(page->persistLayout(false)));
            QVERIFY(waitTask(page->setEditMode(false)));
        }
        QVERIFY(storedStream(page, id) && !storedStream(page, id)->sourceWidth);
        int sizeStores = 0;
        connect(page->document().get(), &LayoutDocument::changed, this, [&](const LayoutChange &change) {
            if (change.componentIds.contains(id))
                ++sizeStores;
        });

        // The preview as it starts playing; the same one plays on throughout.
        QPointer<LayoutRTSP> control;
        QPointer<streams::EngineStreamPreview> preview;
        QTRY_VERIFY_WITH_TIMEOUT((control = streamControl(page, id)) && (preview = enginePreview(control)), kPlayWait_ms);
        qint64 position_ms = -1;
        connect(preview->player(), &streams::StreamVideoPlayer::positionChanged, this,
                [&](qint64 at) { position_ms = at; });
        QTRY_VERIFY_WITH_TIMEOUT(page && storedStream(page, id)->sourceWidth, kPlayWait_ms);
        const qint64 storedAt_ms = position_ms;
        QTRY_VERIFY_WITH_TIMEOUT(page && position_ms >= storedAt_ms + kPlayOn_ms, kPlayWait_ms);

        QCOMPARE(storedStream(page, id)->sourceWidth, std::optional<double>(320));
        QCOMPARE(storedStream(page, id)->sourceHeight, std::optional<double>(240));
        QCOMPARE(sizeStores, 1);
        QVERIFY(control && control == streamControl(page, id));
        QVERIFY(preview && preview == enginePreview(control));
        QVERIFY(preview->isPlaying() && control->isPlaying());
        QCOMPARE(control->component().sourceWidth, std::optional<double>(320));
        f.screenshot(QStringLiteral("layout_page_stream_plays_on_") + (fromPalette ? "dropped" : "stored"));
    }
};

QTEST_MAIN(TestLayoutPageStream)
#include "tst_layout_page_stream_peer.moc"
