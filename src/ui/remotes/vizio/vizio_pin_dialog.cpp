/*
 * Asks for a PIN and reports exactly one answer. The buttons and Return in the field lead to
 * finish(), which closes the dialog and then calls either the pair or the cancel callback. The key
 * and close handlers turn away the other ways out, and m_finishing tells them and finish() that an
 * answer has been given.
 */
#include "ui/remotes/vizio/vizio_pin_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kelzo::vizio {

VizioPinDialog::VizioPinDialog(std::function<void(const QString &)> onPair, std::function<void()> onCancel,
                               QWidget *parent)
    : QDialog(parent), m_onPair(std::move(onPair)), m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("vizioPinDialog"));
    setWindowTitle(QStringLiteral("Vizio pairing PIN"));
    setModal(true);
    setMinimumWidth(320);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Vizio pairing PIN"), this);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("vizioPinField"));
    m_field->setPlaceholderText(QStringLiteral("PIN shown on the TV"));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    // Digits, with the blanks a pasted code may carry around it.
    m_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\s*[0-9]*\\s*")), m_field));
    layout->addWidget(m_field);

    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Pair"));
    m_pair = buttons.accept;
    m_cancel = buttons.reject;
    m_pair->setObjectName(QStringLiteral("vizioPairButton"));
    m_cancel->setObjectName(QStringLiteral("vizioCancelButton"));
    // Cancel also tells the client, so it goes through finish() like Pair.
    disconnect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text goes out untrimmed: " 1234 " passes the validator and reaches the callback with its
    // blanks. An empty field passes too.
    connect(m_pair, &QPushButton::clicked, this, [this] { finish(true, m_field->text()); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false, QString()); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { finish(true, m_field->text()); });
    m_field->setFocus();
}

void VizioPinDialog::finish(bool pair, const QString &pin)
{
    // Return in the field can travel on to the dialog after returnPressed and press a button as
    // well. The flag is not reset, so just the first answer counts.
    if (m_finishing)
        return;
    m_finishing = true;
    // Closed first: the answer may start the next wait, which opens a new dialog.
    const auto onPair = m_onPair;
    // Local copies, so the calls below do not depend on the dialog's members once it has closed.
    const auto onCancel = m_onCancel;
    if (pair)
        accept();
    else
        QDialog::reject();
    if (pair && onPair)
        onPair(pin);
    else if (!pair && onCancel)
        onCancel();
}

void VizioPinDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would turn Escape into reject(), which closes without calling either callback.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // With the focus in the field, returnPressed has the key already; this branch serves the rest
    // of the dialog, where anything but Cancel counts as Pair.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_field->hasFocus()) {
        // Enter on a button presses that button, nothing else.
        if (m_cancel->hasFocus())
            m_cancel->click();
        else
            m_pair->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void VizioPinDialog::closeEvent(QCloseEvent *event)
{
    // The window's close button arrives here with no answer given, so it is turned down and the
    // pairing keeps waiting.
    if (!m_finishing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace kelzo::vizio
