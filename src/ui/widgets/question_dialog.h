#pragma once

// The yes/no question before a step: over the context's window, the title as
// its heading ("questionTitle"), the text below it ("questionText", plain
// text), "Cancel" and the confirming button ("confirmButton"). Only the
// confirming button answers yes. A destructive question paints that button
// red and leaves Enter on "Cancel" (DialogTone), so a step that cannot be
// taken back is never taken by Enter alone.
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace kelzo {

using QuestionTone = DialogTone;

struct Question {
    QString objectName;
    QString title;
    QString text;
    QString confirmLabel;
    QuestionTone tone = QuestionTone::plain;
};

QCoro::Task<bool> askQuestion(QWidget *context, Question question);

} // namespace kelzo
