/*
 * Paints the video wall as a grid of cells and turns a mouse drag or two presses of Space into a
 * request to swap two positions. Cells are numbered from 0, row by row over the whole wall, while
 * positions run from 1 to 9 within this splicer's group; positionOf() and cellOf() convert between
 * them. The widget does not change its own outputs: it emits the request, and the owner passes in
 * the new arrangement through setWall(). Focus and the held item are kept as positions, the
 * pressed item as a cell.
 */
#include "ui/devices/kv717/wall_grid.h"

#include "ui/base/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kelzo::kv717 {

namespace {

// Positions per cascade group; the literal 9 in positionOf() and cellOf() is the same number and
// has to change with it.
constexpr int kWallPositions = 9;
const QSize kCardSize(100, 60);
// The card floats above the pointer, so the finger or the pointer does not hide it.
constexpr int kCardLift = 40;

} // namespace

WallGrid::WallGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wallGrid"));
    // Accepts focus by Tab and by click; without focus the key handling below would get no events.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Wall"));
    setToolTip(QStringLiteral("Drag a screen onto another to swap them, or move with the arrow keys and press Space twice"));
}

// Clamps the shape to at least one row and column, as cellRect() divides by both and positionOf()
// needs a group that is not negative.
void WallGrid::setWall(int rows, int columns, int group, const QList<std::optional<int>> &outputs)
{
    m_rows = std::max(rows, 1);
    m_columns = std::max(columns, 1);
    m_group = std::max(group, 0);
    m_outputs = outputs;
    // A smaller wall or another group can leave the focused position without a cell. For a 4 by 4
    // wall and group 1, position 8 would be cell 16, past the last cell 15, so the focus falls
    // back to the first position with a cell. If none has one, it stays 0.
    if (cellOf(m_focus) < 0)
        m_focus = 0;
    if (m_focus == 0)
        for (int p = 1; p <= kWallPositions && m_focus == 0; ++p)
            if (cellOf(p) >= 0)
                m_focus = p;
    // A picked-up position that has no cell any more is let go, so a later Space cannot swap it.
    if (cellOf(m_held) < 0)
        m_held = 0;
    update();
}

// Group 1 owns cells 9 to 17, so cell 11 is position 3. Cells of other groups and cells past the
// end of the wall give 0.
int WallGrid::positionOf(int cell) const
{
    const int first = 9 * m_group;
    if (cell < first || cell > first + kWallPositions - 1 || cell >= m_rows * m_columns)
        return 0;
    return cell - first + 1;
}

// The inverse of positionOf(), with -1 for no cell, because 0 is a valid cell.
int WallGrid::cellOf(int position) const
{
    if (position < 1 || position > kWallPositions)
        return -1;
    const int cell = 9 * m_group + position - 1;
    return cell < m_rows * m_columns ? cell : -1;
}

// Splits the widget less a one-pixel border evenly: a width of 302 with 3 columns gives cells 100
// wide. The sizes stay fractional, so no rounding error adds up across the wall.
QRectF WallGrid::cellRect(int cell) const
{
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal w = area.width() / m_columns;
    const qreal h = area.height() / m_rows;
    return {area.left() + (cell % m_columns) * w, area.top() + (cell / m_columns) * h, w, h};
}

int WallGrid::cellAt(QPoint point) const
{
    // Neighbouring rectangles share an edge and contains() includes edges, so a point on the line
    // belongs to the lower-numbered cell.
    for (int cell = 0; cell < m_rows * m_columns; ++cell)
        if (cellRect(cell).contains(point))
            return cell;
    return -1;
}

QRect WallGrid::positionRect(int position) const
{
    const int cell = cellOf(position);
    return cell < 0 ? QRect() : cellRect(cell).toRect();
}

QString WallGrid::positionText(int position) const
{
    // A position beyond the end of the list gives an empty optional, so it reads "Out-" like one
    // without an output. Outputs count from 0: a stored 2 shows as "Out3".
    const std::optional<int> output = m_outputs.value(position - 1);
    return output ? QStringLiteral("Out%1").arg(*output + 1) : QStringLiteral("Out-");
}

void WallGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0x1e, 0x5a, 0xa8));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont font = painter.font();
    // A fifth of the cell height, held between 11 and 28 pixels: a cell 100 high gets 20.
    font.setPixelSize(std::clamp(int(cellRect(0).height() / 5), 11, 28));
    painter.setFont(font);
    for (int cell = 0; cell < m_rows * m_columns; ++cell) {
        const QRectF box = cellRect(cell);
        const int position = positionOf(cell);
        if (position == 0) {
            painter.fillRect(box.adjusted(2, 2, -2, -2), QColor(0x9e, 0x9e, 0x9e));
            painter.setPen(QPen(Qt::white, 2));
            painter.drawRect(box.adjusted(2, 2, -2, -2));
            continue;
        }
        if (position == m_held || (m_dragging && position == positionOf(m_pressed)))
            painter.fillRect(box, QColor(0x42, 0x85, 0xd4));
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(box);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, positionText(position));
        if (position == m_focus && hasFocus()) {
            painter.setPen(QPen(colorScheme().primary, 3, Qt::DashLine));
            painter.drawRect(box.adjusted(4, 4, -4, -4));
        }
    }
    // Drawn after the cells, so the card lies on top of them.
    if (m_dragging) {
        const QRectF card(QPointF(m_pointer - m_grab - QPoint(0, kCardLift)), QSizeF(kCardSize));
        QPainterPath path;
        path.addRoundedRect(card, 4, 4);
        painter.fillPath(path, QColor(0xbd, 0xbd, 0xbd));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPath(path);
        QFont big = font;
        big.setPointSize(18);
        painter.setFont(big);
        painter.setPen(Qt::black);
        const std::optional<int> output = m_outputs.value(positionOf(m_pressed) - 1);
        painter.drawText(card, Qt::AlignCenter, QStringLiteral("Out %1").arg(output ? *output + 1 : 0));
    }
}

void WallGrid::mousePressEvent(QMouseEvent *event)
{
    const int cell = cellAt(event->position().toPoint());
    m_pressed = cell >= 0 && positionOf(cell) > 0 ? cell : -1;
    if (m_pressed < 0 || event->button() != Qt::LeftButton) {
        m_pressed = -1;
        return;
    }
    m_pressPoint = event->position().toPoint();
    // Pressing 50 pixels into a cell 200 wide gives a grab point 25 pixels into the 100-pixel
    // card.
    const QRectF box = cellRect(cell);
    // The card is held where the cell was, in proportion.
    m_grab = QPoint(int((m_pressPoint.x() - box.left()) / box.width() * kCardSize.width()),
                    int((m_pressPoint.y() - box.top()) / box.height() * kCardSize.height()));
    m_focus = positionOf(cell);
    update();
}

void WallGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0)
        return;
    m_pointer = event->position().toPoint();
    // Movement short of the platform's drag distance still counts as a click, so a slightly
    // unsteady press does not swap anything.
    if (!m_dragging && (m_pointer - m_pressPoint).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    if (m_dragging)
        update();
}

void WallGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before the reset below, which clears the pressed cell and the drag flag for drops
    // outside the wall too.
    const int from = m_pressed >= 0 ? positionOf(m_pressed) : 0;
    const bool dropped = m_dragging;
    m_pressed = -1;
    m_dragging = false;
    update();
    if (!dropped || from == 0)
        return;
    const int target = cellAt(event->position().toPoint());
    const int to = target >= 0 ? positionOf(target) : 0;
    if (to > 0) {
        m_focus = to;
        Q_EMIT swapRequested(from, to);
    }
}

// Steps in one direction until it meets a cell of this group, passing over the others. At the edge
// of the wall it gives up and the focus stays: on a 4 by 4 wall with group 1, Left from position 1
// (cell 9) passes cell 8 and ends there.
void WallGrid::moveFocus(int rowStep, int columnStep)
{
    const int start = cellOf(m_focus);
    if (start < 0)
        return;
    int row = start / m_columns;
    int column = start % m_columns;
    for (;;) {
        row += rowStep;
        column += columnStep;
        if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
            return;
        if (const int position = positionOf(row * m_columns + column); position > 0) {
            m_focus = position;
            update();
            return;
        }
    }
}

void WallGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocus(0, -1);
        break;
    case Qt::Key_Right:
        moveFocus(0, 1);
        break;
    case Qt::Key_Up:
        moveFocus(-1, 0);
        break;
    case Qt::Key_Down:
        moveFocus(1, 0);
        break;
    case Qt::Key_Space:
        if (m_focus == 0)
            break;
        if (m_held == 0) {
            m_held = m_focus;
        } else {
            const int from = m_held;
            // Cleared before the signal, so a slot that updates the grid finds nothing held.
            m_held = 0;
            Q_EMIT swapRequested(from, m_focus);
        }
        update();
        break;
    case Qt::Key_Escape:
        // With nothing picked up, Escape goes to the base class, which leaves it for the parent to
        // handle.
        if (m_held == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        m_held = 0;
        update();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace kelzo::kv717
