#pragma once

// A TCP capture step: store the received text, optionally narrowed by a
// pattern, into a layout variable (macro variables cannot receive it).
#include "core/layout/model/layout_variable.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>
#include <memory>

namespace kelzo::layout {

class TcpCaptureStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    TcpCaptureStepDialog(const QList<std::shared_ptr<LayoutVariable>> &layoutVariables,
                         const std::optional<Json> &initialParams, std::function<void(const Json &)> onSave,
                         QWidget *parent = nullptr);

protected:
    void answer() override;

private:
    std::function<void(const Json &)> m_onSave;
    std::optional<QString> m_captureVariableId;
    QLineEdit *m_patternController;
    QLineEdit *m_targetController;
    QLineEdit *m_portController;
};

} // namespace kelzo::layout
