/*
 * Wraps the painted key surface in a scroll area and decides how large it is drawn and whether it
 * may scroll. Each resize runs relayout(), which scales the graphic remote to the space or lets it
 * scroll at its natural size, and lays the tile grid out for the width. The remaining methods ask
 * the surface for its keys and turn their positions into this widget's coordinates.
 */
#include "ui/remotes/remote_pad.h"

#include "ui/base/theme.h"
#include "ui/remotes/remote_pad_surface.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo {

namespace {
// The space the graphic remote is scaled against. Its tallest form is 596 high, so 610 leaves a
// small margin; a drawing that outgrows these numbers would be cut off, because a fitted pad has
// no scroll bar.
constexpr qreal kFitWidth = 340;
constexpr qreal kFitHeight = 610;
constexpr qreal kMinFitScale = 0.82;
} // namespace

RemotePadMetrics RemotePadMetrics::forZoom(RemotePadZoom zoom)
{
    if (zoom == RemotePadZoom::compact)
        return {168, 48, 44, false, 10, 8, 0};
    return {200, 56, 48, true, 16, 14, 6};
}

QScrollArea *fillWithPadScrollArea(QWidget *pad, const QString &objectName)
{
    auto *layout = new QVBoxLayout(pad);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(pad);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // The keyboard drives the pad through the page; the scroll area keeps no arrow keys for itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The surface follows the viewport's size but never goes below its own minimum height, so
    // relayout() controls scrolling through that minimum.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    layout->addWidget(scroll);
    return scroll;
}

RemotePad::RemotePad(RemotePadOptions options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("remotePad"));
    m_scroll = fillWithPadScrollArea(this, QStringLiteral("remotePadScroll"));
    m_surface = new remote_pad::PadSurface(m_options, m_scroll);
    m_scroll->setWidget(m_surface);
    setEnabled(m_options.enabled);
}

void RemotePad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RemotePad::relayout()
{
    const qreal w = width();
    const qreal h = height();
    const bool bounded = w > 0 && h > 0;
    if (m_surface->graphic()) {
        const qreal natural = m_surface->naturalHeight();
        // The tighter side wins: 408 by 671 gives min(1.2, 1.1) = 1.1, while 340 by 488 gives 0.8,
        // which is below the limit, so the remote stays at scale 1 and scrolls.
        const qreal fitScale = bounded ? std::min(w / kFitWidth, h / kFitHeight) : 0;
        if (m_options.zoom == RemotePadZoom::fit && bounded && fitScale >= kMinFitScale) {
            m_surface->setScale(fitScale);
            m_surface->setMinimumHeight(0);
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            return;
        }
        m_surface->setScale(1);
        const bool scrollable = bounded && !(m_options.zoom == RemotePadZoom::fit && h >= kFitHeight);
        m_surface->setMinimumHeight(scrollable ? int(std::ceil(natural)) : 0);
        m_scroll->setVerticalScrollBarPolicy(scrollable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        return;
    }
    // The grid follows the width and scrolls when it is taller than the space.
    const int barWidth = m_scroll->verticalScrollBar()->sizeHint().width();
    // Laid out at full width first; only if that is too tall is it laid out again, narrower by the
    // scroll bar, so that the bar does not cover the last column.
    qreal gridHeight = m_surface->build(w);
    if (gridHeight > h)
        gridHeight = m_surface->build(w - barWidth);
    m_surface->setMinimumHeight(int(std::ceil(gridHeight)));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

std::optional<QPoint> RemotePad::keyCentre(RemoteKey key) const
{
    const remote_pad::Target *t = m_surface->target(key);
    if (!t)
        return std::nullopt;
    // The mapping includes the scroll position, so a key scrolled out of view gives a point
    // outside the visible part.
    return m_surface->mapTo(this, m_surface->centreOf(*t));
}

std::optional<QPoint> RemotePad::extraCentre(int index) const
{
    const remote_pad::Target *t = m_surface->extraTarget(index);
    if (!t)
        return std::nullopt;
    return m_surface->mapTo(this, m_surface->centreOf(*t));
}

QString RemotePad::keyTooltip(RemoteKey key) const
{
    const remote_pad::Target *t = m_surface->target(key);
    return t ? t->tooltip : QString();
}

int RemotePad::tileCount() const
{
    return m_surface->tileCount();
}

qreal RemotePad::graphicScale() const
{
    return m_surface->scale();
}

bool RemotePad::scrolls() const
{
    // Reads the policy set by relayout(), not the bar itself: a grid answers true even when all
    // its rows fit.
    return m_scroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

} // namespace kelzo
