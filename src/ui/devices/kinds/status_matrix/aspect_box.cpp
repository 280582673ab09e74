/*
 * Keeps two widgets and a divider in one box layout and turns its direction as the widget's shape
 * changes. The layout's direction is the only record of the current state.
 */
#include "ui/devices/kinds/status_matrix/aspect_box.h"

#include <QBoxLayout>
#include <QFrame>

namespace kelzo::sxmatrix {

AspectBox::AspectBox(QWidget *first, QWidget *second, QWidget *parent) : QWidget(parent)
{
    m_box = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    first->setParent(this);
    second->setParent(this);
    m_box->addWidget(first, 0);
    m_box->addWidget(m_divider);
    m_box->addWidget(second, 1);
}

bool AspectBox::sideBySide() const
{
    return m_box->direction() == QBoxLayout::LeftToRight;
}

void AspectBox::resizeEvent(QResizeEvent *event)
{
    // A square counts as not wide. Acting on a change alone avoids laying out again at each
    // resize.
    const bool wide = width() > height();
    if (wide != sideBySide()) {
        m_box->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_divider->setFrameShape(wide ? QFrame::VLine : QFrame::HLine);
        // Side by side both parts share the width equally.
        m_box->setStretch(0, wide ? 1 : 0);
    }
    QWidget::resizeEvent(event);
}

} // namespace kelzo::sxmatrix
