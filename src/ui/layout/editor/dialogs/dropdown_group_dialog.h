#pragma once

// "Create Dropdown ..." for a row or grid of the dropdowns: every cell gets the same
// options, display labels, command and variable.
#include "core/layout/editor/presets/dropdown_group_dialog_result.h"
#include "ui/layout/editor/dialogs/dropdown_group_dialog_base.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

class DropdownGroupDialog : public DropdownGroupDialogBase
{
    Q_OBJECT
public:
    DropdownGroupDialog(QList<LayoutCommand> commands, bool isGrid, const LayoutVariables &variables, QWidget *parent = nullptr);

    // The group of "Create", or none after Cancel, Escape or closing.
    static QCoro::Task<std::optional<DropdownGroupDialogResult>> show(QWidget *parent, QList<LayoutCommand> commands, bool isGrid,
                                               LayoutVariables variables);

    std::optional<DropdownGroupDialogResult> result() const { return m_result; }

private:
    void submit();

    std::optional<DropdownGroupDialogResult> m_result;
};

} // namespace kelzo::layout
