#pragma once

// The question before a change of a layout's macros or variables that cannot
// be taken back: a title, the text, "Cancel" and the red confirming button.
// Only the confirming button answers yes.
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kelzo::layout {

QCoro::Task<bool> askLayoutQuestion(QWidget *context, QString objectName, QString title, QString text,
                                    QString confirmLabel);

} // namespace kelzo::layout
