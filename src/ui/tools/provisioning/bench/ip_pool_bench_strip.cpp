/*
 * Draws a row of squares in a single widget and handles its scrolling, selection and keyboard.
 * Painting, hit testing and scrolling share one geometry: square i starts at i * (size + gap) less
 * the scroll offset. The offset is clamped whenever the cells, the width or the offset itself
 * change. Mouse and keys both select through setSelected(), which scrolls the square into view and
 * signals the change; moving to another strip is left to the owner.
 */
#include "ui/tools/provisioning/bench/ip_pool_bench_strip.h"

#include "ui/tools/provisioning/bench/bench_stage_style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace kelzo::provisioning {

namespace {

// The squares stand 2 below the strip's top edge: the strip is the square plus 4.
constexpr int kStripInset = 2;
// A press that moves further than this is a drag, not a click.
constexpr int kStripDragSlop = 4;

} // namespace

IpPoolBenchStrip::IpPoolBenchStrip(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// The selection is kept by index, not by address, and dropped only if the new list is too short
// for it. The new cells are stored before the signal, because listeners look the square up in
// them.
void IpPoolBenchStrip::setCells(const QList<BenchMapCell> &cells, int squareSize, int gap)
{
    const bool geometry = squareSize != m_size || gap != m_gap;
    if (cells == m_cells && !geometry)
        return;
    m_cells = cells;
    m_size = squareSize;
    m_gap = gap;
    if (m_selected && *m_selected >= m_cells.size()) {
        m_selected.reset();
        Q_EMIT selectionChanged();
    }
    if (geometry)
        updateGeometry();
    clampOffset();
    update();
}

void IpPoolBenchStrip::setPulseOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_pulse))
        return;
    m_pulse = opacity;
    // Without a pulsing cell the new opacity changes nothing on screen, so animation ticks cause
    // no repaint.
    if (std::any_of(m_cells.cbegin(), m_cells.cend(), [](const BenchMapCell &c) { return c.pulse; }))
        update();
}

// Gaps lie only between squares: three squares of 14 with a gap of 2 take 42 + 4 = 46.
int IpPoolBenchStrip::contentWidth() const
{
    const int n = int(m_cells.size());
    return n == 0 ? 0 : n * m_size + (n - 1) * m_gap;
}

// One pixel of excess is tolerated, so content of 301 in a width of 300 does not scroll.
bool IpPoolBenchStrip::overflows() const
{
    return contentWidth() > width() + 1;
}

void IpPoolBenchStrip::setOffset(qreal offset)
{
    m_offset = offset;
    clampOffset();
    update();
}

void IpPoolBenchStrip::clampOffset()
{
    // The offset ends where the last square meets the right edge: content of 769 in a width of 400
    // scrolls at most 369.
    const qreal most = overflows() ? qreal(contentWidth() - width()) : 0.0;
    m_offset = std::clamp(m_offset, 0.0, std::max(0.0, most));
}

// An index out of range clears the selection. Setting the present value again does nothing and
// sends no signal.
void IpPoolBenchStrip::setSelected(std::optional<int> index)
{
    if (index && (*index < 0 || *index >= m_cells.size()))
        index.reset();
    if (index == m_selected)
        return;
    m_selected = index;
    if (m_selected)
        showSquare(*m_selected);
    update();
    Q_EMIT selectionChanged();
}

std::optional<int> IpPoolBenchStrip::indexAt(int x) const
{
    const qreal along = m_offset + x;
    if (along < 0)
        return std::nullopt;
    const int step = m_size + m_gap;
    const int index = int(along / step);
    // A point in the gap after a square belongs to no square. With size 10, gap 1 and offset 5, x
    // = 26 is 9 into square 2 and hits it, while x = 27 is 10 into it and misses.
    if (index >= m_cells.size() || along - index * step >= m_size)
        return std::nullopt;
    return index;
}

QRectF IpPoolBenchStrip::squareRect(int index) const
{
    return QRectF(index * (m_size + m_gap) - m_offset, kStripInset, m_size, m_size);
}

// Scrolls only as far as needed. With size 10, gap 1, width 100 and offset 0, square 12 ends at
// 142, so the offset becomes 42.
void IpPoolBenchStrip::showSquare(int index)
{
    const QRectF square = squareRect(index);
    if (square.left() < 0)
        setOffset(m_offset + square.left());
    else if (square.right() > width())
        setOffset(m_offset + square.right() - width());
}

