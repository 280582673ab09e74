#pragma once

// The application's one dark look: colour roles by name and the palette and
// style sheet built from them.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace kelzo {

struct ColorScheme {
    bool dark = true;
    QColor primary{0xFF2196F3u};
    QColor onPrimary{Qt::black};
    QColor secondary{0xFF64B5F6u};
    QColor onSecondary{Qt::black};
    QColor tertiary{0xFFBBDEFBu};
    QColor onTertiary{Qt::black};
    QColor primaryContainer{0xFF212121u};
    QColor onPrimaryContainer{Qt::white};
    QColor surface{Qt::black};
    QColor onSurface{Qt::white};
    QColor onSurfaceVariant{Qt::white};
    QColor error{0xFFCF6679u};
    QColor onError{Qt::black};
    QColor errorContainer{0xFF5C2B2Bu};
    QColor onErrorContainer{0xFFFFDAD6u};
    // Roles the scheme leaves to the toolkit's dark defaults.
    QColor outline{0xFF8E918Fu};
    QColor surfaceContainer{0xFF1A1A1A};
};

// A new value on every call.
ColorScheme colorScheme();

// Text sizes of the theme, in logical pixels.
struct TextSizes {
    static constexpr int titleLarge = 18, titleMedium = 16, titleSmall = 14;
    static constexpr int bodyLarge = 16, bodyMedium = 14, bodySmall = 12;
    static constexpr int labelLarge = 14, labelMedium = 12, labelSmall = 11;
};

// What a text is, for the theme's style sheet to style it: titles, a bold
// line, an error, a side remark, text over pictures.
enum class TextRole { titleLarge, titleMedium, strong, error, muted, onMedia };
void setTextRole(QWidget *widget, TextRole role);

QPalette themePalette();
QString themeStyleSheet();
// A cancelling button of a dialog: error-coloured text on the dialog's own
// background, also while it is the dialog's default (focused) button.
QString cancelButtonStyle();

// Installs the palette, the Fusion style and the style sheet on the application.
void applyTheme(QApplication &app);

} // namespace kelzo
