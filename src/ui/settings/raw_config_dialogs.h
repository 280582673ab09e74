#pragma once

// The questions the raw configuration screens ask: a title, the text, the
// cancelling button first and the confirming one last. Only the confirming
// button answers true; "Cancel" and dismissing answer false.
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kelzo {

QCoro::Task<bool> askRawConfigQuestion(QWidget *context, QString title, QString text, QString confirmLabel);

} // namespace kelzo
