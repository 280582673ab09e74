#pragma once

// Small pieces the Roku pads and sheets share.
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace kelzo::roku {

// A small, spaced, semi-bold caption in the secondary text colour ("VOL", "MY CHANNELS").
QLabel *makeRokuCaption(const QString &text, QWidget *parent);
QColor secondaryTextColor();
// The fill of an unhighlighted key, a shade lighter while pressed; it stands
// out on the page as well as on a dialog.
QColor rokuKeyFill(bool pressed);
// Draws a pad at reduced opacity and lets no input reach it while keys are not accepted.
void setRokuPadEnabled(QWidget *pad, bool enabled);

inline constexpr qreal kRokuDisabledOpacity = 0.42;

} // namespace kelzo::roku
