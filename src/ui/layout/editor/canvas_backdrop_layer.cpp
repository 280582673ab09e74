#include "ui/layout/editor/canvas_backdrop_layer.h"

#include "ui/layout/editor/canvas_guides_painter.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kelzo::layout {

namespace {

// A picture larger than this on either side is drawn at a smaller scale.
constexpr double kMaxPictureSide = 4096;

} // namespace

bool CanvasBackdropState::needsRepaintSince(const CanvasBackdropState &before) const
{
    if (showGrid != before.showGrid || showGuides != before.showGuides || !(guides == before.guides) ||
        canvasWidth != before.canvasWidth || canvasHeight != before.canvasHeight || size != before.size)
        return true;
    return showGuides && guides.hasVisibleGuides() && zoom != before.zoom;
}

CanvasBackdropLayer::CanvasBackdropLayer(const QColor &background, QWidget *parent)
    : QWidget(parent), m_background(background)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("canvasBackdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void CanvasBackdropLayer::setState(const CanvasBackdropState &state)
{
    if (m_dirty || state.needsRepaintSince(m_state))
        m_dirty = true;
    m_state = state;
    if (m_dirty)
        update();
}

void CanvasBackdropLayer::render()
{
    m_dirty = false;
    ++m_renders;
    const QSizeF size = m_state.size;
    if (!(size.width() > 0) || !(size.height() > 0)) {
        m_picture = QImage();
        return;
    }
    const double scale = std::min({std::max(m_state.zoom, 0.01), kMaxPictureSide / size.width(),
                                   kMaxPictureSide / size.height()});
    // Without an alpha channel: on a window surface with or without one,
    // showing it is then a plain copy of each line.
    m_picture = QImage(std::max(1, int(std::ceil(size.width() * scale))),
                       std::max(1, int(std::ceil(size.height() * scale))), QImage::Format_RGB32);
    m_picture.fill(m_background);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    if (m_state.showGuides && m_state.guides.hasVisibleGuides())
        CanvasGuidesPainter::paint(painter, m_state.guides,
                                   QSizeF(std::max(m_state.canvasWidth, size.width()),
                                          std::max(m_state.canvasHeight, size.height())),
                                   m_state.zoom);
    if (m_state.showGrid)
        CanvasGuidesPainter::paintGrid(painter, m_state.canvasWidth, m_state.canvasHeight, m_background);
}

void CanvasBackdropLayer::paintEvent(QPaintEvent *event)
{
    if (m_dirty)
        render();
    QPainter painter(this);
    if (m_picture.isNull()) {
        painter.fillRect(rect(), m_background);
        return;
    }
    // Drawn at its own size it is a copy; scaled (a zoom that did not need a
    // new picture, a picture held to its largest size) it is smoothed.
    // It is opaque: copied, not blended.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (m_picture.size() == size()) {
        // Part by part, each clipped to itself: under a clip of several
        // parts the picture would be blended, not copied.
        for (const QRect &part : event->region()) {
            painter.setClipRect(part);
            painter.drawImage(part.topLeft(), m_picture, part);
        }
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_picture);
}

} // namespace kelzo::layout
