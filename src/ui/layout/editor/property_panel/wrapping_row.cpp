/*
 * Keeps a label and its controls in one grid and moves the controls to a second line when they no
 * longer fit beside the text. Each resize compares the needed width with the new one and
 * rearranges the grid only when the answer changes.
 */
#include "ui/layout/editor/property_panel/wrapping_row.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>

namespace kelzo::layout {

namespace {

constexpr int kWrappingRowSpacing = 8;

} // namespace

WrappingRow::WrappingRow(QLabel *text, QWidget *controls, QWidget *parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), m_text(text), m_controls(controls)
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(kWrappingRowSpacing);
    m_grid->setVerticalSpacing(4);
    m_text->setWordWrap(true);
    arrange(false);
}

void WrappingRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The text is measured as a single line, whether or not it is wrapped now. With a text of 120
    // and controls of 90 pixels the need is 218, so a width of 217 wraps and 218 does not.
    const int needed = m_text->fontMetrics().horizontalAdvance(m_text->text()) + kWrappingRowSpacing
        + m_controls->sizeHint().width();
    const bool wrapped = needed > event->size().width();
    if (wrapped != m_wrapped)
        arrange(wrapped);
}

void WrappingRow::arrange(bool wrapped)
{
    m_wrapped = wrapped;
    m_grid->removeWidget(m_text);
    m_grid->removeWidget(m_controls);
    m_grid->setColumnStretch(0, 0);
    m_grid->setColumnStretch(1, 0);
    if (wrapped) {
        m_grid->addWidget(m_text, 0, 0);
        m_grid->addWidget(m_controls, 1, 0, Qt::AlignLeft);
        m_grid->setColumnStretch(0, 1);
    } else {
        m_grid->addWidget(m_text, 0, 0);
        m_grid->addWidget(m_controls, 0, 1, Qt::AlignRight);
        m_grid->setColumnStretch(0, 1);
    }
}

} // namespace kelzo::layout
