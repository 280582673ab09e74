#pragma once

// A question before an action on a controller that cannot be taken back: a title, the
// question, "Cancel" and the action's own button. Closing it any other way
// is a "Cancel".
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kelzo::avip {

// True when the user chose `acceptText`.
QCoro::Task<bool> confirmChoice(QWidget *context, QString objectName, QString title, QString question, QString acceptText,
                                bool cancelInRed = false);

} // namespace kelzo::avip
