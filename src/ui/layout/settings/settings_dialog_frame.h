#pragma once

// What the layout settings dialogs share: their size within the window they
// open over, and the title row with its closing button.
#include <QString>

class QBoxLayout;
class QDialog;
class QToolButton;

namespace kelzo::layout {

// At most `maxWidth` wide, and the window's width less 32; at most
// `maxHeight` high and `heightShare` of the window's height.
void fitSettingsDialog(QDialog *dialog, int maxWidth, int maxHeight, double heightShare);

// The title in the large title style with a tool button before it (a back
// arrow) or after it (a close mark); the button rejects the dialog.
QToolButton *addSettingsTitleRow(QDialog *dialog, QBoxLayout *column, const QString &title, bool backArrow);

} // namespace kelzo::layout
