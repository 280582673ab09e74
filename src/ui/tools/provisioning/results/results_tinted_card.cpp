/*
 * Paints the card's rounded background itself, with the frame switched off and QFrame's own
 * painting not called; child widgets are drawn on top.
 */
#include "ui/tools/provisioning/results/results_tinted_card.h"

#include <QPainter>

namespace kelzo::provisioning {

ResultsTintedCard::ResultsTintedCard(QColor fill, std::optional<QColor> outline, QWidget *parent)
    : QFrame(parent), m_fill(std::move(fill)), m_outline(std::move(outline))
{
    setFrameShape(QFrame::NoFrame);
}

void ResultsTintedCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(m_fill);
    if (m_outline)
        p.setPen(QPen(*m_outline, 1));
    else
        p.setPen(Qt::NoPen);
    // The half-pixel inset keeps a one-pixel outline inside the widget: at 100 by 40 the path runs
    // from 0.5 to 99.5 and from 0.5 to 39.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace kelzo::provisioning
