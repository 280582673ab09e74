#pragma once

// Small steps the matrix editors share: where their short messages show, the
// confirmation before a reset and the closing row of buttons.
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;
class QWidget;

namespace kelzo {

// The page that opened the dialog, so a message outlives the dialog; the dialog itself without one.
QWidget *messageHost(QWidget *dialog);

// Asks with the confirmation dialog; true only for Continue.
QCoro::Task<bool> confirmReset(QWidget *context, QString message);

// The editors' closing row: "Reset" in the error colour, then "Save".
void addResetSaveRow(QDialog *dialog, QBoxLayout *layout, std::function<void()> reset, std::function<void()> save);

} // namespace kelzo
