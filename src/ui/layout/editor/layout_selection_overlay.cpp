/*
 * Paints the selection from what the canvas reports at each repaint: outlines are fetched, their
 * boxes mapped to screen coordinates, and the outline, handles and lock chip drawn in that order.
 * Besides the canvas pointer and a paint counter no state is kept here. Handles, chip and label
 * scale with the zoom, while the outline's pen width is used as the canvas gives it.
 */
#include "ui/layout/editor/layout_selection_overlay.h"

#include "ui/layout/editor/layout_canvas.h"
#include "ui/widgets/material_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kelzo::layout {

namespace {

const QColor kHandleFill(0xFF, 0x98, 0x00);
const QColor kLockedInk(0xFF, 0xC1, 0x07);

QColor unlockedInk()
{
    QColor ink(Qt::white);
    ink.setAlphaF(0.7);
    return ink;
}

QColor chipFill()
{
    QColor fill(Qt::black);
    fill.setAlphaF(0.54);
    return fill;
}

} // namespace

LayoutSelectionOverlay::LayoutSelectionOverlay(LayoutCanvas *canvas) : QWidget(canvas), m_canvas(canvas)
{
    setObjectName(QStringLiteral("selectionOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LayoutSelectionOverlay::paintEvent(QPaintEvent *)
{
    // Counted before the early return, so a paint with nothing selected counts too.
    ++m_paints;
    const QList<SelectionOutline> outlines = m_canvas->selectionOutlines();
    if (outlines.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // It reaches past the view; the outlines are in the canvas's coordinates.
    painter.translate(-QPointF(pos()));
    const double zoom = m_canvas->zoom();
    for (const SelectionOutline &outline : outlines) {
        const QRectF box = m_canvas->canvasToScreenRect(outline.box);
        // The outline lies inside the component's box.
        const double half = outline.width / 2.0;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(outline.color, outline.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // A pen straddles its path, so the path moves in by half the width: a 2-pixel pen on a box
        // from 0 to 100 runs along 1 and 99 and covers 0 to 2 and 98 to 100.
        painter.drawRect(box.adjusted(half, half, -half, -half));

        painter.save();
        // The circles are centred on the corners, and the clip leaves the quarter inside the box.
        // The save and restore keep the clip away from the next outline.
        painter.setClipRect(box);
        const double radius = LayoutCanvas::kHandleSize / 2 * zoom;
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(kHandleFill);
        for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            painter.drawEllipse(corner, radius, radius);
        painter.restore();

        if (!outline.lockChip)
            continue;
        // Measured in canvas units, before the zoom: the chip is 12 narrower than its component up
        // to the maximum, and a component 12 wide or less gets none.
        const double chipWidth = std::clamp(outline.box.width() - 12, 0.0, LayoutCanvas::kLockChipMaxWidth);
        if (chipWidth <= 0)
            continue;
        const QRectF chip = m_canvas->canvasToScreenRect(
            QRectF(outline.box.x() + (outline.box.width() - chipWidth) / 2, outline.box.y() + LayoutCanvas::kLockChipTop,
                   chipWidth, LayoutCanvas::kLockChipHeight));
        painter.save();
        painter.setClipRect(box);
        QPainterPath pill;
        // Never more than half the height, so a chip 24 pixels high at zoom 1 has a radius of 12,
        // not 16.
        const double corner = std::min(16 * zoom, chip.height() / 2);
        pill.addRoundedRect(chip, corner, corner);
        painter.fillPath(pill, chipFill());
        const QColor ink = outline.locked ? kLockedInk : unlockedInk();
        const QString label = outline.locked ? QStringLiteral("Locked") : QStringLiteral("Unlocked");
        QFont textFont = painter.font();
        // A font's pixel size must be above zero; at zoom 0.04 the product 0.44 would round to 0.
        textFont.setPixelSize(std::max(1, int(std::lround(11 * zoom))));
        const QFont iconFont = materialIconFont(std::max(1, int(std::lround(14 * zoom))));
        const double iconWidth = 14 * zoom;
        const double gap = 4 * zoom;
        const double textWidth = QFontMetricsF(textFont).horizontalAdvance(label);
        // Centres icon, gap and label as one group: at zoom 1 with a label 40 wide the group is 58
        // wide and starts 29 left of the chip's centre.
        const double left = chip.center().x() - (iconWidth + gap + textWidth) / 2;
        painter.setPen(ink);
        painter.setFont(iconFont);
        painter.drawText(QRectF(left, chip.top(), iconWidth, chip.height()), Qt::AlignCenter,
                         outline.locked ? QStringLiteral("lock") : QStringLiteral("lock_open"));
        painter.setFont(textFont);
        painter.drawText(QRectF(left + iconWidth + gap, chip.top(), textWidth + 1, chip.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, label);
        painter.restore();
    }
}

} // namespace kelzo::layout
