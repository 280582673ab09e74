#pragma once

// "Create Dropdown ..." for a row or grid of the dropdown buttons (labelled dropdowns): every cell gets the same
// options, display labels, command and variable.
#include "core/layout/editor/presets/dropdown_with_label_group_dialog_result.h"
#include "ui/layout/editor/dialogs/dropdown_group_dialog_base.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

class DropdownWithLabelGroupDialog : public DropdownGroupDialogBase
{
    Q_OBJECT
public:
    DropdownWithLabelGroupDialog(QList<LayoutCommand> commands, bool isGrid, const LayoutVariables &variables, QWidget *parent = nullptr);

    // The group of "Create", or none after Cancel, Escape or closing.
    static QCoro::Task<std::optional<DropdownWithLabelGroupDialogResult>> show(QWidget *parent, QList<LayoutCommand> commands, bool isGrid,
                                               LayoutVariables variables);

    std::optional<DropdownWithLabelGroupDialogResult> result() const { return m_result; }

private:
    void submit();

    std::optional<DropdownWithLabelGroupDialogResult> m_result;
};

} // namespace kelzo::layout
