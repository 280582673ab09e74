#pragma once

// A TCP wait-for step: wait until the received text matches a pattern, for
// at most a time-out. It answers a new map with only its own keys.
#include "core/common/json.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>

namespace kelzo::layout {

class TcpWaitForStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    TcpWaitForStepDialog(const std::optional<Json> &initialParams, std::function<void(const Json &)> onSave,
                         QWidget *parent = nullptr);

protected:
    void answer() override;

private:
    std::function<void(const Json &)> m_onSave;
    QLineEdit *m_patternController;
    QLineEdit *m_targetController;
    QLineEdit *m_portController;
    QLineEdit *m_timeoutController;
};

} // namespace kelzo::layout
