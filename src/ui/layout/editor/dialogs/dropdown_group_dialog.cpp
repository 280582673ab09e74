/*
 * Adds only the closing step to the shared dropdown form: a click on the accept button validates
 * the fields, builds the result from them and accepts. When validated() returns nothing, the
 * dialog stays open and no result is stored.
 */
#include "ui/layout/editor/dialogs/dropdown_group_dialog.h"

#include "ui/widgets/exec_for_answer.h"

#include <QPushButton>

namespace kelzo::layout {

DropdownGroupDialog::DropdownGroupDialog(QList<LayoutCommand> commands, bool isGrid, const LayoutVariables &variables, QWidget *parent)
    : DropdownGroupDialogBase(false, std::move(commands), isGrid, variables, parent)
{
    connect(acceptButton(), &QPushButton::clicked, this, [this] { submit(); });
}

void DropdownGroupDialog::submit()
{
    const std::optional<Values> values = validated();
    if (!values)
        return;
    // Set before accept(), because show() hands out result() once the dialog has ended.
    m_result = sharedResult<DropdownGroupDialogResult>(*values);
    accept();
}

QCoro::Task<std::optional<DropdownGroupDialogResult>> DropdownGroupDialog::show(QWidget *parent, QList<LayoutCommand> commands, bool isGrid,
                                        LayoutVariables variables)
{
    return execForAnswer(new DropdownGroupDialog(std::move(commands), isGrid, variables, parent ? parent->window() : nullptr),
                         &DropdownGroupDialog::result);
}

} // namespace kelzo::layout
