#include "ui/layout/macros/delay_step_dialog.h"

#include "core/layout/macros/macro_step_values.h"

#include <QLineEdit>

namespace kelzo::layout {

DelayStepDialog::DelayStepDialog(Kind kind, qint64 initialMs, std::function<void(qint64)> onSave, QWidget *parent)
    : StepDialogFrame(kind == Kind::wait ? tr("Wait Step") : tr("TCP Delay"), 0, parent), m_onSave(std::move(onSave))
{
    setObjectName(kind == Kind::wait ? QStringLiteral("waitStepDialog") : QStringLiteral("tcpDelayStepDialog"));
    m_controller = addTextField(QStringLiteral("delayField"), tr("Delay (milliseconds)"), QString::number(initialMs));
    m_controller->setInputMethodHints(Qt::ImhDigitsOnly);
    finishButtons();
}

void DelayStepDialog::answer()
{
    if (m_onSave)
        m_onSave(MacroStepValues::millisecondsOr(m_controller->text(), 1000));
}

} // namespace kelzo::layout
