/*
 * Collects the PIN and passes it to one callback. Submitting, cancelling and closing from outside
 * all empty m_answer before the dialog closes, so whichever comes first settles the outcome and a
 * later one finds nothing to call.
 */
#include "ui/remotes/appletv/apple_tv_pin_dialog.h"

#include "ui/base/theme.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace kelzo::appletv {

AppleTvPinDialog::AppleTvPinDialog(std::function<void(const QString &)> answer, QWidget *parent)
    : QDialog(parent), m_answer(std::move(answer))
{
    setObjectName(QStringLiteral("appleTvPinDialog"));
    setWindowTitle(QStringLiteral("Apple TV pairing PIN"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Apple TV pairing PIN"), this);
    setTextRole(title, TextRole::titleMedium);
    layout->addWidget(title);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("appleTvPinField"));
    m_field->setMaxLength(4);
    m_field->setPlaceholderText(QStringLiteral("4-digit PIN from the TV"));
    // The hint only steers on-screen keyboards; letters can still be typed, so submit() checks the
    // text.
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_field->setMinimumWidth(240);
    layout->addWidget(m_field);

    m_problem = new QLabel(QStringLiteral("Enter the 4 digits shown on the Apple TV."), this);
    m_problem->setObjectName(QStringLiteral("appleTvPinProblem"));
    setTextRole(m_problem, TextRole::fieldError);
    m_problem->hide();
    layout->addWidget(m_problem);
    // The first edit after a rejected PIN takes the message away again.
    connect(m_field, &QLineEdit::textEdited, m_problem, &QWidget::hide);

    const DialogButtons buttons = addDialogButtons(this, layout, QStringLiteral("Pair"));
    m_pair = buttons.accept;
    m_cancel = buttons.reject;
    connect(m_pair, &QPushButton::clicked, this, &AppleTvPinDialog::submit);
    m_field->setFocus(Qt::OtherFocusReason);
}

bool AppleTvPinDialog::isValidPin(const QString &text)
{
    const QString pin = text.trimmed();
    if (pin.size() != 4)
        return false;
    // The explicit range accepts ASCII digits only; QChar::isDigit would also let through digits
    // of other scripts.
    for (const QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void AppleTvPinDialog::submit()
{
    const QString pin = m_field->text().trimmed();
    if (!isValidPin(pin)) {
        m_problem->show();
        m_field->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Taken out before accept(), whose signals may lead back here. After closing, only the local
    // callback and PIN are used, so the answer does not depend on the dialog's members.
    const auto answer = std::exchange(m_answer, nullptr);
    accept();
    if (answer)
        answer(pin);
}

// An empty text tells the receiver that the user cancelled; Escape ends here too.
void AppleTvPinDialog::reject()
{
    const auto answer = std::exchange(m_answer, nullptr);
    QDialog::reject();
    if (answer)
        answer(QString());
}

void AppleTvPinDialog::closeUnanswered()
{
    // Dropping the callback first keeps the close silent, and calling the base directly passes by
    // the override that would answer.
    m_answer = nullptr;
    QDialog::reject();
}

} // namespace kelzo::appletv
