#pragma once

// The pieces the switch list pages of the kind build their cards and bars
// from, so that every family's switch cards look and read alike.
#include <QString>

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

} // namespace kelzo::vlanswitch
