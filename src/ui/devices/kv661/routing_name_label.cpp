/*
 * Keeps the full name apart from the shown text and cuts it afresh on each resize.
 */
#include "ui/devices/kv661/routing_name_label.h"

#include <QResizeEvent>

namespace kelzo::kv661 {

RoutingNameLabel::RoutingNameLabel(QWidget *parent) : QLabel(parent)
{
    // Ignoring the text's width lets the label shrink below its name.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(0);
}

void RoutingNameLabel::setFullText(const QString &text)
{
    // An empty label is fitted again even if the name is unchanged.
    if (text == m_full && !this->text().isEmpty())
        return;
    m_full = text;
    setToolTip(text);
    refit();
}

void RoutingNameLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void RoutingNameLabel::refit()
{
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, contentsRect().width())));
}

} // namespace kelzo::kv661
