#pragma once

// Asks for the pairing code a Google TV shows. It has no cancel: it closes
// through "Pair" only, which hands the code over when one is still wanted.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace kelzo::tcl {

class TclPinDialog : public QDialog
{
    Q_OBJECT
public:
    TclPinDialog(std::function<void(const QString &code)> onPair, QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QPushButton *pairButton() const { return m_pair; }

    void pair();

public Q_SLOTS:
    // Escape and the window's close button leave it open.
    void reject() override {}

private:
    std::function<void(const QString &)> m_onPair;
    QLineEdit *m_field;
    QPushButton *m_pair;
};

} // namespace kelzo::tcl
