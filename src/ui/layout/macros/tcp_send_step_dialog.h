#pragma once

// A TCP send step: a layout command of protocol TCP, or a payload typed into
// the step (sent exactly as typed).
#include "core/layout/model/layout_command.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>

namespace kelzo::layout {

class TcpSendStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    // onSave gets the command id (none for an inline payload) and the map.
    TcpSendStepDialog(const QList<LayoutCommand> &commands, const std::optional<Json> &initialParams,
                      const std::optional<QString> &initialCommandId,
                      std::function<void(const std::optional<QString> &, const Json &)> onSave, QWidget *parent = nullptr);

protected:
    void answer() override;

private:
    std::function<void(const std::optional<QString> &, const Json &)> m_onSave;
    std::optional<QString> m_selectedCommandId;
    QLineEdit *m_payloadController;
    QLineEdit *m_targetController;
    QLineEdit *m_portController;
};

} // namespace kelzo::layout
