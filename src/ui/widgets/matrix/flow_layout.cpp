/*
 * Places visible items in rows at their size hints. arrange does the row breaking for both uses:
 * heightForWidth calls it to measure, setGeometry to place, so the reported height and the actual
 * rows follow the same rules. Items belong to the layout until takeAt hands them out.
 */
#include "ui/widgets/matrix/flow_layout.h"

#include <QWidget>

namespace kelzo {

FlowLayout::~FlowLayout()
{
    // QLayout knows nothing of m_items, so they are deleted here; deleting an item does not delete
    // its widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setSpacings(int horizontal, int vertical)
{
    m_horizontal = horizontal;
    m_vertical = vertical;
    invalidate();
}

void FlowLayout::setCentredRows(bool centred)
{
    m_centred = centred;
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Room for the widest and the tallest item, not for all of them: 80x30 and 60x40 give 80x40 plus
// margins. heightForWidth adds the height of wrapped rows.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items)
        if (!item->widget() || !item->widget()->isHidden())
            shown.append(item);
    int y = area.y();
    for (qsizetype i = 0; i < shown.size();) {
        // Fill a row, then place it.
        int rowWidth = 0;
        int rowHeight = 0;
        qsizetype end = i;
        for (; end < shown.size(); ++end) {
            const QSize hint = shown.at(end)->sizeHint();
            const int next = rowWidth + (end > i ? m_horizontal : 0) + hint.width();
            // A row's first item is taken even when too wide, so the outer loop always advances.
            // With width 300, gap 8 and items of 100 the sums run 100, 208, 316, and the third
            // item wraps.
            if (end > i && next > area.width())
                break;
            rowWidth = next;
            rowHeight = std::max(rowHeight, hint.height());
        }
        int x = area.x() + (m_centred ? std::max(0, (area.width() - rowWidth) / 2) : 0);
        for (qsizetype k = i; k < end; ++k) {
            const QSize hint = shown.at(k)->sizeHint();
            // An item aligned to the vertical centre sits in the middle of a taller row.
            const int down = shown.at(k)->alignment() & Qt::AlignVCenter ? (rowHeight - hint.height()) / 2 : 0;
            if (apply)
                shown.at(k)->setGeometry(QRect(QPoint(x, y + down), hint));
            x += hint.width() + m_horizontal;
        }
        y += rowHeight + m_vertical;
        i = end;
    }
    // Takes off the gap added after the last row: two rows of 40 with gap 8 give 96 - 8 = 88.
    const int used = shown.isEmpty() ? 0 : y - m_vertical - area.y();
    return used + m.top() + m.bottom();
}

} // namespace kelzo
