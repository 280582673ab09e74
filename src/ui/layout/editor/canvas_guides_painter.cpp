/*
 * Draws grids, device frames and rulers with the caller's painter, in two coordinate systems. Page
 * guides and the page grid are drawn in canvas units and leave scaling to the painter, while the
 * viewport grid is drawn in view pixels and maps its lines through the given transform. Each
 * public drawing function saves and restores the painter, so the helpers may change pen, brush and
 * font freely. No state is kept between calls.
 */
#include "ui/layout/editor/canvas_guides_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kelzo::layout::CanvasGuidesPainter {

namespace {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

// The grey at the given opacity, or the opaque colour it gives over an opaque background.
QColor greyOver(double opacity, const QColor &background)
{
    const QColor grey(0x9E, 0x9E, 0x9E);
    // Only an opaque background can be mixed in ahead of drawing. At opacity 0.30 over black, each
    // channel becomes 158 * 0.30, rounded to 47.
    if (!background.isValid() || background.alpha() != 255)
        return withOpacity(grey, opacity);
    const auto mix = [opacity](int over, int under) { return int(std::lround(over * opacity + under * (1 - opacity))); };
    return QColor(mix(grey.red(), background.red()), mix(grey.green(), background.green()),
                  mix(grey.blue(), background.blue()));
}

QFont roboto(double pixelSize)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

void drawLabel(QPainter &painter, const QString &text, const QPointF &point, const QColor &chip)
{
    const QFont font = roboto(11);
    // Measures the text wrapped at 400 units. The 8 added to each side of the chip leaves 4 units
    // of padding around the text, which is why the text is drawn at an offset of 4.
    const QRectF bounds =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, 400, 1000), Qt::TextWordWrap | Qt::AlignLeft, text);
    QPainterPath path;
    path.addRoundedRect(QRectF(point, QSizeF(bounds.width() + 8, bounds.height() + 8)), 3, 3);
    painter.fillPath(path, chip);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(point + QPointF(4, 4), bounds.size()), Qt::TextWordWrap | Qt::AlignLeft, text);
}

