#pragma once

// Typing on a TCL / Google TV set: a field whose text goes out in one piece
// (ADB text input, or the Android TV protocol's editor when that is the
// transport), and the set's Backspace and Enter keys. One send at a time.
#include <QColor>
#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kelzo {
class BusySpinner;
}

namespace kelzo::tcl {

class TclRemoteController;

class TclKeyboardSheet : public QDialog
{
    Q_OBJECT
public:
    TclKeyboardSheet(QPointer<TclRemoteController> controller, QColor accentColor, QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *backspaceButton() const { return m_backspace; }
    QToolButton *enterButton() const { return m_enter; }
    bool busy() const { return m_busy; }

    static constexpr int kBackspaceCode = 67;
    static constexpr int kEnterCode = 66;
    static constexpr int kEnterLanCode = 15;

    void send();
    void sendBackspace();
    void sendEnter();

private:
    void setBusy(bool busy);

    QPointer<TclRemoteController> m_controller;
    QLineEdit *m_field;
    QToolButton *m_send;
    BusySpinner *m_spinner;
    QToolButton *m_backspace;
    QToolButton *m_enter;
    bool m_busy = false;

    friend struct TclKeyboardSheetAccess;
};

TclKeyboardSheet *showTclKeyboardSheet(QWidget *page, QPointer<TclRemoteController> controller);

} // namespace kelzo::tcl
