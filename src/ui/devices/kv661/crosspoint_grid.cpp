/*
 * Paints a matrix of buttons in a scroll area and turns clicks and keys into crosspointPressed.
 * Painting, hit testing and tool tips share one geometry, cellRect(), which already includes the
 * scroll position. setCrosspoints() supplies the data; a press only emits the signal, so a
 * button's light changes when the owner passes in new rows. Mouse and keyboard share m_focus,
 * which setCrosspoints() and the key handler keep inside the matrix.
 */
#include "ui/devices/kv661/crosspoint_grid.h"

#include "ui/base/theme.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <utility>

namespace kelzo::kv661 {

namespace {

constexpr int kButtonInset = 6;
constexpr int kCornerRadius = 4;

QFont crosspointBoldFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    font.setPixelSize(TextSizes::bodyMedium);
    return font;
}

} // namespace

CrosspointGrid::CrosspointGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("kv661CrosspointGrid"));
    setAccessibleName(QStringLiteral("Crosspoints"));
    setAccessibleDescription(QStringLiteral("A row per output, a column per input"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(kRowHeight / 2);
    viewport()->setAutoFillBackground(false);
}

void CrosspointGrid::setCrosspoints(QList<Column> columns, QList<Row> rows)
{
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    // The focus stays on its position, or moves to the last one if the matrix shrank: focus 10 of
    // 8 columns becomes 7. The qMax keeps the upper bound at 0 for an empty list, as qBound needs
    // a minimum no larger than its maximum.
    m_focus.setX(qBound(0, m_focus.x(), int(qMax<qsizetype>(m_columns.size(), 1)) - 1));
    m_focus.setY(qBound(0, m_focus.y(), int(qMax<qsizetype>(m_rows.size(), 1)) - 1));
    updateScrollRange();
    viewport()->update();
}

// Compares input numbers, not positions, so it holds for a page whose first column is not the
// first input. Indices outside the matrix are unlit.
bool CrosspointGrid::isLit(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return false;
    return m_rows.at(row).feed == m_columns.at(column).input;
}

// Scrolling has to come first, because cellRect() subtracts the scroll value. This is why asking
// for a rectangle can move the view.
QRect CrosspointGrid::buttonRect(int row, int column)
{
    ensureVisible(row);
    return buttonIn(cellRect(row, column));
}

// A fifth of the width, held between 90 and 200: 300 gives 90, 700 gives 140, 1200 gives 200.
// Without columns the names take it all.
int CrosspointGrid::nameWidth() const
{
    const int width = viewport()->width();
    if (m_columns.isEmpty())
        return width;
    return qBound(90, width / 5, 200);
}

// Column -1 means the name cell. The row is not checked, so the header can borrow row 0 even when
// there are no rows; other columns need a non-empty m_columns because of the division.
QRect CrosspointGrid::cellRect(int row, int column) const
{
    const int names = nameWidth();
    const int y = kRowHeight + row * kRowHeight - verticalScrollBar()->value();
    if (column < 0)
        return QRect(0, y, names, kRowHeight);
    const int count = int(m_columns.size());
    const int span = viewport()->width() - names;
    // Both edges come from the running total, so rounding leaves no gaps: a span of 500 over 3
    // columns gives edges at 0, 166, 333 and 500.
    const int left = names + span * column / count;
    const int right = names + span * (column + 1) / count;
    return QRect(left, y, right - left, kRowHeight);
}

QRect CrosspointGrid::buttonIn(const QRect &cell) const
{
    return cell.adjusted(kButtonInset, kButtonInset, -kButtonInset, -kButtonInset);
}

// Returns the column in x and the row in y, the order m_down and m_focus also use. Points on the
// header count as no button, since rows scroll beneath it, and so do the gaps between buttons.
QPoint CrosspointGrid::buttonAt(const QPoint &point) const
{
    if (point.y() < kRowHeight || m_columns.isEmpty())
        return {-1, -1};
    // With the view scrolled by 25, y = 140 gives (140 - 50 + 25) / 50 = 2.
    const int row = (point.y() - kRowHeight + verticalScrollBar()->value()) / kRowHeight;
    if (row < 0 || row >= m_rows.size())
        return {-1, -1};
    for (int column = 0; column < m_columns.size(); ++column)
        if (buttonIn(cellRect(row, column)).contains(point))
            return {column, row};
    return {-1, -1};
}

// The header takes a row's height from the page: 80 rows in a viewport 650 high give 4000 of
// content, 600 of room and a maximum of 3400. Needed after each change of the row count or the
// size.
void CrosspointGrid::updateScrollRange()
{
    const int content = int(m_rows.size()) * kRowHeight;
    const int room = qMax(0, viewport()->height() - kRowHeight);
    verticalScrollBar()->setPageStep(room);
    verticalScrollBar()->setRange(0, qMax(0, content - room));
}

// Scrolls as little as needed. With 600 of room and no scrolling yet, row 15 ends at 800, so the
// value becomes 200.
void CrosspointGrid::ensureVisible(int row)
{
    const int top = row * kRowHeight;
    const int room = qMax(kRowHeight, viewport()->height() - kRowHeight);
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + kRowHeight > bar->value() + room)
        bar->setValue(top + kRowHeight - room);
}

void CrosspointGrid::press(int row, int column)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    Q_EMIT crosspointPressed(m_rows.at(row).output, m_columns.at(column).input, isLit(row, column));
}

