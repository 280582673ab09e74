#pragma once

// The pieces the switch list pages of the kind build their cards and bars
// from, so that every family's switch cards look and read alike.
#include "core/devices/kinds/vlan_switch/switch_entry.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QWidget;

namespace kelzo::vlanswitch {

// The scrolling list the cards stand in ("switchList"), scrolled up and down only.
QScrollArea *switchListScroll(QWidget *parent);
// A flat icon button of the top bar.
QToolButton *switchBarButton(const QString &name, const QString &icon, const QString &tip, QWidget *parent);
// A field under its caption, the caption its buddy.
QWidget *captionedField(const QString &caption, QWidget *field, QWidget *parent);
// A text field that screen readers name by its caption.
QLineEdit *switchTextField(const QString &caption, const QString &text, QWidget *parent);
// The "Switch ID" field: digits only.
QLineEdit *switchIdField(const QString &text, QWidget *parent);
// The red delete button of a card's heading.
QToolButton *removeSwitchButton(QWidget *parent);
// The red icon of a card with invalid fields.
QLabel *invalidFieldsIcon(QWidget *parent);
// The entries as the cards list them: by id, ascending, stored order kept among equals.
QList<SwitchEntry> sortedById(QList<SwitchEntry> entries);

} // namespace kelzo::vlanswitch
