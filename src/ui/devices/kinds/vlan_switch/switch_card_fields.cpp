#include "ui/devices/kinds/vlan_switch/switch_card_fields.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelzo::vlanswitch {

QScrollArea *switchListScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("switchList"));
    scroll->setFrameShape(QFrame::NoFrame);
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

} // namespace kelzo::vlanswitch
