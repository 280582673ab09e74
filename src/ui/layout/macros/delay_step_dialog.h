#pragma once

// A pause in milliseconds: the "Wait Step" of a macro and its "TCP Delay".
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>

namespace kelzo::layout {

class DelayStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    enum class Kind { wait, tcpDelay };
    DelayStepDialog(Kind kind, qint64 initialMs, std::function<void(qint64)> onSave, QWidget *parent = nullptr);

protected:
    void answer() override;

private:
    std::function<void(qint64)> m_onSave;
    QLineEdit *m_controller;
};

} // namespace kelzo::layout
