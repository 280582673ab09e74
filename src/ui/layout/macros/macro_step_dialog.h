#pragma once

// A nested-macro step: which other macro of the layout to run.
#include "core/layout/model/layout_macro.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>

namespace kelzo::layout {

class MacroStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    // The caller leaves the macro being edited out of macros.
    MacroStepDialog(const QList<LayoutMacro> &macros, const std::optional<QString> &initialMacroId,
                    std::function<void(const QString &)> onSave, QWidget *parent = nullptr);

protected:
    void answer() override;

private:
    void refreshSave();

    std::function<void(const QString &)> m_onSave;
    std::optional<QString> m_selectedMacroId;
};

} // namespace kelzo::layout
