#pragma once

// Menus that open inside the window they belong to, never across its edge.
#include <QPoint>

class QMenu;
class QWidget;

namespace kelzo {

// Opens the menu below the anchor (above it when there is no room below),
// inside the anchor's window. It returns at once; the menu runs on the loop.
void popupInWindow(QMenu *menu, QWidget *anchor);

// Where a menu of the given size opened at `wanted` (global) lands once kept
// inside `window`: moved left and up as far as needed, never past the
// window's top-left corner.
QPoint placeInside(const QRect &window, const QSize &menu, const QPoint &wanted);

// Moves every menu the application opens inside its window as it shows.
// Installed once by the theme.
void keepMenusInsideWindows();

} // namespace kelzo
