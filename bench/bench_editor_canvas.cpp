// The layout editor's canvas on a page of 1,000 buttons: one drag step of a
// 100-member group, beside placing the same 100 frames directly; and a pan
// that stays within the 300-pixel margin (with the visible set worked out
// again), beside the same pan on an empty page. Painting is left out of both:
// what is measured is the work the canvas adds to what Qt draws. Beside them:
// painting the infinite canvas's grid over a 1920 × 1080 view at zoom 0.1 and
// at 1.0, and a pan step painted with the page's backdrop (grid, rulers, two
// device frames) from its picture, beside the same step with the backdrop
// hidden: each as the event loop paints it (the pan scrolls what is drawn and
// paints what it uncovers) and with the whole canvas painted again; the same
// two for the page of 1,000 components.
#include "screen_bench_app.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/layout_canvas_fixture.h"
#include "support/ui/layout_canvas_host.h"
#include "core/layout/design/canvas_guides_settings.h"
#include "ui/layout/editor/canvas_backdrop_layer.h"
#include "ui/layout/editor/canvas_guides_painter.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_selection_overlay.h"
#include "ui/layout/editor/placed_component_host.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <benchmark/benchmark.h>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

constexpr int kComponents = 1000;
constexpr int kGroupMembers = 100;

QString pageText(int count)
{
    QList<Json> components;
    Json members = Json::array();
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QStringLiteral("c%1").arg(i).toLatin1();
        components << test::canvasButton(id.constData(), 10 + (i % 40) * 46, 10 + (i / 40) * 40, 40, 20);
        if (i < kGroupMembers)
            members.push_back(id.constData());
    }
    QList<Json> groups;
    if (count >= kGroupMembers)
        groups << test::canvasGroup("g", members);
    return test::canvasLayoutText(components, groups);
}

struct Bench
{
    test::LayoutCanvasHost *full = nullptr;
    test::LayoutCanvasHost *empty = nullptr;
    test::LayoutCanvasHost *guides = nullptr;
};

// state.range(0): the zoom in tenths.
void BM_PaintInfiniteGrid(benchmark::State &state)
{
    QImage view(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const double zoom = double(state.range(0)) / 10;
    const QTransform transform(zoom, 0, 0, zoom, 130, 70);
    for (auto _ : state) {
        view.fill(Qt::black);
        QPainter painter(&view);
        CanvasGuidesPainter::paintViewportGrid(painter, QSizeF(view.size()), transform, QColor(Qt::black));
    }
    state.counters["spacing"] = CanvasGuidesPainter::viewportGridSpacing(zoom);
}

// Counts the paint events a widget receives and the pixels they cover.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    int paints = 0;
    double pixels = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect &part : static_cast<QPaintEvent *>(event)->region())
                pixels += double(part.width()) * part.height();
        }
        return false;
    }

private:
    QWidget *m_widget;
};

// state.range(0): the guides page with its backdrop shown (1) or hidden (0),
// or the page of 1,000 components (2). state.range(1): 1 for the step as the
// event loop paints it, 0 for the step with the whole canvas painted again.
void BM_PanStepPainted(benchmark::State &state, Bench *bench)
{
    test::LayoutCanvasHost &host = state.range(0) == 2 ? *bench->full : *bench->guides;
    LayoutCanvas &canvas = host.canvas();
    CanvasBackdropLayer *backdrop = canvas.backdrop();
    backdrop->setVisible(state.range(0) != 0);
    // Each step moves: from here to the first pan and back.
    host.panZoom().setPan(QPointF(4, 0));
    test::deliverPending();
    const bool byEventLoop = state.range(1) != 0;
    const int renders = backdrop->pictureRenders();
    // The outlines' layer lies over the whole view: it is asked for every pixel painted.
    PaintCounter painted(canvas.overlay());
    bool away = false;
    for (auto _ : state) {
        away = !away;
        host.panZoom().setPan(away ? QPointF(-12, -12) : QPointF(4, 0));
        if (byEventLoop) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        } else {
            canvas.repaint();
        }
    }
    if (painted.paints < state.iterations())
        state.SkipWithError("a pan step painted nothing");
    if (state.range(0) && backdrop->pictureRenders() != renders)
        state.SkipWithError("a pan drew the backdrop's picture again");
    state.counters["paintedPixels"] = painted.pixels / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    backdrop->show();
    test::deliverPending();
}

