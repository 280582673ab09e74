#pragma once

// Typing into a Roku's own on-screen keyboard: keys that each send one ECP
// literal character or key, and a field whose text goes out as literal
// characters one after the other. The dialog around it also sends the
// characters typed on the computer's keyboard while the field is not focused.
#include <QAbstractButton>
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>

class QLineEdit;
class QPushButton;

namespace kelzo::roku {

class RokuRemoteController;

// One key of the keyboard: a rounded key, 40 high, its label scaled to fit.
class RokuKeyCap : public QAbstractButton
{
    Q_OBJECT
public:
    RokuKeyCap(const QString &label, QWidget *parent = nullptr);
    void setHighlighted(bool highlighted, const QColor &color = QColor());
    bool highlighted() const { return m_highlighted; }
    QSize sizeHint() const override { return {36, 44}; }
    QSize minimumSizeHint() const override { return {20, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_highlighted = false;
    QColor m_color;
};

using RokuErrorHandler = std::function<void(const std::exception &error)>;

class RokuKeyboardPad : public QWidget
{
    Q_OBJECT
public:
    RokuKeyboardPad(QPointer<RokuRemoteController> controller, bool enabled, QColor accentColor, RokuErrorHandler onError,
                    QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *sendButton() const { return m_send; }
    // The key of a character ("q", "1", "@"), or "shift", "space", "Backspace", "Enter", "Search".
    RokuKeyCap *key(const QString &name) const;
    bool shift() const { return m_shift; }

    // One literal character, or one ECP key by name; a failure goes to the error handler.
    void sendLiteral(const QString &character);
    void sendName(const QString &name);
    void sendPasted();

    static QString hintText();
    static QString nothingToSendText();
    // Code points of 32 and above.
    static int printableCount(const QString &text);

private:
    QString displayChar(const QString &character) const;
    QString sendChar(const QString &character) const;
    void setShift(bool on);

    QPointer<RokuRemoteController> m_controller;
    QColor m_accent;
    RokuErrorHandler m_onError;
    QLineEdit *m_field;
    QPushButton *m_send;
    QList<QPair<QString, RokuKeyCap *>> m_letterKeys;
    RokuKeyCap *m_shiftKey = nullptr;
    bool m_shift = false;
};

class RokuKeyboardDialog : public QDialog
{
    Q_OBJECT
public:
    RokuKeyboardDialog(QPointer<RokuRemoteController> controller, QColor accentColor, RokuErrorHandler onError,
                       QWidget *parent);
    RokuKeyboardPad *pad() const { return m_pad; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    RokuKeyboardPad *m_pad;
};

// Opens the keyboard over `parent`; the caller does not wait for it.
RokuKeyboardDialog *showRokuKeyboardSheet(QWidget *parent, QPointer<RokuRemoteController> controller,
                                          QColor accentColor, RokuErrorHandler onError);

} // namespace kelzo::roku
