#pragma once

// The two small modal dialogs in which the Commands tab shows JSON and takes
// it back; neither knows what the JSON means. The paste dialog is the one the
// layout kit catalog uses too: showPasteJsonDialog(context, description,
// apply, title) hands the pasted text to `apply`, keeps the dialog open with
// the failure's message under the box while it throws, and is true once an
// apply succeeded.
#include "ui/layout/kits/paste_json_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kelzo::layout {

// The JSON in a read-only box with "Select all", "Copy" (the whole text,
// whatever is selected) and "Close".
QCoro::Task<> showReadonlyJsonDialog(QWidget *context, QString json, QString title);

} // namespace kelzo::layout