void drawDeviceFrame(QPainter &painter, const CanvasDeviceGuide &guide)
{
    const QColor indigo(0x5C, 0x6B, 0xC0);
    const QRectF frame(0, 0, guide.width, guide.height);
    painter.fillRect(frame, withOpacity(indigo, 0.06));
    painter.setPen(QPen(withOpacity(indigo, 0.75), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    const QString label = guide.label + QStringLiteral("  ") +
                          QStringLiteral("%1×%2").arg(qint64(guide.width)).arg(qint64(guide.height));
    // The chip sits 6 units beyond the frame's bottom right corner, outside the device area.
    drawLabel(painter, label, QPointF(guide.width + 6, guide.height + 6), withOpacity(QColor(0x39, 0x49, 0xAB), 0.85));
}

void drawRulerLabel(QPainter &painter, const QString &text, const QPointF &point)
{
    painter.setFont(roboto(9));
    painter.setPen(withOpacity(Qt::white, 0.9));
    painter.drawText(QRectF(point, QSizeF(80, 20)), Qt::AlignLeft | Qt::AlignTop, text);
}

void drawRuler(QPainter &painter, double width, double height, double zoom)
{
    const double interval = rulerMajorInterval(zoom);
    const QColor strip = withOpacity(QColor(0x21, 0x21, 0x21), 0.72);
    painter.fillRect(QRectF(0, 0, width, kRulerThickness), strip);
    painter.fillRect(QRectF(0, 0, kRulerThickness, height), strip);
    const QPen minor(withOpacity(Qt::white, 0.55), 1);
    const QPen major(withOpacity(Qt::white, 0.9), 1.5);
    // Marks fall every 50 units and the intervals 500, 250 and 100 are multiples of that, so each
    // major position lands on a mark.
    const auto isMajor = [interval](double at) { return std::abs(std::fmod(at, interval)) < 0.01; };
    for (double x = 0; x <= width; x += 50) {
        const bool big = isMajor(x);
        painter.setPen(big ? major : minor);
        painter.drawLine(QPointF(x, big ? 4 : 10), QPointF(x, kRulerThickness));
        // Zero gets no label, as the two ruler strips overlap in that corner.
        if (big && x > 0)
            drawRulerLabel(painter, QString::number(qint64(x)), QPointF(x + 2, 2));
    }
    for (double y = 0; y <= height; y += 50) {
        const bool big = isMajor(y);
        painter.setPen(big ? major : minor);
        painter.drawLine(QPointF(big ? 4 : 10, y), QPointF(kRulerThickness, y));
        if (big && y > 0) {
            // Reads upwards along the ruler.
            painter.save();
            // The move must come before the turn, so that the text rotates about its own mark. The
            // label for 250 starts at 252 and runs up towards smaller y; the restore keeps the
            // next mark upright.
            painter.translate(2, y + 2);
            painter.rotate(-90);
            drawRulerLabel(painter, QString::number(qint64(y)), QPointF(0, 0));
            painter.restore();
        }
    }
}

} // namespace

// The limits belong to the finer step: exactly 0.4 gives 250 and exactly 0.75 gives 100. At zoom
// 0.5, major marks are 250 units or 125 pixels apart.
double rulerMajorInterval(double zoom)
{
    if (zoom < 0.4)
        return 500;
    if (zoom < 0.75)
        return 250;
    return 100;
}

void paint(QPainter &painter, const CanvasGuidesSettings &settings, const QSizeF &size, double zoom)
{
    if (!settings.hasVisibleGuides())
        return;
    painter.save();
    for (const CanvasDeviceGuide &guide : settings.enabledDevices())
        drawDeviceFrame(painter, guide);
    // Drawn last so the rulers lie over the device frames. The clamp also bounds the work: 3200
    // units make at most 65 marks on each ruler.
    if (settings.showRuler)
        drawRuler(painter, std::clamp(size.width(), 0.0, kRulerMaxLength), std::clamp(size.height(), 0.0, kRulerMaxLength),
                  zoom);
    painter.restore();
}

void paintGrid(QPainter &painter, double canvasWidth, double canvasHeight, const QColor &background)
{
    // Written as a negated comparison so that a NaN size returns here too.
    if (!(canvasWidth > 0) || !(canvasHeight > 0))
        return;
    painter.save();
    painter.setPen(QPen(greyOver(0.30, background), 1));
    // Starts one step in and stops short of the far edge, leaving the edges to the border: a page
    // 100 wide gets nine lines, from 10 to 90.
    for (double x = kGridSpacing; x < canvasWidth; x += kGridSpacing)
        painter.drawLine(QPointF(x, 0.5), QPointF(x, canvasHeight - 0.5));
    for (double y = kGridSpacing; y < canvasHeight; y += kGridSpacing)
        painter.drawLine(QPointF(0.5, y), QPointF(canvasWidth - 0.5, y));
    // The border comes after the grid, and its half-unit inset keeps the 1-unit pen inside the
    // page.
    painter.setPen(QPen(greyOver(0.45, background), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(QPointF(0.5, 0.5), QPointF(canvasWidth - 0.5, canvasHeight - 0.5)));
    painter.restore();
}

// Needs a zoom above zero, which paintViewportGrid checks before calling. At zoom 0.3 the spacing
// goes from 10 (3 pixels) to 20 (6 pixels) to 40 (12 pixels) and stops there.
double viewportGridSpacing(double zoom)
{
    double spacing = kGridSpacing;
    while (spacing * zoom < 8)
        spacing *= 2;
    return spacing;
}

void paintViewportGrid(QPainter &painter, const QSizeF &size, const QTransform &transform, const QColor &background)
{
    const double zoom = std::max(std::abs(transform.m11()), std::abs(transform.m22()));
    if (!(size.width() > 0) || !(size.height() > 0) || !(zoom > 0))
        return;
    const double spacing = viewportGridSpacing(zoom);
    const QTransform inverse = transform.inverted();
    const QPointF a = inverse.map(QPointF(0, 0));
    const QPointF b = inverse.map(QPointF(size.width(), size.height()));
    // A mirrored transform swaps the mapped corners, so the range is put in order before the
    // loops.
    const double minX = std::min(a.x(), b.x());
    const double maxX = std::max(a.x(), b.x());
    const double minY = std::min(a.y(), b.y());
    const double maxY = std::max(a.y(), b.y());
    painter.save();
    painter.setPen(QPen(greyOver(0.30, background), 1));
    // Starting at a multiple of the spacing ties the lines to the canvas origin, so they move with
    // it when the view pans. With minX at -13 and a spacing of 10, the first line is at -20, just
    // outside the view.
    for (double x = std::floor(minX / spacing) * spacing; x < maxX; x += spacing) {
        const double sx = transform.map(QPointF(x, 0)).x();
        painter.drawLine(QPointF(sx, 0), QPointF(sx, size.height()));
    }
    for (double y = std::floor(minY / spacing) * spacing; y < maxY; y += spacing) {
        const double sy = transform.map(QPointF(0, y)).y();
        painter.drawLine(QPointF(0, sy), QPointF(size.width(), sy));
    }
    painter.restore();
}

} // namespace kelzo::layout::CanvasGuidesPainter
