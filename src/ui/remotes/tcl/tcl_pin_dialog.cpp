/*
 * Shows a modal box with one code field and a Pair button. Return in the field and a click on the
 * button both lead to pair(), which hands the text to the callback given at construction and then
 * accepts the dialog.
 */
#include "ui/remotes/tcl/tcl_pin_dialog.h"

#include "ui/base/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::tcl {

TclPinDialog::TclPinDialog(std::function<void(const QString &code)> onPair, QWidget *parent)
    : QDialog(parent), m_onPair(std::move(onPair))
{
    setObjectName(QStringLiteral("tclPinDialog"));
    setWindowTitle(QStringLiteral("Google TV pairing code"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("tclPinField"));
    m_field->setPlaceholderText(QStringLiteral("6 characters from the TV"));
    m_field->setMaxLength(6);
    m_field->setMinimumWidth(260);
    m_field->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText);
    // The code is shown in capitals; what is typed follows.
    connect(m_field, &QLineEdit::textEdited, m_field, [this](const QString &text) {
        // setText() moves the cursor to the end, so its place is kept and put back for edits in
        // the middle. It does not emit textEdited, so this handler does not call itself.
        const int cursor = m_field->cursorPosition();
        m_field->setText(text.toUpper());
        m_field->setCursorPosition(cursor);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &TclPinDialog::pair);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pair = new QPushButton(QStringLiteral("Pair"), this);
    m_pair->setObjectName(QStringLiteral("tclPinPair"));
    // As an auto-default button it would also be clicked by Return in the field, on top of
    // returnPressed.
    m_pair->setAutoDefault(false);
    setAccent(m_pair);
    connect(m_pair, &QPushButton::clicked, this, &TclPinDialog::pair);
    buttons->addWidget(m_pair);
    column->addLayout(buttons);
    m_field->setFocus(Qt::OtherFocusReason);
}

void TclPinDialog::pair()
{
    // Once accepted the dialog is hidden, so a second trigger hands over nothing.
    if (!isVisible())
        return;
    const std::function<void(const QString &)> onPair = m_onPair;
    const QString code = m_field->text();
    if (onPair)
        onPair(code);
    accept();
}

} // namespace kelzo::tcl
