#pragma once

// Draws the layout icons with the installed "Material Icons" font. Stored code
// points are identifiers; the installed font has the glyphs at its own code
// points (its "_outlined" names fall back to the filled glyph).
#include "core/layout/model/layout_icons.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kelzo::layout {

// The text of the glyph in the installed font; empty for an icon not in the set.
QString layoutIconGlyph(const LayoutIcon &icon);
QPixmap layoutIconPixmap(const LayoutIcon &icon, int size, const QColor &color, qreal devicePixelRatio = 1.0);
// The icon for a button, drawn paler while the button is disabled.
QIcon layoutIconIcon(const LayoutIcon &icon, const QColor &color = Qt::white, int size = 24);

} // namespace kelzo::layout
