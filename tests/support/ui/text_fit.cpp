/*
 * Walks the visible widgets under a root and compares the part of each that its ancestors leave
 * showing with the size its text needs. clippedTexts picks one check by widget type; the check
 * takes the visible part from shownSize and returns either nothing or a finished line for the
 * report. Labels and buttons are first tested for a text shortened by code, since such a text can
 * fit its widget and pass on size.
 */
#include "support/ui/text_fit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <optional>

namespace kelzo::test {

namespace {

// A pixel of slack for rounding in layouts and style sheets.
constexpr int kSlack = 1;

// The part of the widget its ancestors leave visible, up to the window or to
// the viewport of a scroll area (what lies beyond that can be scrolled to).
QSize shownSize(const QWidget *widget)
{
    // Held in the coordinates of `child` and moved up one level per round. The loop ends at a
    // window, because a dialog is not clipped by its parent.
    QRect shown = widget->rect();
    const QWidget *child = widget;
    for (const QWidget *parent = widget->parentWidget(); parent && !child->isWindow();
         child = parent, parent = parent->parentWidget()) {
        if (const auto *scroll = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
            scroll && scroll->viewport() == parent)
            break;
        // A label 200 wide at x 150 in a parent 300 wide covers 150 to 349 there; the parent keeps
        // 150 to 299, so 150 remain.
        shown = shown.translated(child->pos()) & parent->rect();
        if (shown.isEmpty())
            return {0, 0};
    }
    return shown.size();
}

QString describe(const QWidget *widget, const QString &text, const QSize &need)
{
    const QSize shown = shownSize(widget);
    return QStringLiteral("%1 \"%2\" '%3' shows %4x%5, needs %6x%7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(60))
        .arg(shown.width())
        .arg(shown.height())
        .arg(need.width())
        .arg(need.height());
}

// A text shortened by code: it ends in "…" where the full text, kept as the
// widget's tooltip, goes on.
std::optional<QString> checkShortened(const QWidget *widget, const QString &text)
{
    static const QChar ellipsis(0x2026);
    const QString full = widget->toolTip();
    // With the tooltip "Living room", the text "Living ro…" is reported: without its last
    // character it begins the tooltip. A text such as "Search…" whose tooltip is the same text is
    // complete and passes.
    if (!text.endsWith(ellipsis) || full.size() < text.size() || !full.startsWith(text.chopped(1)) || full == text)
        return std::nullopt;
    return QStringLiteral("%1 \"%2\" shows '%3' of '%4'")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text, full.left(60));
}

std::optional<QString> checkLabel(const QLabel *label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return std::nullopt;
    if (auto shortened = checkShortened(label, label->text()))
        return shortened;
    const QSize shown = shownSize(label);
    if (label->wordWrap()) {
        // Wrapped at the width it has; what its ancestors cut off counts as missing.
        const int need = label->heightForWidth(label->width());
        // With a need of 48, a shown height of 47 passes on the slack and 46 is reported. The
        // width is held against the label's own, since the wrapping was computed for that.
        if (need > 0 && (shown.height() + kSlack < need || shown.width() + kSlack < label->width()))
            return describe(label, label->text(), {label->width(), need});
        return std::nullopt;
    }
    const QSize need = label->minimumSizeHint();
    if (shown.width() + kSlack < need.width() || shown.height() + kSlack < need.height())
        return describe(label, label->text(), need);
    return std::nullopt;
}

std::optional<QString> checkField(const QWidget *field, const QString &text)
{
    // Fields scroll their text sideways; what must fit is its height.
    const QSize need = field->minimumSizeHint();
    if (shownSize(field).height() + kSlack < need.height())
        return describe(field, text, need);
    return std::nullopt;
}

std::optional<QString> checkButton(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return std::nullopt;
    const QFontMetrics metrics = button->fontMetrics();
    QString caption = button->text();
    // A mnemonic mark is not drawn as a character, so "&Save" is measured as "Save".
    caption.remove(QLatin1Char('&'));
    if (auto shortened = checkShortened(button, caption))
        return shortened;
    const QSize shown = shownSize(button);
    int needWidth = metrics.horizontalAdvance(caption);
    // An icon 16 wide makes a caption 50 wide need 70. Padding is not counted.
    if (!button->icon().isNull())
        needWidth += button->iconSize().width() + 4;
    if (qobject_cast<const QPushButton *>(button) == nullptr || button->inherits("QCheckBox")
        || button->inherits("QRadioButton")) {
        // Check boxes, radio buttons and switches keep room for their indicator.
        const QSize hint = button->minimumSizeHint();
        // The height may fall below the hint as long as the font still fits: with a hint of 30 and
        // a font height of 16, a button 20 high passes.
        if (shown.width() + kSlack < hint.width() || shown.height() + kSlack < qMin(hint.height(), metrics.height()))
            return describe(button, caption, hint);
        return std::nullopt;
    }
    const QSize need(needWidth, metrics.height());
    if (shown.width() + kSlack < need.width() || shown.height() + kSlack < need.height())
        return describe(button, caption, need);
    return std::nullopt;
}

} // namespace

QStringList clippedTexts(QWidget *root)
{
    QStringList found;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->property("kelzoElides").toBool())
            continue;
        std::optional<QString> problem;
        // The line edit inside a spin box or combo box matches no branch here; its owner is
        // checked in its place, so one clipped field gives one line.
        if (auto *label = qobject_cast<QLabel *>(widget))
            problem = checkLabel(label);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget);
                 edit && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()) && !qobject_cast<QComboBox *>(edit->parentWidget()))
            problem = checkField(edit, edit->text().isEmpty() ? edit->placeholderText() : edit->text());
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget))
            problem = checkField(spin, spin->text());
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            problem = checkField(combo, combo->currentText());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            problem = checkButton(button);
        if (problem)
            found.append(*problem);
    }
    return found;
}

} // namespace kelzo::test
