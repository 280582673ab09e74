#pragma once

// The dialog in which the user pastes a JSON document: the title, a hint
// line, a monospaced box ("Paste JSON here"), "Cancel" and "Apply". "Apply"
// awaits the caller's step with the text; while the step fails its error
// stays under the box and the dialog stays open.
#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kelzo::layout {

class PasteJsonDialog : public QDialog
{
    Q_OBJECT
public:
    using ApplyStep = std::function<QCoro::Task<>(QString)>;
    PasteJsonDialog(const QString &title, const QString &hint, ApplyStep apply, QWidget *parent = nullptr);

    QPlainTextEdit *textBox() const { return m_text; }
    QLabel *errorLabel() const { return m_error; }
    QPushButton *applyButton() const { return m_apply; }

private:
    QCoro::Task<> runApply();

    ApplyStep m_step;
    QPlainTextEdit *m_text;
    QLabel *m_error;
    QPushButton *m_apply;
    bool m_running = false;
};

// True when the step succeeded and the dialog closed as applied; false on
// "Cancel" or when the dialog was closed otherwise.
QCoro::Task<bool> showPasteJsonDialog(QWidget *context, QString hint, PasteJsonDialog::ApplyStep apply, QString title);

} // namespace kelzo::layout
