#pragma once

// Windows that open within the screen's available area (the screen less its
// panels): the main window at its designed size, or at the area's size on a
// smaller screen, and every dialog no larger than the area and inside it.
#include <QRect>
#include <QSize>

class QWidget;

namespace kelzo {

// Where a window of `wanted` size opens in `available`: centred, and no
// larger than it.
QRect fittedGeometry(const QRect &available, const QSize &wanted);

// Gives a window that is not shown yet `wanted` as its size, centred on its
// screen's available area, or that area's size when the screen is smaller;
// as it first shows, its frame is kept inside the area too.
void openWithinScreen(QWidget *window, const QSize &wanted);

// Makes a window about to show no larger than its screen's available area,
// with the frame the platform tells (the content of a dialog whose content
// is taller or wider then scrolls), and moves one that was placed inside it.
void fitWindowToScreen(QWidget *window);

// Fits every dialog the application shows as it shows. Installed once by
// the theme.
void keepDialogsOnScreen();

} // namespace kelzo
