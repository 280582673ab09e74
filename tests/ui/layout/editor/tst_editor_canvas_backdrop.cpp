// What the editing canvas paints behind its components: ruler ticks and
// labels by zoom, ruler lengths, device frames, the page grid, the infinite
// canvas's grid, when the backdrop is drawn again, what a pan paints, and
// pictures.
#include "core/layout/design/canvas_guides_settings.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/layout_canvas_fixture.h"
#include "support/ui/layout_canvas_host.h"
#include "ui/base/theme.h"
#include "ui/layout/editor/canvas_backdrop_layer.h"
#include "ui/layout/editor/canvas_guides_painter.h"
#include "ui/layout/editor/layout_canvas.h"
#include "ui/layout/editor/layout_canvas_zoom_bar.h"
#include "ui/layout/editor/layout_selection_overlay.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QtTest>

using namespace kelzo;
using namespace kelzo::layout;

namespace {

// The guides drawn at scale 1 on a transparent picture of `size`.
QImage guidesPicture(const CanvasGuidesSettings &settings, QSize size, double zoom, QSizeF area = {})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CanvasGuidesPainter::paint(painter, settings, area.isEmpty() ? QSizeF(size) : area, zoom);
    return image;
}

bool bright(const QImage &image, int x, int y)
{
    const QColor color = image.pixelColor(x, y);
    return color.alpha() > 150 && color.lightness() > 150;
}

Json guidesMetadata(bool ruler, const QStringList &ids)
{
    Json metadata = Json::object();
    CanvasGuidesSettings{ruler, QSet<QString>(ids.begin(), ids.end())}.writeToMetadata(metadata);
    return metadata;
}

