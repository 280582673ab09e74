#pragma once

// The frame of a question dialog: over the context's window, its title as the
// heading and the text below it (object name "messageText"). The caller adds
// its buttons to the column.
#include <QString>

class QDialog;
class QVBoxLayout;
class QWidget;

namespace kelzo {

struct QuestionFrame {
    QDialog *dialog = nullptr;
    QVBoxLayout *column = nullptr;
};

QuestionFrame questionFrame(QWidget *context, const QString &objectName, const QString &title, const QString &text);

} // namespace kelzo
