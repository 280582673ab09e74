#pragma once

// The application's one dark look: colour roles by name, and the palette,
// style sheet and style built from them. Every look lives here; screens set
// no style sheet of their own.
//
// Which control to use:
// - an on/off setting: ToggleSwitch (ui/widgets/toggle_switch.h), its label
//   beside it; a list of choices: QCheckBox or QRadioButton (drawn visibly by
//   the theme's style);
// - a text field: labelledField() (ui/widgets/ip_addr_helper.h) puts its label
//   above it; never a field with only a placeholder;
// - one of several values the user picks: SelectableChip (ui/widgets/selectable_chip.h),
//   which shows a check while chosen;
// - a dialog's buttons: addDialogButtons() (ui/widgets/standard_dialog_buttons.h), a
//   QDialogButtonBox in the desktop's order with the accepting button default;
//   a cancelling button elsewhere: markCancelButton();
// - a message: showNSnackbar() for a note, showAdvice() for a failure that
//   says what to do (it stays until dismissed) (ui/widgets/message_bars.h);
// - a menu: popupInWindow() (ui/base/popup_menu.h); menus opened otherwise
//   are also kept inside the window;
// - a text's look: setTextRole() (setTextColor() for colours that follow
//   data); a card: setCard(); a small status label: setChipTone(); a button's
//   kind: setButtonKind(), a highlighted one: setAccent().
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QFrame;
class QLabel;
class QPushButton;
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
    // The message bar: opaque, lighter than every page under it.
    QColor messageBar{0xFF323232u};
    QColor success{0xFF2E7D32u};
};

// A new value on every call.
ColorScheme colorScheme();

// Text sizes of the theme, in logical pixels.
struct TextSizes {
    static constexpr int titleLarge = 18, titleMedium = 16, titleSmall = 14;
    static constexpr int bodyLarge = 16, bodyMedium = 14, bodySmall = 12;
    static constexpr int labelLarge = 14, labelMedium = 12, labelSmall = 11;
};

// What a text is, for the theme's style sheet to style it: titles, the
// heading of a section, a bold line, body text, a second line, a small
// caption, a note in the tertiary colour, an error, a side remark, a small
// text, a hint in the secondary colour, a value in an outlined box, a warning
// banner, text over pictures, the text of a message bar, the caption above a
// form field and the error below it, a text on a raised panel.
enum class TextRole {
    headline, titleLarge, titleMedium, section, strong, body, secondary, caption, note, error, muted, small, hint,
    outlined, banner, onMedia, onBar, fieldCaption, fieldError, panel
};
void setTextRole(QWidget *widget, TextRole role);
// The program's one fixed-pitch face, for addresses, ids, tokens and raw
// text: DejaVu Sans Mono, which the set-up installs, asked for by name so
// that every machine shows the same face; where it is missing the system's
// monospace face stands in. `base` gives the size and weight.
QString monospaceFamily();
QFont monospaceFont(const QFont &base = QFont());
// Shows the widget's text in the monospace face at the size its theme role
// gives it.
void setMonospace(QWidget *widget);
// Whether the font asks for the monospace face.
bool isMonospace(const QFont &font);
// A text colour that follows the data (a chip's own colour); the size and
// weight still come from the role.
void setTextColor(QWidget *widget, const QColor &color);

// What a button is beside the ordinary one: a link in a text, an icon
// without a frame, the large call to action of a page, a small helper
// button, a round floating button, a button that clears or resets data, a
// button that undoes an arrangement (orange text).
enum class ButtonKind { normal, link, bare, prominent, compact, floating, destructive, caution };
void setButtonKind(QWidget *button, ButtonKind kind);

// A widget (or a scroll area with its content) that lets the page show through.
void setTransparent(QWidget *widget);
// A row of a choice list drawn in the primary colour while it is the current one.
void setCurrentRow(QWidget *row, bool current);

// The tone of a small outlined status label ("Listening", "Off").
enum class ChipTone { neutral, primary, error };
void setChipTone(QLabel *label, ChipTone tone);

// A rounded panel on the container colour.
void setCard(QFrame *frame);
// A frame with a thin light outline: a group of controls set apart.
void setOutlined(QFrame *frame);
// A rule between rows; a hidden one keeps its space.
void setDivider(QFrame *rule, bool shown = true);
// A button drawn in the primary colour (the main action of a page).
void setAccent(QPushButton *button, bool accent = true);
// One of a pair of select buttons ("All", "Common"): filled with the primary
// colour while its selection holds, light while it does not.
void setChosen(QPushButton *button, bool chosen);
// A check box heading a group of check boxes, or one indented under it.
enum class CheckRole { groupHead, groupMember };
void setCheckRole(QWidget *checkBox, CheckRole role);
// A field locked by the installer reads as out of reach: dim text, a dashed outline.
void setLockableField(QWidget *edit);
// A thin rule in the primary colour across the top of a form.
void setAccentBar(QFrame *bar);
// A row of actions under a page, set apart by a rule above it.
void setFooter(QWidget *footer);
// A preset button: light, and the preset in force filled with the primary
// colour and framed, also while it is disabled.
void setPresetButton(QPushButton *button, bool current);
// A banner that says a device is out of reach: error container colours.
void setProblemBanner(QFrame *banner);
// A cancelling button: error-coloured text on the dialog's own background,
// also while it is the dialog's default (focused) button.
void markCancelButton(QPushButton *button);

QPalette themePalette();
QString themeStyleSheet();

// Installs the palette, the style and the style sheet on the application,
// keeps menus inside their windows, dialogs inside the screen's available
// area (ui/base/screen_fit.h) and a scrolling page's wheel away from
// the choices on it (ui/base/wheel_guard.h), and opens drop-down lists as
// tall as their entries (ui/base/combo_popups.h).
void applyTheme(QApplication &app);

} // namespace kelzo
