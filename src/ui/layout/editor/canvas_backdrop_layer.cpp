#include "ui/layout/editor/canvas_backdrop_layer.h"

#include "ui/layout/editor/canvas_guides_painter.h"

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

CanvasBackdropLayer::CanvasBackdropLayer(QWidget *parent) : QWidget(parent)
{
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
        m_picture = QPixmap();
        return;
    }
    const double scale = std::min({std::max(m_state.zoom, 0.01), kMaxPictureSide / size.width(),
                                   kMaxPictureSide / size.height()});
    m_picture = QPixmap(std::max(1, int(std::ceil(size.width() * scale))), std::max(1, int(std::ceil(size.height() * scale))));
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    if (m_state.showGuides && m_state.guides.hasVisibleGuides())
        CanvasGuidesPainter::paint(painter, m_state.guides,
                                   QSizeF(std::max(m_state.canvasWidth, size.width()),
                                          std::max(m_state.canvasHeight, size.height())),
                                   m_state.zoom);
    if (m_state.showGrid)
        CanvasGuidesPainter::paintGrid(painter, m_state.canvasWidth, m_state.canvasHeight);
}

void CanvasBackdropLayer::paintEvent(QPaintEvent *)
{
    if (m_dirty)
        render();
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

} // namespace kelzo::layout
