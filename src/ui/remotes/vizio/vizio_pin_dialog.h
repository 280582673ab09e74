#pragma once

// The dialog that asks for the PIN a Vizio TV shows while pairing. It takes
// digits and Enter and stays open until Pair or Cancel: neither a click
// outside nor Escape closes it.
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace kelzo::vizio {

class VizioPinDialog : public QDialog
{
    Q_OBJECT
public:
    VizioPinDialog(std::function<void(const QString &pin)> onPair, std::function<void()> onCancel,
                   QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *pairButton() const { return m_pair; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void finish(bool pair, const QString &pin);

    std::function<void(const QString &)> m_onPair;
    std::function<void()> m_onCancel;
    QLineEdit *m_field;
    QPushButton *m_pair;
    QPushButton *m_cancel;
    bool m_finishing = false;
};

} // namespace kelzo::vizio
