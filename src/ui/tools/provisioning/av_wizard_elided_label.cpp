/*
 * Keeps the whole text in m_full and hands QLabel only the part that fits, cut again on every
 * resize and change of text.
 */
#include "ui/tools/provisioning/av_wizard_elided_label.h"

#include <QFontMetrics>

namespace kelzo::provisioning {

AvWizardElidedLabel::AvWizardElidedLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void AvWizardElidedLabel::setFullText(const QString &text)
{
    // An unchanged text is still cut again while the label shows nothing.
    if (text == m_full && !QLabel::text().isEmpty())
        return;
    m_full = text;
    setToolTip(text);
    elide();
}

QSize AvWizardElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize AvWizardElidedLabel::sizeHint() const
{
    // Measured on the whole text, since the shown cut would report too small a width.
    return {fontMetrics().horizontalAdvance(m_full) + 4, QLabel::sizeHint().height()};
}

void AvWizardElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void AvWizardElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, contentsRect().width()));
    // Skips a needless setText(), which could ask for a new layout during a resize.
    if (shown != QLabel::text())
        QLabel::setText(shown);
}

} // namespace kelzo::provisioning