void CrosspointGrid::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const ColorScheme scheme = colorScheme();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont bold = crosspointBoldFont(font());
    painter.setFont(bold);
    const QFontMetrics metrics(bold);
    QColor rule = scheme.onSurface;
    rule.setAlpha(31);
    QColor neutral = scheme.onSurface;
    neutral.setAlpha(38);
    const QRect area = viewport()->rect();

    // The rows first, clipped below the header that stays on top of them.
    painter.save();
    painter.setClipRect(area.adjusted(0, kRowHeight, 0, 0));
    // Drawing starts at the first row in view and stops below the viewport, so the cost follows
    // the visible rows, not the whole matrix.
    const int first = qMax(0, verticalScrollBar()->value() / kRowHeight);
    for (int row = first; row < m_rows.size(); ++row) {
        const QRect nameCell = cellRect(row, -1);
        if (nameCell.top() > area.bottom())
            break;
        painter.setPen(rule);
        painter.drawLine(area.left(), nameCell.bottom(), area.right(), nameCell.bottom());
        painter.setPen(scheme.onSurface);
        painter.drawText(nameCell.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                         metrics.elidedText(m_rows.at(row).name, Qt::ElideRight, nameCell.width() - 12));
        for (int column = 0; column < m_columns.size(); ++column) {
            const QRect button = buttonIn(cellRect(row, column));
            const bool lit = isLit(row, column);
            painter.setPen(Qt::NoPen);
            painter.setBrush(lit ? scheme.primary : neutral);
            painter.drawRoundedRect(button, kCornerRadius, kCornerRadius);
            if (hasFocus() && m_focus == QPoint(column, row)) {
                painter.setPen(QPen(lit ? scheme.onPrimary : scheme.secondary, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(button.adjusted(2, 2, -2, -2), kCornerRadius, kCornerRadius);
            }
        }
    }
    painter.restore();

    // The header: the axes named in its corner, the input names at the bottom of their cells.
    painter.setPen(rule);
    painter.drawLine(area.left(), kRowHeight - 1, area.right(), kRowHeight - 1);
    if (!m_columns.isEmpty()) {
        const QRect corner = QRect(0, 0, nameWidth(), kRowHeight - 1).adjusted(6, 3, -6, -4);
        QColor axis = scheme.onSurface;
        axis.setAlpha(166);
        painter.setPen(axis);
        painter.drawText(corner, Qt::AlignRight | Qt::AlignTop,
                         metrics.elidedText(QStringLiteral("Inputs \u2192"), Qt::ElideRight, corner.width()));
        painter.drawText(corner, Qt::AlignLeft | Qt::AlignBottom,
                         metrics.elidedText(QStringLiteral("Outputs \u2193"), Qt::ElideRight, corner.width()));
    }
    painter.setPen(scheme.onSurface);
    for (int column = 0; column < m_columns.size(); ++column) {
        // Only the horizontal extent is wanted; moveTop(0) undoes the scroll offset.
        QRect cell = cellRect(0, column);
        cell.moveTop(0);
        cell.adjust(2, 0, -2, -4);
        painter.drawText(cell, Qt::AlignHCenter | Qt::AlignBottom,
                         metrics.elidedText(m_columns.at(column).name, Qt::ElideRight, cell.width()));
    }
}

void CrosspointGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void CrosspointGrid::mousePressEvent(QMouseEvent *event)
{
    // A press only notes the button. Any other mouse button clears the note, so a later release
    // triggers nothing.
    m_down = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : QPoint(-1, -1);
    if (m_down.x() >= 0) {
        m_focus = m_down;
        viewport()->update();
    }
}

void CrosspointGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The note is cleared on every release, and the press counts only when the pointer is still on
    // the same button; dragging off cancels it.
    const QPoint down = std::exchange(m_down, QPoint(-1, -1));
    if (event->button() != Qt::LeftButton || down.x() < 0 || buttonAt(event->position().toPoint()) != down)
        return;
    press(down.y(), down.x());
}

void CrosspointGrid::keyPressEvent(QKeyEvent *event)
{
    if (m_rows.isEmpty() || m_columns.isEmpty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    QPoint to = m_focus;
    switch (event->key()) {
    case Qt::Key_Left: to.rx() -= 1; break;
    case Qt::Key_Right: to.rx() += 1; break;
    case Qt::Key_Up: to.ry() -= 1; break;
    case Qt::Key_Down: to.ry() += 1; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(m_focus.y(), m_focus.x());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    to.setX(qBound(0, to.x(), int(m_columns.size()) - 1));
    to.setY(qBound(0, to.y(), int(m_rows.size()) - 1));
    m_focus = to;
    ensureVisible(to.y());
    viewport()->update();
}

// The focus ring is drawn only while the widget has focus, so gaining or losing it needs a
// repaint.
void CrosspointGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CrosspointGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool CrosspointGrid::viewportEvent(QEvent *event)
{
    // Everything else has to go to the base class, which passes paint, resize and mouse events on
    // to the handlers above.
    if (event->type() != QEvent::ToolTip)
        return QAbstractScrollArea::viewportEvent(event);
    // Names cut to their cells are read in full from the tool tip.
    auto *help = static_cast<QHelpEvent *>(event);
    const QPoint at = help->pos();
    QString text;
    if (at.y() < kRowHeight) {
        for (int column = 0; column < m_columns.size(); ++column)
            if (at.x() >= cellRect(0, column).left() && at.x() <= cellRect(0, column).right())
                text = m_columns.at(column).name;
    } else {
        const int row = (at.y() - kRowHeight + verticalScrollBar()->value()) / kRowHeight;
        const QPoint button = buttonAt(at);
        if (button.x() >= 0)
            text = m_columns.at(button.x()).name + QStringLiteral(" to ") + m_rows.at(button.y()).name;
        else if (row >= 0 && row < m_rows.size() && at.x() < nameWidth())
            text = m_rows.at(row).name;
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport());
    return true;
}

void CrosspointGrid::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // The whole viewport is redrawn, since shifting its pixels would carry the fixed header along.
    viewport()->update();
}

} // namespace kelzo::kv661
