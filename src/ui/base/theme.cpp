/*
 * Gives the application its look in three layers that draw on one ColorScheme: a palette, a proxy
 * style that paints check and radio marks itself, and a style sheet joined from four parts.
 * applyTheme sets them on the application, then installs the event filters that go with them. Most
 * setters here store a dynamic property on a widget that a selector in the sheet matches, then
 * repolish the widget. Property names and values are thus a contract between setter and sheet
 * text, and both must change together. Monospace faces go another way: an event filter reads their
 * property.
 */
#include "ui/base/theme.h"

#include "ui/base/combo_popups.h"
#include "ui/base/focus_ring.h"
#include "ui/base/keyboard_order.h"
#include "ui/base/popup_menu.h"
#include "ui/base/screen_fit.h"
#include "ui/base/wheel_guard.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace kelzo {

// Built afresh from its defaults on each call. The palette, the style and the sheet all ask here,
// so they agree on the colours without sharing any state.
ColorScheme colorScheme() { return ColorScheme{}; }

// Colours for whatever no style sheet rule names, and for the parts of controls that Fusion draws
// from the palette.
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
    // lighter() takes a percentage: 160 multiplies the brightness (HSV value) by 1.6. The three
    // shades fall in order, Light over Midlight over Mid, as styles expect of them when they draw
    // raised edges.
    p.setColor(QPalette::Light, c.primaryContainer.lighter(160));
    p.setColor(QPalette::Midlight, c.primaryContainer.lighter(130));
    p.setColor(QPalette::Mid, c.primaryContainer.lighter(110));
    p.setColor(QPalette::Dark, c.surface);
    p.setColor(QPalette::Shadow, Qt::black);
    // Setting a role without a group, as above, sets it for the active, inactive and disabled
    // groups alike. The disabled colours must therefore come after those lines, or they would be
    // overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(255, 255, 255, 97));
    return p;
}

