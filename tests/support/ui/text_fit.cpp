#include "support/ui/text_fit.h"

#include <QAbstractButton>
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

QString describe(const QWidget *widget, const QString &text, const QSize &need)
{
    return QStringLiteral("%1 \"%2\" '%3' is %4x%5, needs %6x%7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(60))
        .arg(widget->width())
        .arg(widget->height())
        .arg(need.width())
        .arg(need.height());
}

std::optional<QString> checkLabel(const QLabel *label)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return std::nullopt;
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > 0 && label->height() + kSlack < need)
            return describe(label, label->text(), {label->width(), need});
        return std::nullopt;
    }
    const QSize need = label->minimumSizeHint();
    if (label->width() + kSlack < need.width() || label->height() + kSlack < need.height())
        return describe(label, label->text(), need);
    return std::nullopt;
}

std::optional<QString> checkField(const QWidget *field, const QString &text)
{
    // Fields scroll their text sideways; what must fit is its height.
    const QSize need = field->minimumSizeHint();
    if (field->height() + kSlack < need.height())
        return describe(field, text, need);
    return std::nullopt;
}

std::optional<QString> checkButton(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return std::nullopt;
    const QFontMetrics metrics = button->fontMetrics();
    QString caption = button->text();
    caption.remove(QLatin1Char('&'));
    int needWidth = metrics.horizontalAdvance(caption);
    if (!button->icon().isNull())
        needWidth += button->iconSize().width() + 4;
    if (qobject_cast<const QPushButton *>(button) == nullptr || button->inherits("QCheckBox")
        || button->inherits("QRadioButton")) {
        // Check boxes, radio buttons and switches keep room for their indicator.
        const QSize hint = button->minimumSizeHint();
        if (button->width() + kSlack < hint.width() || button->height() + kSlack < qMin(hint.height(), metrics.height()))
            return describe(button, caption, hint);
        return std::nullopt;
    }
    const QSize need(needWidth, metrics.height());
    if (button->width() + kSlack < need.width() || button->height() + kSlack < need.height())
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
