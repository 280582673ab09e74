#pragma once

// One labelled text field of the add and edit forms, with the message of its
// last check under it and, for passwords, the eye button that shows the text.
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace kelzo {

class FormField : public QWidget
{
    Q_OBJECT
public:
    enum class Echo { plain, password };

    FormField(const QString &label, const QString &name, Echo echo, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    // Shows the message under the field; empty clears it. True when empty.
    bool setError(const QString &message);
    QString error() const;
    // A locked field is disabled and, for a password, loses its eye button.
    void setLocked(bool locked);
    QToolButton *eyeButton() const { return m_eye; }

Q_SIGNALS:
    // Enter in the field.
    void submitted();

private:
    void showEcho();

    QLineEdit *m_edit;
    QLabel *m_error;
    QToolButton *m_eye = nullptr;
};

} // namespace kelzo