QSize IpPoolBenchStrip::sizeHint() const
{
    return {contentWidth(), m_size + 2 * kStripInset};
}

// A minimum width of 0 lets the strip become narrower than its squares and scroll, instead of
// forcing its parent wide.
QSize IpPoolBenchStrip::minimumSizeHint() const
{
    return {0, m_size + 2 * kStripInset};
}

void IpPoolBenchStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const BenchPalette palette = BenchPalette::current();
    const int step = m_size + m_gap;
    // Starts at the square under the left edge, which may be partly cut off: offset 25 with a step
    // of 11 starts at square 2.
    const int first = std::max(0, int(m_offset / step));
    for (int i = first; i < m_cells.size(); ++i) {
        const QRectF square = squareRect(i);
        if (square.left() > width())
            break;
        const BenchMapCell &cell = m_cells.at(i);
        BenchStageStyle::paintSquare(painter, square, cell.stage, palette, cell.pulse ? m_pulse : 1.0);
    }
    if (m_selected) {
        // Drawn after all squares so that no neighbour covers it. The 1.5 of growth plus half the
        // pen width just fits the inset of 2 above and below.
        const QRectF square = squareRect(*m_selected).adjusted(-1.5, -1.5, 1.5, 1.5);
        painter.setPen(QPen(hasFocus() ? palette.scheme.primary : palette.scheme.onSurface, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(square, 2, 2);
    }
}

void IpPoolBenchStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    clampOffset();
}

void IpPoolBenchStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressAt = event->position();
    m_pressOffset = m_offset;
    m_dragging = false;
}

void IpPoolBenchStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return QWidget::mouseMoveEvent(event);
    const qreal dx = event->position().x() - m_pressAt->x();
    // Once begun, a drag stays one even if the pointer returns to its start. A strip that does not
    // overflow never drags, so the release still counts as a click.
    if (!m_dragging && std::abs(dx) > kStripDragSlop && overflows())
        m_dragging = true;
    if (m_dragging)
        setOffset(m_pressOffset - dx);
}

void IpPoolBenchStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    if (!m_dragging)
        setSelected(indexAt(int(event->position().x())));
    m_pressAt.reset();
    m_dragging = false;
}

void IpPoolBenchStrip::wheelEvent(QWheelEvent *event)
{
    // Pixel deltas are preferred where the device gives them. Otherwise the angle, in eighths of a
    // degree, is divided by 8, so a notch of 120 scrolls 15 pixels.
    const int dx = event->pixelDelta().isNull() ? event->angleDelta().x() / 8 : event->pixelDelta().x();
    if (dx == 0 || !overflows()) {
        // Vertical scrolling, and any scrolling when all squares fit, is left to the parent
        // widget.
        event->ignore();
        return;
    }
    setOffset(m_offset - dx);
    event->accept();
}

void IpPoolBenchStrip::keyPressEvent(QKeyEvent *event)
{
    const int n = int(m_cells.size());
    if (n == 0)
        return QWidget::keyPressEvent(event);
    // With nothing selected, -1 makes Right start at square 0; Left does the same through its own
    // check. Both stop at the ends.
    const int at = m_selected.value_or(-1);
    switch (event->key()) {
    case Qt::Key_Right:
        setSelected(std::min(n - 1, at + 1));
        return;
    case Qt::Key_Left:
        setSelected(std::max(0, at < 0 ? 0 : at - 1));
        return;
    case Qt::Key_Home:
        setSelected(0);
        return;
    case Qt::Key_End:
        setSelected(n - 1);
        return;
    case Qt::Key_Up:
        Q_EMIT leaveRequested(-1);
        return;
    case Qt::Key_Down:
        Q_EMIT leaveRequested(1);
        return;
    case Qt::Key_Escape:
        // The first Escape only clears the selection; without one the key goes on to the parent,
        // which may use it itself.
        if (m_selected) {
            setSelected(std::nullopt);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void IpPoolBenchStrip::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The selection outline has another colour with the focus, so gaining or losing it needs a
    // repaint.
    update();
}

void IpPoolBenchStrip::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace kelzo::provisioning
