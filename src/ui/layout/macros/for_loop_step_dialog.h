#pragma once

// The "For Loop Step" dialog: a loop edited on a working copy of its body,
// its variable and its three numbers. "Save" hands a new loop step to onSave;
// every other way out drops the working copy, results of nested dialogs
// included. Editing a row is the page's work (editRequested), which writes
// the result back with setBodyStep.
#include "core/layout/model/layout_macro.h"
#include "ui/layout/macros/step_dialog_frame.h"

#include <functional>

class QVBoxLayout;

namespace kelzo::layout {

class LayoutModel;

class ForLoopStepDialog : public StepDialogFrame
{
    Q_OBJECT
public:
    ForLoopStepDialog(const MacroStep &step, const LayoutModel &layout, const QList<MacroVariable> &macroVariables,
                      std::function<void(const MacroStep &)> onSave, QWidget *parent = nullptr);

    const QList<MacroStep> &body() const { return m_body; }
    void setBodyStep(int position, const MacroStep &step);

Q_SIGNALS:
    void editRequested(int position);

protected:
    void answer() override;

private:
    void drawRows();

    const LayoutModel &m_layout;
    QList<MacroVariable> m_macroVariables;
    std::function<void(const MacroStep &)> m_onSave;
    QList<MacroStep> m_body;
    std::optional<QString> m_variableId;
    QLineEdit *m_count;
    QLineEdit *m_start;
    QLineEdit *m_step;
    QWidget *m_rows;
    QVBoxLayout *m_rowsLayout;
};

} // namespace kelzo::layout
