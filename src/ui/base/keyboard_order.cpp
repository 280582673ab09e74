#include "ui/base/keyboard_order.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace kelzo {

namespace {

bool isInnerPart(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent);
}

bool isTextField(const QWidget *widget)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return !edit->isReadOnly() && !isInnerPart(widget);
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget);
}

// A button that does something, as against one that holds a choice.
bool isAction(const QWidget *widget)
{
    auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button)
        return false;
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
        return false;
    return !button->isCheckable();
}

bool reachableByTab(const QWidget *widget, const QWidget *root)
{
    if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isEnabled() || !widget->isVisibleTo(root))
        return false;
    if (widget->focusProxy() || isInnerPart(widget))
        return false;
    // A scroll area is a container: Tab goes to what it holds.
    return qobject_cast<const QScrollArea *>(widget) == nullptr;
}

struct Placed {
    QWidget *widget;
    QRect rect;
};

// Row by row from the top; within a row, left to right. A widget is on the
// row while its middle lies inside the row's first widget.
void sortReading(QList<Placed> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const Placed &a, const Placed &b) { return a.rect.top() < b.rect.top(); });
    QList<Placed> sorted;
    int i = 0;
    while (i < items.size()) {
        const QRect head = items[i].rect;
        int j = i + 1;
        while (j < items.size() && items[j].rect.center().y() <= head.bottom())
            ++j;
        QList<Placed> row = items.mid(i, j - i);
        std::stable_sort(row.begin(), row.end(), [](const Placed &a, const Placed &b) { return a.rect.left() < b.rect.left(); });
        sorted += row;
        i = j;
    }
    items = sorted;
}

} // namespace

QList<QWidget *> readingTabOrder(QWidget *root)
{
    QList<Placed> fields;
    QList<Placed> actions;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!reachableByTab(widget, root))
            continue;
        const Placed placed{widget, QRect(widget->mapTo(root, QPoint(0, 0)), widget->size())};
        (isAction(widget) ? actions : fields).append(placed);
    }
    sortReading(fields);
    sortReading(actions);
    QList<QWidget *> order;
    for (const Placed &p : fields + actions)
        order.append(p.widget);
    return order;
}

void applyReadingTabOrder(QWidget *root)
{
    const QList<QWidget *> order = readingTabOrder(root);
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget *focusFirstField(QWidget *root)
{
    if (QWidget *focused = QApplication::focusWidget(); focused && root->isAncestorOf(focused) && isTextField(focused))
        return focused;
    for (QWidget *widget : readingTabOrder(root)) {
        if (isTextField(widget)) {
            widget->setFocus(Qt::TabFocusReason);
            return widget;
        }
    }
    return nullptr;
}

namespace {

constexpr char kOpeningFocus[] = "kelzoOpeningFocus";

} // namespace

void setOpeningFocus(QWidget *root, const QString &controlName)
{
    root->setProperty(kOpeningFocus, controlName);
}

void arrangeKeyboardFor(QWidget *root)
{
    applyReadingTabOrder(root);
    const QString opening = root->property(kOpeningFocus).toString();
    if (opening.isEmpty()) {
        focusFirstField(root);
        return;
    }
    QWidget *control = root->findChild<QWidget *>(opening);
    if (control && control->isVisibleTo(root) && control->isEnabled()) {
        control->setFocus(Qt::TabFocusReason);
    } else if (QWidget *focused = QApplication::focusWidget(); focused && root->isAncestorOf(focused)) {
        focused->clearFocus();
    }
}

namespace {

// Enter presses the dialog's default button: the buttons outside its button
// box (chips, "Select all") stop taking Enter for themselves. A dialog with a
// button box but no default gets its accepting button as the default.
void settleDefaultButton(QDialog *dialog)
{
    QPushButton *chosen = nullptr;
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *button : buttons)
        if (button->isDefault())
            chosen = button;
    if (!chosen)
        for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>())
            for (QAbstractButton *button : box->buttons())
                if (auto *push = qobject_cast<QPushButton *>(button);
                    push && !chosen && box->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                    chosen = push;
                    push->setDefault(true);
                }
    // A dialog that names its accepting button "okButton" without a box.
    if (!chosen)
        for (QPushButton *button : buttons)
            if (button->objectName() == QLatin1String("okButton") && !chosen) {
                chosen = button;
                button->setDefault(true);
            }
    if (!chosen)
        return;
    // Buttons beside the default one (Cancel in the same row) keep taking
    // Enter while focused, as on every desktop; those in the dialog's content
    // (chips, lists of choices) leave it to the default button.
    for (QPushButton *button : buttons)
        if (button != chosen && !qobject_cast<QDialogButtonBox *>(button->parentWidget())
            && (button->isCheckable() || button->parentWidget() != chosen->parentWidget()))
            button->setAutoDefault(false);
}

// The toolkit's own dialogs (file, message, colour) keep their own order.
bool isToolkitDialog(const QDialog *dialog)
{
    for (const char *name : {"QFileDialog", "QMessageBox", "QProgressDialog", "QInputDialog", "QColorDialog", "QFontDialog"})
        if (dialog->inherits(name))
            return true;
    return false;
}

class DialogKeyboardRules : public QObject
{
public:
    explicit DialogKeyboardRules(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("kelzoDialogKeys")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && !isToolkitDialog(dialog)) {
                settleDefaultButton(dialog);
                // Once laid out, when the places of the fields are known.
                QPointer<QDialog> guard(dialog);
                QTimer::singleShot(0, dialog, [guard] {
                    if (guard && guard->isVisible())
                        arrangeKeyboardFor(guard);
                });
            }
        return false;
    }
};

} // namespace

void installDialogKeyboardRules()
{
    if (qApp->findChild<QObject *>(QStringLiteral("kelzoDialogKeys"), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new DialogKeyboardRules(qApp));
}

} // namespace kelzo
