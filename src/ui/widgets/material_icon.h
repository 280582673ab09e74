#pragma once

// Icons of the "Material Icons" font, looked up by their names ("arrow_back",
// "share", "edit_note") through the font's ligatures.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;

namespace kelzo {

// The icon font at the given pixel size; the application's font when the
// icon font is not installed.
QFont materialIconFont(int pixelSize);
bool materialIconsAvailable();
QPixmap materialIconPixmap(const QString &name, int size, const QColor &color, qreal devicePixelRatio = 1.0);
QIcon materialIcon(const QString &name, const QColor &color = Qt::white, int size = 24);
// Gives the button that icon when it is first shown, unless it has one by
// then: the icon of a control that stays hidden (the back control of the root
// page, the actions of a state not reached) is never drawn.
void setMaterialIconWhenShown(QAbstractButton *button, const QString &name, const QColor &color = Qt::white);

} // namespace kelzo
