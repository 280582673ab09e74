/*
 * Supplies the tinted text cell, the numeric id field and the coloured type choice that port
 * editor rows are put together from. None of it judges a value: the caller decides what is invalid
 * or which type applies, and these pieces only show it. Helper objects are made children of the
 * field they serve and go away with it.
 */
#include "ui/devices/kinds/vlan_switch/port_editor_cells.h"

#include "core/devices/kinds/vlan_switch/port_editor_rules.h"
#include "ui/base/theme.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace kelzo::vlanswitch {

namespace {

// Selects the whole text once the click that gave the focus is handled.
class SelectAllOnClick : public QObject
{
public:
    using QObject::QObject;

protected:
    // Must be installed on line edits only, because of the unchecked cast. Any FocusIn counts, by
    // Tab as well as by mouse. The filter runs before the field handles the event, so the
    // selection waits for the next turn of the event loop; made at once, the field's own mouse
    // handling could undo it. The edit is the timer's context, so nothing runs if it is destroyed
    // first.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::FocusIn) {
            auto *edit = static_cast<QLineEdit *>(watched);
            if (!edit->text().isEmpty())
                QTimer::singleShot(0, edit, [edit] { edit->setSelection(0, int(edit->text().size())); });
        }
        return false;
    }
};

} // namespace

QColor typeColor(const QString &type)
{
    if (type == kInput)
        return QColor(0xFF, 0x98, 0x00);
    if (type == kOutput)
        return colorScheme().primary;
    return Qt::white;
}

// The cell becomes the field's parent and so its owner.
EditCell::EditCell(QLineEdit *field, QWidget *parent) : QFrame(parent), m_field(field)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    field->setParent(this);
    field->setPlaceholderText(QStringLiteral("-"));
    layout->addWidget(field);
    // Without this the Window colour that setInvalid() puts in the palette would not be painted.
    setAutoFillBackground(true);
    setInvalid(false);
}

void EditCell::setInvalid(bool invalid, const QString &why)
{
    m_invalid = invalid;
    QPalette look = palette();
    QColor fill = invalid ? colorScheme().error : QColor(Qt::black);
    fill.setAlphaF(invalid ? 0.18f : 0.25f);
    look.setColor(QPalette::Window, fill);
    setPalette(look);
    m_field->setToolTip(invalid ? why : QString());
}

QLineEdit *inputIdField(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignCenter);
    // The pattern also matches an empty text, so the field can be cleared. It sets no range; that
    // is left to whoever reads the text.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->installEventFilter(new SelectAllOnClick(edit));
    return edit;
}

void fillTypeChoice(QComboBox *choice, const QStringList &types)
{
    for (const QString &type : types) {
        // The type is stored as item data as well as text, since showType() finds the entry by its
        // data.
        choice->addItem(type, type);
        choice->setItemData(choice->count() - 1, typeColor(type), Qt::ForegroundRole);
    }
}

// A type that is not among the items leaves the selection as it is. setCurrentIndex does not emit
// activated, so showing a type is not taken for a choice by the user.
void showType(QComboBox *choice, const QString &type)
{
    const int index = choice->findData(type);
    if (index >= 0 && choice->currentIndex() != index)
        choice->setCurrentIndex(index);
    setTextColor(choice, typeColor(type));
}

} // namespace kelzo::vlanswitch
