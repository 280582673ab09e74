#pragma once

// Pictures and documents that the home pages share: the maker's logo, the
// wave background, the product catalogue document and the about dialog.
#include <QPixmap>

class QPainter;
class QRect;
class QToolButton;
class QWidget;

namespace kelzo {

class AppContext;
class AppPaths;

// The shipped logo tinted in the colour, `width` wide; a drawn word mark
// when the picture is not shipped.
QPixmap homeLogo(const AppPaths &paths, int width, const QColor &color);
// Paints the wave background across the rectangle, on black.
void paintHomeBackground(const AppPaths &paths, QPainter &painter, const QRect &rect);
// Copies the shipped catalogue document and opens it in the PDF viewer as
// "Kelzo Catalog"; nothing when it cannot be copied or the context is gone.
void openCatalogDocument(AppContext &appContext, QWidget *context);
void openAboutDialog(AppContext &appContext, QWidget *context);
// A flat icon button of an app bar.
QToolButton *appBarButton(const QString &icon, const QString &tooltip, const QString &objectName, QWidget *parent);

} // namespace kelzo
