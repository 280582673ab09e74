// A stream preview on the layout device page as a user meets it, with a
// loopback ffmpeg stream: a stored layout whose stream knows no source size
// yet, and a preview just dropped from the palette and given its address
// before edit mode ends, play past their first frame. The page notes the
// measured size beside the layout, and the same preview goes on playing.
// Watching is not editing: a layout only watched is left without a
// question, and a real edit discarded on leaving stores nothing.
#include "core/layout/document/layout_document.h"
#include "core/layout/editor/edit_mode_controller.h"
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
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/layout/editor/component_palette.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/palette_entry.h"
#include "ui/layout/editor/property_panel/property_panel.h"
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/page/layout_page_component_updates.h"
#include "ui/layout/page/layout_page_editor.h"
#include "ui/layout/runtime/layout_rtsp.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/layout/shared/stream_size_notes.h"
#include "ui/streams/engine_stream_preview.h"
#include "ui/streams/stream_preview_player.h"
#include "ui/streams/stream_preview_switcher.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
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

// The size the page noted for the stream while it played; none before.
std::optional<QSize> measuredSize(LayoutDevicePage *page, const QString &id)
{
    const StreamSizeNotes *notes = page ? StreamSizeNotes::find(*page->document()) : nullptr;
    return notes ? notes->sizeOf(id) : std::nullopt;
}

// The stored layout's pages, as the store reads them back.
Json storedPages(DevicePageFixture &f, qint64 id)
{
    return parseJson(f.stored(id).layoutData.get().toUtf8()).value("pages", Json::array());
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
        QTRY_VERIFY_WITH_TIMEOUT(page && measuredSize(page, id), kPlayWait_ms);
        const qint64 storedAt_ms = position_ms;
        QTRY_VERIFY_WITH_TIMEOUT(page && position_ms >= storedAt_ms + kPlayOn_ms, kPlayWait_ms);

        QCOMPARE(measuredSize(page, id), std::optional<QSize>(QSize(320, 240)));
        // Beside the layout, not in it: nothing changed, nothing to save.
        QVERIFY(!storedStream(page, id)->sourceWidth);
        QCOMPARE(sizeStores, 0);
        QVERIFY(!page->document()->isDirty());
        QVERIFY(!page->saveButton()->isVisible());
        QVERIFY(control && control == streamControl(page, id));
        QVERIFY(preview && preview == enginePreview(control));
        QVERIFY(preview->isPlaying() && control->isPlaying());
        f.screenshot(QStringLiteral("layout_page_stream_plays_on_") + (fromPalette ? "dropped" : "stored"));
    }

    // A layout whose preview had no size, watched until the preview was
    // measured, then left: without an edit Back asks nothing; with a real
    // edit it asks, and Discard stores nothing, the size included. The
    // editor still has the measured size for the stream's original size.
    void watchingIsNotEditing_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("watched and left") << false;
        QTest::newRow("a real edit discarded") << true;
    }
    void watchingIsNotEditing()
    {
        QFETCH(bool, edited);
        QString why;
        const auto source = readySource(&why);
        if (!source)
            QSKIP(qPrintable(why));
        DevicePageFixture f(QSize(800, 600));
        f.context().platform().registerService<VideoEngine>(QStringLiteral("video_engine"),
                                                            std::make_shared<MpvVideoEngine>());
        f.context().streamEngines().init();
        DeviceItem record = test::layoutRecord(61, QStringLiteral("Cameras"), layoutText(source->url()));
        QVERIFY(waitTask(f.devices().insertDevice(record)));
        const Json before = storedPages(f, 61);
        const QPointer<LayoutDevicePage> page = f.open<LayoutDevicePage>(f.stored(61), test::kLayoutRoute);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading() && page->pageView());
        QTRY_VERIFY_WITH_TIMEOUT(page && measuredSize(page, QStringLiteral("cam")), kPlayWait_ms);
        QTRY_VERIFY(streamControl(page, QStringLiteral("cam"))->isPlaying());
        QVERIFY(!page->document()->isDirty());
        QVERIFY(!page->saveButton()->isVisible());
        f.screenshot(QStringLiteral("layout_page_stream_watched_800"));

        if (edited) {
            QVERIFY(waitTask(page->setEditMode(true)));
            QTRY_VERIFY(page->pageView()->editor());
            // The editor knows the measured size.
            page->pageView()->editController()->selectOnlyComponent(QStringLiteral("cam"));
            QTRY_VERIFY(page->pageView()->editor()->panel()
                        && page->pageView()->editor()->panel()->findChild<QLabel *>(QStringLiteral("streamSourceSize")));
            QCOMPARE(page->pageView()->editor()->panel()->findChild<QLabel *>(QStringLiteral("streamSourceSize"))->text(),
                     QStringLiteral("Source: 320×240"));
            const QString pageId = page->document()->layout().pages.first()->id;
            QVERIFY(page->document()->renamePage(pageId, QStringLiteral("Renamed")));
            QVERIFY(!f.navigator()->maybePop());
            auto *question = test::shownWindow<UnsavedLayoutDialog>();
            QVERIFY(question);
            QCOMPARE(question->windowTitle(), QStringLiteral("Leave layout?"));
            question->button(UnsavedLayoutChoice::discard)->click();
        } else {
            QVERIFY(f.navigator()->maybePop());
            for (QWidget *widget : QApplication::topLevelWidgets())
                QVERIFY2(!qobject_cast<UnsavedLayoutDialog *>(widget) || !widget->isVisible(), "asked to save");
        }
        QTRY_VERIFY(!page);
        f.finishClosing();
        QTRY_VERIFY(!f.context().layouts().hasPendingSaves());
        QCOMPARE(f.navigator()->depth(), 1);
        QCOMPARE(storedPages(f, 61), before);
    }
};

QTEST_MAIN(TestLayoutPageStream)
#include "tst_layout_page_stream_peer.moc"
