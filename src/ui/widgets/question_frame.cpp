#include "ui/widgets/question_frame.h"

#include "ui/base/theme.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace kelzo {

QuestionFrame questionFrame(QWidget *context, const QString &objectName, const QString &title, const QString &text)
{
    QuestionFrame frame;
    frame.dialog = new QDialog(context ? context->window() : nullptr);
    frame.dialog->setObjectName(objectName);
    frame.dialog->setWindowTitle(title);
    frame.column = new QVBoxLayout(frame.dialog);
    frame.column->setContentsMargins(24, 20, 24, 16);
    auto *heading = new QLabel(title, frame.dialog);
    setTextRole(heading, TextRole::titleMedium);
    frame.column->addWidget(heading);
    auto *body = new QLabel(text, frame.dialog);
    body->setObjectName(QStringLiteral("messageText"));
    body->setWordWrap(true);
    frame.column->addWidget(body);
    return frame;
}

} // namespace kelzo
