/*
 * Builds the application's look from the one set of colours that colorScheme() returns.
 * applyTheme() puts it in place: the Fusion style first, then palette, font and style sheet. The
 * sheet picks labels by a textRole property, which setTextRole() writes, so the role names and the
 * selectors must stay the same text.
 */
#include "ui/app/theme.h"

#include "ui/app/focus_ring.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace kelzo {

ColorScheme colorScheme() { return ColorScheme{}; }

QPalette themePalette()
{
    const ColorScheme c = colorScheme();
    QPalette p;
    p.setColor(QPalette::Window, c.surface);
    p.setColor(QPalette::WindowText, c.onSurface);
    p.setColor(QPalette::Base, c.surfaceContainer);
    p.setColor(QPalette::AlternateBase, c.primaryContainer);
    p.setColor(QPalette::ToolTipBase, c.primaryContainer);
    p.setColor(QPalette::ToolTipText, c.onPrimaryContainer);
    p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 153));
    p.setColor(QPalette::Text, c.onSurface);
    p.setColor(QPalette::Button, c.primaryContainer);
    p.setColor(QPalette::ButtonText, c.onPrimaryContainer);
    p.setColor(QPalette::BrightText, c.error);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.secondary);
    // The bevel shades step down towards the button colour: lighter(160) multiplies its brightness
    // by 1.6, so 33 (0x21) becomes about 52, then about 42 and 36 for the next two.
    p.setColor(QPalette::Light, c.primaryContainer.lighter(160));
    p.setColor(QPalette::Midlight, c.primaryContainer.lighter(130));
    p.setColor(QPalette::Mid, c.primaryContainer.lighter(110));
    p.setColor(QPalette::Dark, c.surface);
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group writes every group, so the disabled text colours must come after
    // the general roles or be overwritten. Alpha 97 of 255 is about 38 percent white.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(255, 255, 255, 97));
    return p;
}

namespace {

// A new role needs a name here and a matching selector in textRoleStyleSheet(); an empty name
// matches no rule there.
const char *textRoleName(TextRole role)
{
    switch (role) {
    case TextRole::titleLarge: return "titleLarge";
    case TextRole::titleMedium: return "titleMedium";
    case TextRole::strong: return "strong";
    case TextRole::error: return "error";
    case TextRole::muted: return "muted";
    case TextRole::onMedia: return "onMedia";
    }
    return "";
}

QString textRoleStyleSheet(const ColorScheme &c)
{
    return QStringLiteral("QLabel[textRole=\"titleLarge\"] { font-size: %1px; font-weight: bold; }"
                          "QLabel[textRole=\"titleMedium\"] { font-size: %2px; font-weight: bold; }"
                          "QLabel[textRole=\"strong\"] { font-weight: bold; }"
                          "QLabel[textRole=\"error\"] { color: %3; }"
                          "QLabel[textRole=\"muted\"] { color: grey; }"
                          "QLabel[textRole=\"onMedia\"] { color: white; background: transparent; }")
        .arg(TextSizes::titleLarge)
        .arg(TextSizes::titleMedium)
        .arg(c.error.name());
}

} // namespace

QString themeStyleSheet()
{
    const ColorScheme c = colorScheme();
    const QString border = QStringLiteral("rgba(255,255,255,128)");
    // The five-argument arg() fills %1 to %5 in one go, then each single arg() takes the lowest
    // number left: %6 the text size, %7 the surface colour. The order of the calls must follow the
    // numbers. The role rules are appended after that, with their own numbers already filled.
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit, QSpinBox, QComboBox {"
               "  background: transparent; border: 1px solid %1; border-radius: 28px; padding: 8px 16px;"
               "  color: %2; font-size: %6px; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QComboBox:focus { border: 2px solid %3; }"
               "QLabel[role=\"fieldLabel\"] { color: rgba(255,255,255,153); }"
               "QDialog { background: %4; color: %5; }"
               "QMenu { background: %4; color: %5; }"
               "QMenu::item:selected { background: %3; color: black; }"
               "QComboBox QAbstractItemView { background: %4; color: %5; }"
               "QToolBar#appBar { background: %7; border: none; }"
               "QLabel#appBarTitle { font-size: 18px; color: %2; }"
               "QPushButton { border-radius: 18px; padding: 8px 18px; background: %4; color: %5; }"
               "QPushButton:default, QPushButton[accent=\"true\"] { background: %3; color: black; }"
               "QPushButton:disabled { color: rgba(255,255,255,97); }")
               .arg(border, c.onSurface.name(), c.primary.name(), c.primaryContainer.name(), c.onPrimaryContainer.name())
               .arg(TextSizes::bodyMedium)
               .arg(c.surface.name())
           + textRoleStyleSheet(c);
}

// Property selectors are evaluated when a widget is polished, so the property is set before the
// repolish.
void setTextRole(QWidget *widget, TextRole role)
{
    widget->setProperty("textRole", QString::fromLatin1(textRoleName(role)));
    // A widget already shown takes the new role's look at once.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// Set on a button, this sheet outranks the application's, whose default-button rule would
// otherwise give it a primary-coloured fill and black text.
QString cancelButtonStyle()
{
    const ColorScheme c = colorScheme();
    return QStringLiteral("QPushButton, QPushButton:default { color: %1; background: %2; }")
        .arg(c.error.name(), c.primaryContainer.name());
}

void applyTheme(QApplication &app)
{
    // A new style can bring its own palette, so the theme's palette is set after it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(themePalette());
    QFont font = app.font();
    font.setPixelSize(TextSizes::bodyMedium);
    app.setFont(font);
    app.setStyleSheet(themeStyleSheet());
    FocusRingTracker::install();
}

} // namespace kelzo
