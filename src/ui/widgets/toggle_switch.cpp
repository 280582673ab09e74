/*
 * Replaces the painting and hit area of a check box while QCheckBox keeps the state, keyboard and
 * signals. sizeHint(), trackRect() and paintEvent() share the track constants, so a change to one
 * measure has to fit all three.
 */
#include "ui/widgets/toggle_switch.h"

#include "ui/base/theme.h"

#include <QPainter>
#include <QStyle>

namespace kelzo {

ToggleSwitch::ToggleSwitch(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The 4 extra pixels leave 2 on each side of the track for the focus ring; the 6 added to the
    // height serve the same purpose above and below.
    int width = kTrackWidth + 4;
    if (!text().isEmpty())
        width += kGap + metrics.horizontalAdvance(text());
    return {width, qMax(kTrackHeight + 6, metrics.height() + 6)};
}

QSize ToggleSwitch::minimumSizeHint() const
{
    return sizeHint();
}

QRect ToggleSwitch::trackRect() const
{
    return {2, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight};
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    // The whole widget counts as the button, which makes clicks on the label toggle too.
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const ColorScheme c = colorScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    const bool on = isChecked();
    QColor trackColor = on ? c.primary : QColor(0x5A, 0x5A, 0x5A);
    QColor knobColor = on ? c.onPrimary : QColor(0xE0, 0xE0, 0xE0);
    if (!isEnabled()) {
        trackColor.setAlpha(90);
        knobColor.setAlpha(120);
    }
    p.setPen(on ? Qt::NoPen : QPen(QColor(255, 255, 255, 170), 1.5));
    p.setBrush(trackColor);
    // Insetting by half the pen width keeps the outline within the track.
    p.drawRoundedRect(track.adjusted(0.75, 0.75, -0.75, -0.75), track.height() / 2, track.height() / 2);
    const qreal knob = track.height() - 6;
    // With a track from 2 to 42 and a 16-pixel knob, x is 23 when on and 5 when off.
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(knobColor);
    p.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        p.setPen(QPen(c.secondary, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), track.height() / 2 + 2, track.height() / 2 + 2);
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRect textRect(int(track.right()) + kGap, 0, width() - int(track.right()) - kGap, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace kelzo