void BM_GroupDragStep(benchmark::State &state, Bench *bench)
{
    test::LayoutCanvasHost &host = *bench->full;
    host.controller().selectGroup(*host.document().layout().getGroupByComponentId(QStringLiteral("c0")));
    // Each run starts where the last one left the group.
    const ComponentPtr first = host.live(QStringLiteral("c0"));
    const QPoint from = host.viewPoint(QPointF(first->x + 20, first->y + 10));
    host.pressView(from);
    bool far = false;
    for (auto _ : state) {
        far = !far;
        host.moveView(from + (far ? QPoint(80, 40) : QPoint(40, 20)));
    }
    if (!host.canvas().isDragging())
        state.SkipWithError("the group did not drag");
    host.releaseView(from + (far ? QPoint(80, 40) : QPoint(40, 20)));
    state.counters["members"] = kGroupMembers;
}

void BM_SetGeometryDirectly(benchmark::State &state, Bench *bench)
{
    test::LayoutCanvasHost &host = *bench->full;
    QList<QWidget *> frames;
    for (int i = 0; i < kGroupMembers; ++i)
        frames << host.canvas().host(QStringLiteral("c%1").arg(i));
    bool far = false;
    for (auto _ : state) {
        far = !far;
        const QPoint shift = far ? QPoint(40, 20) : QPoint(0, 0);
        for (QWidget *frame : std::as_const(frames))
            frame->setGeometry(QRect(frame->geometry().topLeft() + (far ? shift : QPoint(-40, -20)), frame->size()));
    }
    state.counters["members"] = kGroupMembers;
}

// state.range(0): 1 for the page of 1,000 components, 0 for the empty page.
void BM_PanWithinMargin(benchmark::State &state, Bench *bench)
{
    test::LayoutCanvasHost &host = state.range(0) ? *bench->full : *bench->empty;
    host.controller().clearSelection();
    // The pan and the visible set, not Qt's painting of the controls.
    host.setUpdatesEnabled(false);
    const int rebuilds = host.canvas().visibleSetRebuilds();
    bool away = false;
    for (auto _ : state) {
        away = !away;
        host.panZoom().setPan(away ? QPointF(-20, -20) : QPointF(0, 0));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    host.setUpdatesEnabled(true);
    if (host.canvas().visibleSetRebuilds() != rebuilds)
        state.SkipWithError("a pan within the margin rebuilt the contents");
    state.counters["components"] = double(host.canvas().currentPageComponents().size());
}

} // namespace

int main(int argc, char **argv)
{
    const kelzo::bench::ScreenBenchApp app(argc, argv);
    test::Sandbox fullSandbox;
    test::Sandbox emptySandbox;
    test::Sandbox guidesSandbox;
    test::LayoutCanvasHost full(fullSandbox.context(), pageText(kComponents),
                                test::LayoutCanvasHost::Options{.size = QSize(1920, 1080)});
    test::LayoutCanvasHost empty(emptySandbox.context(), pageText(0),
                                 test::LayoutCanvasHost::Options{.size = QSize(1920, 1080)});
    Json metadata = Json::object();
    CanvasGuidesSettings{true, {QStringLiteral("ipad_9_7"), QStringLiteral("phone_landscape")}}.writeToMetadata(metadata);
    test::LayoutCanvasHost guides(guidesSandbox.context(),
                                  test::canvasLayoutText({test::canvasButton("a", 100, 100), test::canvasButton("b", 400, 300)},
                                                         {}, 1920, 1080, metadata),
                                  test::LayoutCanvasHost::Options{.size = QSize(1920, 1080)});
    full.showAndSettle();
    empty.showAndSettle();
    guides.showAndSettle();
    guides.canvas().repaint();
    Bench bench{&full, &empty, &guides};
    benchmark::RegisterBenchmark("BM_GroupDragStep", BM_GroupDragStep, &bench)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SetGeometryDirectly", BM_SetGeometryDirectly, &bench)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PanWithinMargin", BM_PanWithinMargin, &bench)
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PaintInfiniteGrid", BM_PaintInfiniteGrid)
        ->Arg(1)
        ->Arg(10)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_PanStepPainted", BM_PanStepPainted, &bench)
        ->ArgNames({"page", "eventLoop"})
        ->Args({1, 1})
        ->Args({0, 1})
        ->Args({1, 0})
        ->Args({0, 0})
        ->Args({2, 1})
        ->Args({2, 0})
        ->Unit(benchmark::kMicrosecond);
    kelzo::bench::runBenchmarks(argc, argv);
    return 0;
}
