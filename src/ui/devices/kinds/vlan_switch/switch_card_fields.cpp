/*
 * Builds the single widgets of a switch card and its page, and puts switch entries in display
 * order. Each function sets looks, object names and input limits, then hands the widget back
 * unconnected; the page adds the signals, the placing and the checks of the values.
 */
#include "ui/devices/kinds/vlan_switch/switch_card_fields.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelzo::vlanswitch {

QScrollArea *switchListScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("switchList"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the view, which matters because there is no horizontal
    // scroll bar to reach anything wider.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

QToolButton *switchBarButton(const QString &name, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

// The layout moves the field into the new box, whatever parent it had before. The caller places
// the box and may keep its own pointer to the field.
QWidget *captionedField(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(caption, box);
    setTextRole(label, TextRole::fieldCaption);
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

QLineEdit *switchTextField(const QString &caption, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setAccessibleName(caption);
    return edit;
}

QLineEdit *switchIdField(const QString &text, QWidget *parent)
{
    QLineEdit *edit = switchTextField(QStringLiteral("Switch ID"), text, parent);
    // Stops letters and signs while typing but lets an empty text and a number of any length
    // through, so the caller still has to check the value. The validator belongs to the field.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return edit;
}

// Only the look is set here; the caller connects the click to the card it stands for.
QToolButton *removeSwitchButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("removeSwitch"));
    button->setIcon(materialIcon(QStringLiteral("delete"), colorScheme().error));
    button->setToolTip(QStringLiteral("Remove this switch"));
    button->setAutoRaise(true);
    return button;
}

QLabel *invalidFieldsIcon(QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("invalidIcon"));
    icon->setPixmap(materialIconPixmap(QStringLiteral("error"), 18, colorScheme().error));
    return icon;
}

// Works on its own copy, so the caller's list keeps its order. An entry without an id sorts as 0:
// ids 3, none, 1 come out as none, 1, 3.
QList<SwitchEntry> sortedById(QList<SwitchEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SwitchEntry &a, const SwitchEntry &b) { return a.switchId.value_or(0) < b.switchId.value_or(0); });
    return entries;
}

} // namespace kelzo::vlanswitch
