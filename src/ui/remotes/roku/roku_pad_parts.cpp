/*
 * Gives the pads their common colours and caption style, worked out from the current theme at each
 * call, and switches a whole pad off.
 */
#include "ui/remotes/roku/roku_pad_parts.h"

#include "ui/base/theme.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

namespace kelzo::roku {

QColor secondaryTextColor()
{
    QColor color = colorScheme().onSurface;
    color.setAlphaF(0.7);
    return color;
}

QColor rokuKeyFill(bool pressed)
{
    // The factor is a percentage of the brightness: 30 becomes 63, or 90 while pressed.
    return colorScheme().surfaceContainer.lighter(pressed ? 300 : 210);
}

QLabel *makeRokuCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    setTextRole(label, TextRole::small);
    setTextColor(label, secondaryTextColor());
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    label->setFont(font);
    return label;
}

void setRokuPadEnabled(QWidget *pad, bool enabled)
{
    pad->setEnabled(enabled);
    if (enabled)
        return;
    auto *fade = new QGraphicsOpacityEffect(pad);
    fade->setOpacity(kRokuDisabledOpacity);
    // The pad takes ownership of the effect, which fades its children along with it.
    pad->setGraphicsEffect(fade);
}

} // namespace kelzo::roku
