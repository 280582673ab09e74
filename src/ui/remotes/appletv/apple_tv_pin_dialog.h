#pragma once

// Asks for the four-digit PIN the Apple TV shows while pairing. "Pair" (or
// Enter) takes exactly four digits and nothing else; "Cancel" (or Escape)
// gives up the pairing.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelzo::appletv {

class AppleTvPinDialog : public QDialog
{
    Q_OBJECT
public:
    // `answer` receives the PIN, or an empty text when the user cancels; it
    // is called at most once, and not when the dialog is closed from outside.
    AppleTvPinDialog(std::function<void(const QString &pin)> answer, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *pairButton() const { return m_pair; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *problem() const { return m_problem; }

    // Exactly four ASCII digits, after trimming: "0012" is one, "-123" and "+123" are not.
    static bool isValidPin(const QString &text);
    // Closes the dialog without answering (the request ended elsewhere).
    void closeUnanswered();

    void reject() override;

private:
    void submit();

    std::function<void(const QString &)> m_answer;
    QLineEdit *m_field;
    QLabel *m_problem;
    QPushButton *m_pair;
    QPushButton *m_cancel;
};

} // namespace kelzo::appletv