// What the window shows: its surface as last painted.
QImage shownPixels(QWidget *window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

// What a widget was asked to paint, in its parent's coordinates.
class PaintedRegion : public QObject
{
public:
    explicit PaintedRegion(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region().translated(m_widget->pos());
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

class TestEditorCanvasBackdrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::Sandbox> m_sandbox;
    std::unique_ptr<test::LayoutCanvasHost> m_host;

    test::LayoutCanvasHost &host() { return *m_host; }

    void open(const QString &text, test::LayoutCanvasHost::Options options)
    {
        m_host = std::make_unique<test::LayoutCanvasHost>(m_sandbox->context(), text, std::move(options));
        m_host->showAndSettle();
    }

private Q_SLOTS:
    void initTestCase() { applyTheme(*qApp); }
    void init() { m_sandbox = std::make_unique<test::Sandbox>(); }
    void cleanup()
    {
        m_host.reset();
        m_sandbox.reset();
    }

    void rulerMajorTicksFollowTheZoom_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QList<int>>("majors");
        QTest::addColumn<QList<int>>("minors");
        QTest::newRow("0.5") << 0.5 << QList<int>{250, 500, 750} << QList<int>{100, 300, 600};
        QTest::newRow("0.3") << 0.3 << QList<int>{500, 1000} << QList<int>{250, 750};
        QTest::newRow("1.0") << 1.0 << QList<int>{100, 200, 300, 900} << QList<int>{50, 150, 250};
    }
    void rulerMajorTicksFollowTheZoom()
    {
        QFETCH(double, zoom);
        QFETCH(QList<int>, majors);
        QFETCH(QList<int>, minors);
        const QImage image = guidesPicture(CanvasGuidesSettings(), QSize(1100, 1100), zoom);
        for (const int at : majors) {
            // A major tick reaches up to 4, a minor one only to 10.
            QVERIFY2(bright(image, at, 6), qPrintable(QString::number(at)));
            QVERIFY2(bright(image, 6, at), qPrintable(QString::number(at)));
        }
        for (const int at : minors) {
            QVERIFY2(!bright(image, at, 6), qPrintable(QString::number(at)));
            QVERIFY2(bright(image, at, 16), qPrintable(QString::number(at)));
        }
        // The tick at 0 is major and unlabelled.
        QVERIFY(bright(image, 0, 6));
        for (int y = 5; y < 20; ++y)
            for (int x = 5; x < 20; ++x)
                QVERIFY2(!bright(image, x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void rulersEndAtThePageOrAt3200_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<int>("endX");
        QTest::addColumn<int>("endY");
        QTest::newRow("a 1000 × 600 page") << QSizeF(1000, 600) << 1000 << 600;
        QTest::newRow("a 5000 wide container") << QSizeF(5000, 600) << 3200 << 600;
    }
    void rulersEndAtThePageOrAt3200()
    {
        QFETCH(QSizeF, area);
        QFETCH(int, endX);
        QFETCH(int, endY);
        const QImage image = guidesPicture(CanvasGuidesSettings(), QSize(3400, 700), 1.0, area);
        QVERIFY(bright(image, endX, 6));
        QVERIFY(bright(image, 6, endY));
        QCOMPARE(image.pixelColor(endX + 10, 12).alpha(), 0);
        QCOMPARE(image.pixelColor(12, endY + 10).alpha(), 0);
    }

    void deviceFramesLieUnderTheRulers()
    {
        CanvasGuidesSettings settings;
        settings.enabledDeviceIds = {QStringLiteral("phone_landscape")};
        const QImage image = guidesPicture(settings, QSize(1200, 600), 1.0);
        // The outline at 844 × 390, its label chip just beyond the corner.
        QVERIFY(image.pixelColor(844, 200).blue() > image.pixelColor(844, 200).red());
        QVERIFY(image.pixelColor(860, 405).alpha() > 150);
        QCOMPARE(image.pixelColor(500, 500).alpha(), 0);
    }

    void viewportGridCoarsensByDoubling_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("spacing");
        QTest::newRow("0.1") << 0.1 << 80.0;
        QTest::newRow("0.8") << 0.8 << 10.0;
        QTest::newRow("0.5") << 0.5 << 20.0;
        QTest::newRow("2.0") << 2.0 << 10.0;
    }
    void viewportGridCoarsensByDoubling()
    {
        QFETCH(double, zoom);
        QFETCH(double, spacing);
        QCOMPARE(CanvasGuidesPainter::viewportGridSpacing(zoom), spacing);
    }

    void aPageWithoutWidthGetsNoBackdrop()
    {
        open(test::canvasLayoutText({}, {}, 0, 600), {.size = QSize(800, 600)});
        QVERIFY(host().canvas().backdrop()->isHidden());
        QImage image(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CanvasGuidesPainter::paintGrid(painter, 0, 600);
        painter.end();
        QCOMPARE(image.pixelColor(10, 10).alpha(), 0);
    }

    void theBackdropIsDrawnAgainOnlyWhenItChanges()
    {
        open(test::canvasLayoutText({test::canvasButton("a", 100, 100)}, {}, 1200, 800, guidesMetadata(false, {})),
             {.size = QSize(1600, 900)});
        CanvasBackdropLayer &backdrop = *host().canvas().backdrop();
        QVERIFY(backdrop.isVisible());
        QTRY_VERIFY(backdrop.pictureRenders() >= 1);
        const int renders = backdrop.pictureRenders();
        host().panZoom().setPan(QPointF(-40, -30));
        host().controller().selectOnlyComponent(QStringLiteral("a"));
        host().drag(QPointF(150, 120), QPointF(260, 220));
        // Without rulers or frames a zoom only scales the picture.
        host().panZoom().setZoom(1.5);
        test::deliverPending();
        QCOMPARE(backdrop.pictureRenders(), renders);

        LayoutCanvasInputs inputs = host().canvas().inputs();
        inputs.guidesSettings = CanvasGuidesSettings{};
        host().canvas().setInputs(inputs);
        QTRY_COMPARE(backdrop.pictureRenders(), renders + 1);
        host().panZoom().setZoom(0.5);
        QTRY_COMPARE(backdrop.pictureRenders(), renders + 2);
    }

    void aPanShowsWhatAWholePaintShows_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<bool>("backdrop");
        QTest::addColumn<QList<QPointF>>("pans");
        QTest::addColumn<QList<bool>>("scrolled");
        // Whole-pixel steps scroll; the steps to or from a fraction of a pixel
        // and the one that takes the outlines' layer past its reach are painted whole.
        const QList<QPointF> pans{{-100.5, -50}, {-117.5, -62}, {-317.5, -162}, {-517.5, -262},
                                  {-617.5, -300}, {-600.5, -280}, {-600, -280},  {-580, -270}};
        const QList<bool> scrolled{false, true, true, true, false, true, false, true};
        QTest::newRow("rulers, frames and a selection") << true << true << pans << scrolled;
        QTest::newRow("no backdrop") << true << false << pans << scrolled;
        QTest::newRow("operation page") << false << false
                                        << QList<QPointF>{{-20.5, -10}, {-37.5, -22}, {-137.5, -32},
                                                          {-120.5, -20}, {-120, -20}, {-100, -10}}
                                        << QList<bool>{false, true, true, true, false, true};
    }
    void aPanShowsWhatAWholePaintShows()
    {
        QFETCH(bool, editMode);
        QFETCH(bool, backdrop);
        QFETCH(QList<QPointF>, pans);
        QFETCH(QList<bool>, scrolled);
        open(test::canvasLayoutText({test::canvasButton("a", 700, 350), test::canvasButton("b", 900, 500),
                                     test::canvasButton("c", 1200, 650)},
                                    {}, 1920, 1080, guidesMetadata(true, {"phone_landscape", "ipad_9_7"})),
             {.editMode = editMode, .size = QSize(1000, 700)});
        LayoutCanvas &canvas = host().canvas();
        if (!backdrop) {
            LayoutCanvasInputs inputs = canvas.inputs();
            inputs.showGrid = false;
            inputs.guidesSettings = CanvasGuidesSettings{false, {}};
            canvas.setInputs(inputs);
        }
        QCOMPARE(canvas.backdrop()->isVisible(), backdrop);
        if (editMode)
            host().controller().selectOnlyComponent(QStringLiteral("a"));
        test::deliverPending();
        // The outlines' layer is the top one everywhere: it is asked for every pixel painted.
        PaintedRegion painted(canvas.overlay());
        const QPoint middle = canvas.rect().center();
        const QRect bar = canvas.zoomBar()->geometry();
        for (qsizetype i = 0; i < pans.size(); ++i) {
            host().panZoom().setPan(pans[i]);
            QCOMPARE(host().panZoom().panOffset(), pans[i]);
            painted.region = QRegion();
            test::deliverPending();
            QVERIFY(!painted.region.isEmpty());
            QCOMPARE(!painted.region.contains(middle), scrolled[i]);
            // The bottom bar stays; the outlines' layer covers the view.
            QCOMPARE(canvas.zoomBar()->geometry(), bar);
            QVERIFY(canvas.overlay()->geometry().contains(canvas.rect()));
            const QImage shown = shownPixels(&host());
            QCOMPARE(shown.size(), host().size());
            host().repaint();
            QCOMPARE(shown, shownPixels(&host()));
        }
    }

    void pictures_data()
    {
        QTest::addColumn<bool>("infinite");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(800, 600), QSize(1920, 1080)})
            QTest::addRow("rulers and frames %dx%d", size.width(), size.height()) << false << 0.0 << size;
        QTest::newRow("infinite grid at 0.1") << true << 0.1 << QSize(1920, 1080);
        QTest::newRow("infinite grid at 2.0") << true << 2.0 << QSize(1920, 1080);
    }
    void pictures()
    {
        QFETCH(bool, infinite);
        QFETCH(double, zoom);
        QFETCH(QSize, size);
        open(test::canvasLayoutText({test::canvasButton("a", 120, 120), test::canvasButton("b", 500, 300)}, {}, 1920,
                                    1080, guidesMetadata(true, {"phone_landscape", "ipad_9_7"})),
             {.size = size, .infiniteCanvasMode = infinite});
        if (zoom == 0.0)
            zoom = std::min(1.0, (size.width() - 40) / 1500.0);
        host().panZoom().setZoom(zoom);
        host().panZoom().setPan(infinite ? QPointF(300, 200) : QPointF(12, 12));
        test::deliverPending();
        if (infinite) {
            // A grid line at the canvas origin's column.
            const QImage shot = host().canvas().grab().toImage();
            const int x = int(host().panZoom().canvasToScreen(QPointF(0, 0)).x());
            QVERIFY(shot.pixelColor(x, 5).lightness() > shot.pixelColor(x + 3, 5).lightness());
        }
        QString name = infinite ? QStringLiteral("editor_canvas_infinite_grid_%1_%2x%3").arg(zoom).arg(size.width()).arg(size.height())
                                : QStringLiteral("editor_canvas_guides_%1x%2").arg(size.width()).arg(size.height());
        name.replace(u'.', u'_');
        QVERIFY(!test::saveScreenshot(&host(), name).isEmpty());
    }
};

QTEST_MAIN(TestEditorCanvasBackdrop)
#include "tst_editor_canvas_backdrop.moc"
