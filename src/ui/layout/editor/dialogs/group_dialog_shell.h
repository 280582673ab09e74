#pragma once

// The frame the row, grid and matrix dialogs share: a title, a scrolling
// column of sections and fields no wider than the dialog's stated content
// width, and the button row below it that stays in view. Each field keeps
// its caption above, its help text and its error message below.
#include "ui/base/theme.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace kelzo::layout {

struct FormField
{
    QWidget *box = nullptr;
    QLineEdit *edit = nullptr;        // a one-line field
    QPlainTextEdit *lines = nullptr;  // a field of several lines
    QLabel *help = nullptr;
    QLabel *error = nullptr;

    QString text() const;
    // An empty message hides the error line.
    void setError(const QString &message) const;
    QString errorText() const;
};

class GroupDialogShell : public QDialog
{
    Q_OBJECT
public:
    QLabel *titleLabel() const { return m_title; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QPushButton *acceptButton() const { return m_buttons.accept; }
    QPushButton *cancelButton() const { return m_buttons.reject; }

protected:
    GroupDialogShell(const QString &objectName, const QString &title, int contentWidth, QWidget *parent);

    QVBoxLayout *column() const { return m_column; }
    QWidget *content() const { return m_content; }
    QLabel *addSection(const QString &text);
    QLabel *addNote(const QString &text, TextRole role);
    FormField makeField(const QString &label, const QString &text, const QString &help, const QString &objectName,
                        int lines = 1);
    void addField(const FormField &field);
    void addPair(const FormField &first, const FormField &second);
    // The accepting button is the default one; Cancel, Escape and closing reject.
    void addButtons(const QString &acceptText);

    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_column;
    DialogButtons m_buttons;
    int m_contentWidth;
};

} // namespace kelzo::layout
