/*
 * A label that paints its own rounded background and then lets QLabel draw the text over it. The
 * tone is looked up once at construction and shared by the text, the outline and the fill.
 */
#include "ui/tools/provisioning/results/registry_status_chip.h"

#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/registry_status_look.h"

#include <QPainter>

namespace kelzo::provisioning {

RegistryStatusChip::RegistryStatusChip(ProvisioningStatus status, QWidget *parent)
    : QLabel(RegistryStatusLook::label(status), parent), m_tone(RegistryStatusLook::color(status))
{
    setObjectName(QStringLiteral("statusChip"));
    QFont f = font();
    f.setPointSize(10);
    f.setBold(true);
    setFont(f);
    setTextColor(this, m_tone);
    setContentsMargins(8, 2, 8, 2);
    setAlignment(Qt::AlignCenter);
    // Fixed in both directions, so a layout keeps the chip at its size hint and does not stretch
    // the outline.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RegistryStatusChip::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A copy is made translucent so that m_tone stays opaque for the outline.
        QColor fill = m_tone;
        fill.setAlphaF(0.12f);
        p.setBrush(fill);
        p.setPen(QPen(m_tone, 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    QLabel::paintEvent(event);
}

} // namespace kelzo::provisioning
