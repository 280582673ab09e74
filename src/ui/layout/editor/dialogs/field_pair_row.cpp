/*
 * Places two widgets in one box layout with equal stretch and picks its direction on each resize.
 */
#include "ui/layout/editor/dialogs/field_pair_row.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace kelzo::layout {

FieldPairRow::FieldPairRow(QWidget *first, QWidget *second, QWidget *parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    m_layout->addWidget(first, 1, Qt::AlignTop);
    m_layout->addWidget(second, 1, Qt::AlignTop);
}

bool FieldPairRow::isStacked() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

void FieldPairRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Measures the whole window, not this row, which is narrower by the dialog's margins: a window
    // 479 wide stacks the fields, one 480 wide does not.
    const QBoxLayout::Direction wanted =
        window()->width() < kStackBelowWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->direction() != wanted)
        m_layout->setDirection(wanted);
}

} // namespace kelzo::layout
