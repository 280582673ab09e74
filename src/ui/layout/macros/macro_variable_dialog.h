#pragma once

// "Edit Macro Variable": the name, initial value and placeholder mapping of
// one of the macro's own variables.
#include "core/layout/model/layout_macro.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>

namespace kelzo::layout {

class MacroVariableDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    MacroVariableDialog(const MacroVariable &variable, std::function<void(const MacroVariable &)> onSave,
                        QWidget *parent = nullptr);

protected:
    void answer() override;

private:
    MacroVariable m_variable;
    std::function<void(const MacroVariable &)> m_onSave;
    QLineEdit *m_name;
    QLineEdit *m_initial;
    QLineEdit *m_placeholder;
};

} // namespace kelzo::layout
