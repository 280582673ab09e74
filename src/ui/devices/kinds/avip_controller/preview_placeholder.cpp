/*
 * Paints a filled box with one centred icon, its look chosen by the kind given at construction.
 * paintNoImage is shared with painters that have no placeholder widget of their own.
 */
#include "ui/devices/kinds/avip_controller/preview_placeholder.h"

#include "ui/widgets/material_icon.h"

#include <QPainter>

namespace kelzo::avip {

void paintNoImage(QPainter &painter, const QRect &box, qreal devicePixelRatio)
{
    painter.fillRect(box, Qt::black);
    // A third of the shorter side, held between 16 and 48: a 300 by 90 box gives 30, a 30 by 30
    // box 16, a 600 by 600 box 48.
    const int side = std::clamp(std::min(box.width(), box.height()) / 3, 16, 48);
    const QPixmap icon = materialIconPixmap(QStringLiteral("image_not_supported"), side, Qt::gray, devicePixelRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), QSize(side, side)).translated(box.center() - QPoint(side / 2, side / 2)), icon);
}

PreviewPlaceholder::PreviewPlaceholder(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setObjectName(kind == Kind::previewOff ? QStringLiteral("previewOff") : QStringLiteral("imageFetchError"));
    // Mouse events pass through to the widget beneath, so taps on the picture still reach it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PreviewPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_kind == Kind::noImage) {
        paintNoImage(painter, rect(), devicePixelRatioF());
        return;
    }
    // The noImage kind has already returned above.
    const bool off = m_kind == Kind::previewOff;
    painter.fillRect(rect(), off ? QColor(0x30, 0x30, 0x30) : QColor(Qt::black));
    const int side = std::clamp(std::min(width(), height()) / 3, 16, 48);
    const QColor colour = off ? QColor(255, 255, 255, 97) : QColor(Qt::gray);
    const QPixmap icon = materialIconPixmap(off ? QStringLiteral("videocam_off") : QStringLiteral("image_not_supported"), side,
                                            colour, devicePixelRatioF());
    painter.drawPixmap(QRect(QPoint(0, 0), QSize(side, side)).translated(rect().center() - QPoint(side / 2, side / 2)), icon);
}

} // namespace kelzo::avip