namespace {

// Fusion with check boxes and radio buttons that stand out on a black page:
// a light outline, filled with the primary colour while on.
class ThemeStyle : public QProxyStyle
{
public:
    // The proxy style owns the Fusion style it is given and passes on to it whatever is not
    // overridden here.
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        // Check boxes and radio buttons get the same square, so they line up in a column and
        // drawRadio gets a circle rather than an ellipse. A size in the style sheet, such as the
        // 24 pixels of a groupMember box, takes precedence over this one.
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 18;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // Check marks in lists and trees are drawn like check boxes, so both look the same.
        // Neither of the two branches may fall through to Fusion, which would paint its own mark
        // over this one.
        if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) {
            drawCheck(option, painter);
            return;
        }
        if (element == PE_IndicatorRadioButton) {
            drawRadio(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    // The colour of the outline and of the fill. Disabled is tested first, so a ticked box that is
    // disabled turns to faint white and not to the primary colour; its alpha of 97 is the one the
    // palette gives disabled text.
    static QColor lineColor(const QStyleOption *option)
    {
        const ColorScheme c = colorScheme();
        if (!(option->state & State_Enabled))
            return QColor(255, 255, 255, 97);
        return (option->state & State_On) ? c.primary : QColor(255, 255, 255, 200);
    }

    // Draws an empty, ticked or partly ticked box. The painter belongs to the caller, hence the
    // save and restore around the changes to its pen, brush and hints.
    static void drawCheck(const QStyleOption *option, QPainter *painter)
    {
        const ColorScheme c = colorScheme();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and runs along the middle of the edge, so it reaches 1 pixel outside
        // the box. An inset of 1.5 keeps it within the rectangle with half a pixel left for
        // smoothing: 18 pixels give a box of 15.
        const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        const bool on = option->state & State_On;
        const bool partly = option->state & State_NoChange;
        painter->setPen(QPen(lineColor(option), 2));
        // Ticked and partly ticked boxes are both filled; the mark drawn on top tells them apart.
        painter->setBrush(on || partly ? QBrush(lineColor(option)) : Qt::NoBrush);
        painter->drawRoundedRect(box, 3, 3);
        painter->setPen(QPen(c.onPrimary, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (on) {
            // The points are fractions of the box, so the tick grows with it. In a box of 15 it
            // runs, measured from the box's corner, from (3.3, 7.8) down to (6.3, 10.8) and up to
            // (11.7, 4.5).
            QPainterPath tick;
            tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
            tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
            tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(tick);
        } else if (partly) {
            // A dash across the middle, 4 pixels in from either side: 7 long in a box of 15, plus
            // the round caps.
            painter->drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
        }
        painter->restore();
    }

    // Draws the ring and, while on, a dot in the same colour. It saves and restores the caller's
    // painter as drawCheck does.
    static void drawRadio(const QStyleOption *option, QPainter *painter)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
        painter->setPen(QPen(lineColor(option), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ring);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(lineColor(option));
            // Four pixels in on every side turn a ring of 15 into a dot of 7. The ring's line
            // covers the first of those pixels, which leaves a gap of 3 between line and dot.
            painter->drawEllipse(ring.adjusted(4, 4, -4, -4));
        }
        painter->restore();
    }
};

// The value the textRole property takes. Each name must be spelled as in the selectors of
// textRoleStyleSheet: a role without a matching rule there raises no error and just leaves the
// label plain. With no default in the switch, a compiler can warn of a role that was added to the
// enum but not here.
const char *textRoleName(TextRole role)
{
    switch (role) {
    case TextRole::headline: return "headline";
    case TextRole::titleLarge: return "titleLarge";
    case TextRole::titleMedium: return "titleMedium";
    case TextRole::section: return "section";
    case TextRole::strong: return "strong";
    case TextRole::body: return "body";
    case TextRole::secondary: return "secondary";
    case TextRole::caption: return "caption";
    case TextRole::note: return "note";
    case TextRole::error: return "error";
    case TextRole::muted: return "muted";
    case TextRole::small: return "small";
    case TextRole::hint: return "hint";
    case TextRole::outlined: return "outlined";
    case TextRole::banner: return "banner";
    case TextRole::onMedia: return "onMedia";
    case TextRole::onBar: return "onBar";
    case TextRole::fieldCaption: return "fieldCaption";
    case TextRole::fieldError: return "fieldError";
    case TextRole::panel: return "panel";
    }
    return "";
}

// The value the kind property takes, matched in buttonKindStyleSheet. The normal kind has no rule
// there and keeps the general QPushButton look. The rules also name the widget class: floating
// works on a QToolButton only, bare on either class, the others on a QPushButton only.
const char *buttonKindName(ButtonKind kind)
{
    switch (kind) {
    case ButtonKind::normal: return "";
    case ButtonKind::link: return "link";
    case ButtonKind::bare: return "bare";
    case ButtonKind::prominent: return "prominent";
    case ButtonKind::compact: return "compact";
    case ButtonKind::floating: return "floating";
    case ButtonKind::destructive: return "destructive";
    case ButtonKind::caution: return "caution";
    }
    return "";
}

// The value the chipTone property takes. Neutral has no rule of its own: the plain
// QLabel[chipTone] rule, which matches whatever the value is, draws it in the outline colour, and
// the other two tones override that.
const char *toneName(ChipTone tone)
{
    switch (tone) {
    case ChipTone::neutral: return "neutral";
    case ChipTone::primary: return "primary";
    case ChipTone::error: return "error";
    }
    return "";
}

// Written by setMonospace and read by MonospaceKeeper. No style sheet rule uses it.
constexpr char kMonospaceProperty[] = "monospace";

// Keeps the monospace face on the widgets given it: the style sheet, as it
// polishes a widget again, puts back the font the widget had before the
// sheet's first polish, without a face set since.
class MonospaceKeeper : public QObject
{
public:
    explicit MonospaceKeeper(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("kelzoMonospaceKeeper")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sees the events of every object in the application, so the cheap test of the
        // type comes first. isWidgetType() makes the static_cast below valid.
        if (event->type() == QEvent::FontChange && watched->isWidgetType()
            && watched->property(kMonospaceProperty).toBool()) {
            auto *widget = static_cast<QWidget *>(watched);
            // setFont sends a FontChange of its own, which comes back to this filter. By then the
            // face is monospace and the test ends the round; without it the two would call each
            // other endlessly. The new font is built from the current one, so the size and weight
            // the sheet has just set are kept.
            if (!isMonospace(widget->font()))
                widget->setFont(monospaceFont(widget->font()));
        }
        return false;
    }
};

// The keeper is a named child of the application, which owns it. A further call finds it by that
// name and adds no second filter.
void keepMonospaceFaces()
{
    if (qApp->findChild<QObject *>(QStringLiteral("kelzoMonospaceKeeper"), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new MonospaceKeeper(qApp));
}

// Qt does not match property selectors again when a dynamic property changes after the widget was
// polished. Taking the style off and putting it on again forces that, so callers must set the
// property first and call this afterwards.
void repolish(QWidget *widget)
{
    // A widget already shown takes its new look at once.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Each arg() fills the lowest markers still left, so the order of the calls gives the numbers: %1
// and %2 are the title sizes, %3 error, %4 primary, %5 the small body size, %6 secondary, %7
// outline, %8 the headline size (titleLarge + 4), %9 tertiary, %10 and %11 the panel's colours. A
// value added in the middle shifts all those after it. The selectors name QLabel, so a role has no
// effect on other widgets.
QString textRoleStyleSheet(const ColorScheme &c)
{
    return QStringLiteral("QLabel[textRole=\"headline\"] { font-size: %8px; font-weight: 600; }"
                          "QLabel[textRole=\"titleLarge\"] { font-size: %1px; font-weight: bold; }"
                          "QLabel[textRole=\"titleMedium\"] { font-size: %2px; font-weight: bold; }"
                          "QLabel[textRole=\"section\"] { color: %4; font-weight: 600; margin-top: 12px; }"
                          "QLabel[textRole=\"strong\"] { font-weight: bold; }"
                          "QLabel[textRole=\"body\"] { font-size: %2px; }"
                          "QLabel[textRole=\"secondary\"] { color: rgba(255,255,255,215); }"
                          "QLabel[textRole=\"caption\"] { color: rgba(255,255,255,190); font-size: %5px; }"
                          "QLabel[textRole=\"note\"] { color: %9; font-size: %5px; }"
                          "QLabel[textRole=\"error\"] { color: %3; }"
                          "QLabel[textRole=\"muted\"] { color: #9E9E9E; }"
                          "QLabel[textRole=\"small\"] { font-size: %5px; }"
                          "QLabel[textRole=\"hint\"] { color: %6; }"
                          "QLabel[textRole=\"outlined\"] { border: 1px solid %7; border-radius: 8px; padding: 4px 8px; }"
                          "QLabel[textRole=\"banner\"] { background: #FF9800; color: black; font-weight: bold;"
                          "  padding: 8px 12px; }"
                          "QLabel[textRole=\"onMedia\"] { color: white; background: transparent; }"
                          "QLabel[textRole=\"onBar\"] { color: white; background: transparent; }"
                          "QLabel[textRole=\"fieldCaption\"] { color: %6; font-size: 13px; }"
                          "QLabel[textRole=\"fieldError\"] { color: %3; font-size: %5px; }"
                          "QLabel[textRole=\"panel\"] { background: %10; color: %11; border-radius: 8px; padding: 12px; }")
        .arg(TextSizes::titleLarge)
        .arg(TextSizes::titleMedium)
        .arg(c.error.name(), c.primary.name())
        .arg(TextSizes::bodySmall)
        .arg(c.secondary.name(), c.outline.name())
        .arg(TextSizes::titleLarge + 4)
        .arg(c.tertiary.name(), c.surfaceContainer.name(), c.onSurface.name());
}

// The markers follow the order of the arg() calls: %1 to %3 are secondary, primary and onPrimary,
// %4 the prominent text size, %5 the hover colour, %6 the small size, %7 error, %8 and %9 the
// colours of a button that is not chosen. The prominent corner of 24 is half its minimum height of
// 48, the largest Qt still rounds. The chosen rules stand after the kind rules and are as
// specific, so their colours win on a button that has both.
QString buttonKindStyleSheet(const ColorScheme &c)
{
    return QStringLiteral(
               "QPushButton[kind=\"link\"] { background: transparent; color: %1; padding: 2px; text-align: left;"
               "  border: none; }"
               "QPushButton[kind=\"link\"]:focus { text-decoration: underline; }"
               "QPushButton[kind=\"bare\"], QToolButton[kind=\"bare\"] { border: none; background: transparent; }"
               "QToolButton[kind=\"bare\"]::menu-indicator { image: none; }"
               "QPushButton[kind=\"prominent\"] { background: %2; color: %3; border: none; border-radius: 24px;"
               "  font-size: %4px; font-weight: 600; padding: 0 20px; min-height: 48px; }"
               "QPushButton[kind=\"prominent\"]:hover { background: %5; }"
               "QPushButton[kind=\"prominent\"]:disabled { background: rgba(255,255,255,31); color: rgba(255,255,255,97); }"
               "QPushButton[kind=\"compact\"] { padding: 2px 8px; font-size: %6px; }"
               "QToolButton[kind=\"floating\"] { background: %2; border-radius: 28px; }"
               "QPushButton[kind=\"destructive\"] { color: %7; }"
               "QPushButton[kind=\"caution\"] { color: #FF9800; }"
               "QPushButton[chosen=\"true\"] { background: %2; color: %3; }"
               "QPushButton[chosen=\"false\"] { background: %8; color: %9; }"
               "QWidget[currentRow=\"true\"] { background: %2; }"
               "QWidget[transparent=\"true\"], QScrollArea[transparent=\"true\"] > QWidget > QWidget {"
               "  background: transparent; }")
        .arg(c.secondary.name(), c.primary.name(), c.onPrimary.name())
        .arg(TextSizes::labelLarge + 2)
        .arg(c.primary.lighter(115).name())
        .arg(TextSizes::bodySmall)
        .arg(c.error.name(), c.onPrimaryContainer.name(), c.surface.name());
}

// The first arg() fills %1 to %9 in the order listed, outline to success; the second fills %10 to
// %12. %10 is the primary colour at half strength: name() alone would drop the alpha, while
// HexArgb writes it in front, 128 as #80. The message bar's tone rules carry two attributes and so
// beat the plain messageBar rule whatever their order.
QString controlsStyleSheet(const ColorScheme &c)
{
    return QStringLiteral(
               // Chips: outlined while off, filled while chosen.
               "QPushButton[chip=\"true\"] { border: 1px solid %1; border-radius: 14px; padding: 4px 12px;"
               "  background: transparent; color: %2; }"
               "QPushButton[chip=\"true\"]:checked { background: %3; border-color: %3; color: %4; }"
               "QPushButton[chip=\"true\"]:disabled { color: rgba(255,255,255,97); border-color: rgba(255,255,255,60); }"
               "QLabel[chipTone] { border: 1px solid %1; color: %1; border-radius: 8px; padding: 2px 8px; }"
               "QLabel[chipTone=\"primary\"] { border-color: %3; color: %3; }"
               "QLabel[chipTone=\"error\"] { border-color: %5; color: %5; }"
               "QFrame[card=\"true\"] { background: %6; border-radius: 12px; }"
               "QFrame[outlined=\"true\"] { border: 1px solid rgba(255,255,255,61); border-radius: 8px; }"
               // Scan result tiles: tinted by what the host is, framed while it is being probed.
               "QFrame#hostTile[tileState=\"reachable\"] { background: #14263A; }"
               "QFrame#hostTile[tileState=\"inList\"] { background: #1B2A1E; }"
               "QFrame#hostTile[tileState=\"lastSeen\"] { background: #24211A; }"
               "QFrame#hostTile[busy=\"true\"] { border: 1px solid %3; }"
               "QFrame[divider=\"true\"] { color: rgba(255,255,255,31); }"
               "QFrame[divider=\"false\"] { color: transparent; }"
               "QPushButton[cancel=\"true\"], QPushButton[cancel=\"true\"]:default { color: %5; background: %7; }"
               "QFrame[messageBar=\"true\"] { background: %8; border: 1px solid rgba(255,255,255,40); border-radius: 6px; }"
               "QFrame[messageBar=\"true\"][tone=\"success\"] { background: %9; }"
               "QFrame[messageBar=\"true\"][tone=\"error\"] { background: %11; }"
               "QLineEdit[underlined=\"true\"] { padding: 2px 8px; border: none; border-bottom: 1px solid %2;"
               "  border-radius: 0px; border-top-left-radius: 4px; border-top-right-radius: 4px; }"
               "QLineEdit[underlined=\"true\"]:focus { border: 1px solid %10; border-radius: 2px; }"
               "QLineEdit[underlined=\"true\"]:disabled { border: none; border-radius: 4px; }"
               "QFrame[linkStrip=\"true\"] { background: rgba(255,255,255,20); border: 1px solid #202020;"
               "  border-radius: 2px; }"
               "QWidget#bottomNavigation { border-top: 1px solid rgba(255,255,255,31); }"
               // The tab in use is marked: in the primary colour, with a bar along its top edge.
               "QWidget#bottomNavigation QToolButton:checked { color: %3; font-weight: bold; border: none;"
               "  border-top: 3px solid %3; border-radius: 0px; background: rgba(255,255,255,15); }"
               "QWidget[footer=\"true\"] { border-top: 1px solid %1; }"
               "QFrame[accentBar=\"true\"] { background: %3; }"
               "QFrame[problemBanner=\"true\"] { background: %11; border-radius: 6px; }"
               "QFrame[problemBanner=\"true\"] QLabel { color: %12; }"
               "QLineEdit[lockable=\"true\"]:disabled { color: rgba(255,255,255,90); border: 1px dashed %1; }"
               // A field whose text did not take (ui/widgets/number_field.h).
               "QLineEdit[refused=\"true\"], QPlainTextEdit[refused=\"true\"] { border-color: %5; }"
               "QPushButton[preset=\"other\"] { background: white; color: #424242; border: none; border-radius: 6px;"
               "  padding: 0 8px; }"
               "QPushButton[preset=\"current\"], QPushButton[preset=\"current\"]:disabled { background: %3; color: %4;"
               "  font-weight: bold; border: 2px solid white; border-radius: 6px; padding: 0 8px; }"
               "QCheckBox[checkRole=\"groupHead\"] { font-weight: bold; padding-top: 8px; }"
               "QCheckBox[checkRole=\"groupMember\"] { margin-left: 20px; spacing: 8px; }"
               "QCheckBox[checkRole=\"groupMember\"]::indicator { width: 24px; height: 24px; }")
        .arg(c.outline.name(), c.onSurface.name(), c.primary.name(), c.onPrimary.name(), c.error.name(),
             c.surfaceContainer.name(), c.primaryContainer.name(), c.messageBar.name(), c.success.name())
        .arg(QColor(c.primary.red(), c.primary.green(), c.primary.blue(), 128).name(QColor::HexArgb),
             c.errorContainer.name(), c.onErrorContainer.name());
}

} // namespace

// The general rules come first, then the special ones. Where two rules are equally specific the
// later wins, so a button with both accent and chosen set takes the chosen colours; moving a part
// changes such ties. A focused field gets a border 1 pixel thicker and padding 1 pixel smaller (1
// + 6 and 2 + 5 are both 7, 1 + 10 and 2 + 9 both 11), so its text does not jump when focus comes
// or goes.
QString themeStyleSheet()
{
    const ColorScheme c = colorScheme();
    const QString border = QStringLiteral("rgba(255,255,255,128)");
    // Fields keep a modest corner: a radius above half their height would
    // leave Qt nothing to draw the text in. A button's corner is at most
    // half its height (33 pixels with the theme's text and padding): for a
    // larger one Qt draws square corners.
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QComboBox {"
               "  background: transparent; border: 1px solid %1; border-radius: 8px; padding: 6px 10px;"
               "  color: %2; font-size: %6px; }"
               "QLineEdit { lineedit-password-character: 8226; min-height: 20px; }"
               "QAbstractSpinBox QLineEdit, QComboBox QLineEdit, QAbstractSpinBox QLineEdit:focus,"
               "  QComboBox QLineEdit:focus { border: none; padding: 0px; min-height: 0px; background: transparent; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QComboBox:focus {"
               "  border: 2px solid %3; padding: 5px 9px; }"
               "QLineEdit:disabled, QSpinBox:disabled, QComboBox:disabled { color: rgba(255,255,255,97);"
               "  border-color: rgba(255,255,255,60); }"
               "QLabel[role=\"fieldLabel\"] { color: rgba(255,255,255,180); }"
               "QDialog { background: %4; color: %5; }"
               "QMenu { background: %4; color: %5; border: 1px solid rgba(255,255,255,40); }"
               "QMenu::item { padding: 6px 24px 6px 16px; }"
               "QMenu::item:selected { background: %3; color: black; }"
               "QComboBox QAbstractItemView { background: %4; color: %5; }"
               "QToolBar#appBar { background: %7; border: none; }"
               "QLabel#appBarTitle { font-size: 18px; color: %2; }"
               "QLabel#appBarTitle[compactTitle=\"true\"] { font-size: 15px; }"
               "QPushButton { border-radius: 16px; padding: 8px 18px; background: %4; color: %5; }"
               "QPushButton:default, QPushButton[accent=\"true\"] { background: %3; color: black; }"
               "QPushButton:disabled { color: rgba(255,255,255,97); }")
               .arg(border, c.onSurface.name(), c.primary.name(), c.primaryContainer.name(), c.onPrimaryContainer.name())
               .arg(TextSizes::bodyMedium)
               .arg(c.surface.name())
           + controlsStyleSheet(c) + buttonKindStyleSheet(c) + textRoleStyleSheet(c);
}

// Replaces the role the widget had, since a widget holds one value of the property.
void setTextRole(QWidget *widget, TextRole role)
{
    widget->setProperty("textRole", QString::fromLatin1(textRoleName(role)));
    repolish(widget);
}

// The one place that names the face: monospaceFont asks for it first and isMonospace compares with
// it, so the two cannot drift apart.
QString monospaceFamily() { return QStringLiteral("DejaVu Sans Mono"); }

// Changes the face only; size, weight and slant stay those of the base font. Where the first
// family is not installed Qt tries the second, and the style hint and fixed pitch steer its choice
// when that fails too.
QFont monospaceFont(const QFont &base)
{
    QFont font = base;
    font.setFamilies({monospaceFamily(), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// The property goes first, so that a FontChange sent while the widget is polished already finds it
// marked. The mark also lets MonospaceKeeper restore the face after later repolishing, for which
// keepMonospaceFaces must have run.
void setMonospace(QWidget *widget)
{
    widget->setProperty(kMonospaceProperty, true);
    // Polished first, so the size is the one the style sheet gives its role.
    widget->ensurePolished();
    widget->setFont(monospaceFont(widget->font()));
}

// Compares the family asked for, not the one the system found. It therefore holds even where the
// face is not installed, which MonospaceKeeper needs to come to rest. value(0) copes with a font
// that lists no families.
bool isMonospace(const QFont &font) { return font.families().value(0) == monospaceFamily(); }

// Sets the colour for labels, fields and buttons, which read different roles. No group is named,
// so the disabled colour is replaced as well; the palette's other roles stay as they were.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

void setButtonKind(QWidget *button, ButtonKind kind)
{
    button->setProperty("kind", QString::fromLatin1(buttonKindName(kind)));
    repolish(button);
}

// On a scroll area the rule also reaches the viewport and the content widget, two levels down. On
// other widgets it clears the widget's own background only.
void setTransparent(QWidget *widget)
{
    widget->setProperty("transparent", true);
    repolish(widget);
}

void setCurrentRow(QWidget *row, bool current)
{
    // Without this attribute Qt leaves the sheet's background unpainted on subclasses of QWidget.
    // It stays set when the row is no longer current; the rule then simply does not match.
    row->setAttribute(Qt::WA_StyledBackground);
    row->setProperty("currentRow", current);
    repolish(row);
}

// Setting a tone, even neutral, is what makes the label a chip: border, corner and padding come
// from the rule for having the property at all.
void setChipTone(QLabel *label, ChipTone tone)
{
    label->setProperty("chipTone", QString::fromLatin1(toneName(tone)));
    repolish(label);
}

void setCard(QFrame *frame)
{
    frame->setProperty("card", true);
    repolish(frame);
}

void setOutlined(QFrame *frame)
{
    frame->setProperty("outlined", true);
    repolish(frame);
}

// A rule that is not shown is drawn transparent rather than hidden, so it keeps its place in the
// layout and nothing moves when it is switched.
void setDivider(QFrame *rule, bool shown)
{
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("divider", shown);
    repolish(rule);
}

// Shares its rule with QPushButton:default, so an accented button looks like a dialog's default
// one without becoming it.
void setAccent(QPushButton *button, bool accent)
{
    button->setProperty("accent", accent);
    repolish(button);
}

// False is not the same as never set: the sheet has a rule for each value, and a button on which
// this was never called matches neither.
void setChosen(QPushButton *button, bool chosen)
{
    button->setProperty("chosen", chosen);
    repolish(button);
}

void setCheckRole(QWidget *checkBox, CheckRole role)
{
    checkBox->setProperty("checkRole",
                          role == CheckRole::groupHead ? QStringLiteral("groupHead") : QStringLiteral("groupMember"));
    repolish(checkBox);
}

// The mark shows only while the field is disabled, as a dashed border and dimmed text. Disabling
// the field is left to the caller.
void setLockableField(QWidget *edit)
{
    edit->setProperty("lockable", true);
    repolish(edit);
}

void setAccentBar(QFrame *bar)
{
    bar->setProperty("accentBar", true);
    repolish(bar);
}

void setFooter(QWidget *footer)
{
    // Needed for the line along the top edge, which is part of the box the sheet draws, to be
    // painted on subclasses of QWidget.
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setProperty("footer", true);
    repolish(footer);
}

// The current preset's rule names the disabled state too, so that button can be disabled without
// losing its highlight.
void setPresetButton(QPushButton *button, bool current)
{
    button->setProperty("preset", current ? QStringLiteral("current") : QStringLiteral("other"));
    repolish(button);
}

void setProblemBanner(QFrame *banner)
{
    banner->setProperty("problemBanner", true);
    repolish(banner);
}

// Changes the look only, and keeps it when the button is its dialog's default, which would
// otherwise take the primary colour.
void markCancelButton(QPushButton *button)
{
    button->setProperty("cancel", true);
    repolish(button);
}

// Sets the look for the whole application. The application takes ownership of the style, and the
// style sheet then works on top of it, so the marks drawn by ThemeStyle still appear where the
// sheet does not draw them itself. The base font is set in pixels, like the sizes in the sheet, so
// that text without a size rule matches the fields.
void applyTheme(QApplication &app)
{
    app.setStyle(new ThemeStyle);
    app.setPalette(themePalette());
    QFont font = app.font();
    font.setPixelSize(TextSizes::bodyMedium);
    app.setFont(font);
    app.setStyleSheet(themeStyleSheet());
    FocusRingTracker::install();
    keepMenusInsideWindows();
    keepDialogsOnScreen();
    keepMonospaceFaces();
    installDialogKeyboardRules();
    WheelGuard::install();
    ComboPopupFit::install();
}

} // namespace kelzo
