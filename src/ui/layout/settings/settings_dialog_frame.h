#pragma once

// What the layout settings dialogs share: their size within the window they
// open over, the title row with its closing button, the scrolling body and
// the row of buttons at the foot.
#include <QString>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QMargins;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kelzo::layout {

// At most `maxWidth` wide, and the window's width less 32; at most
// `maxHeight` high and `heightShare` of the window's height.
void fitSettingsDialog(QDialog *dialog, int maxWidth, int maxHeight, double heightShare);

// Names the dialog, makes it modal and gives it its column.
QVBoxLayout *addSettingsColumn(QDialog *dialog, const QString &objectName, const QMargins &margins, int spacing);

// The title in the large title style with a tool button before it (a back
// arrow) or after it (a close mark); the button rejects the dialog.
QToolButton *addSettingsTitleRow(QDialog *dialog, QBoxLayout *column, const QString &title, bool backArrow);

// The window title and, at the top of the column, the same text in the large
// title style, for the small dialogs that have no closing button.
void addSettingsHeading(QDialog *dialog, QBoxLayout *column, const QString &title);

// A thin rule across the column.
void addSettingsDivider(QDialog *dialog, QBoxLayout *column);

// A frameless, transparent scrolling area around `content`, taking the
// column's free height.
QScrollArea *addSettingsScroll(QDialog *dialog, QBoxLayout *column, QWidget *content);

// A scrolling list named `name`, its rows 8 apart without margins.
struct SettingsList
{
    QWidget *host = nullptr;
    QVBoxLayout *rows = nullptr;
};
SettingsList addSettingsList(QDialog *dialog, QBoxLayout *column, const QString &name);

// A push button put into `row` at `index` (-1: at the end); it does not
// become the default by taking the focus.
QPushButton *addSettingsButton(QDialog *dialog, QBoxLayout *row, const QString &text, const QString &name,
                             int index = -1);

// "Done", the accented default button, which accepts the dialog.
QPushButton *addDoneButton(QDialog *dialog, QBoxLayout *row);

// The foot of a dialog that asks: Cancel, which rejects it, and after it the
// accented default button, right-aligned in a row put at the column's end.
// What the default button does is the caller's.
struct CancelAcceptRow
{
    QHBoxLayout *row = nullptr;
    QPushButton *cancel = nullptr;
    QPushButton *accept = nullptr;
};
CancelAcceptRow addCancelAcceptRow(QDialog *dialog, QBoxLayout *column, const QString &acceptText,
                                 const QString &acceptName);

} // namespace kelzo::layout
