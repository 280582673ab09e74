/*
 * Runs the shared dropdown form with its label fields switched on and adds the two label values to
 * the common result. A click on the accept button leads to submit(), which stores the result and
 * closes the dialog, or returns early and leaves it open.
 */
#include "ui/layout/editor/dialogs/dropdown_with_label_group_dialog.h"

#include "ui/widgets/exec_for_answer.h"

#include <QPushButton>

namespace kelzo::layout {

DropdownWithLabelGroupDialog::DropdownWithLabelGroupDialog(QList<LayoutCommand> commands, bool isGrid, const LayoutVariables &variables, QWidget *parent)
    : DropdownGroupDialogBase(true, std::move(commands), isGrid, variables, parent)
{
    // The base constructor has already added the buttons, so acceptButton() is set here.
    connect(acceptButton(), &QPushButton::clicked, this, [this] { submit(); });
}

void DropdownWithLabelGroupDialog::submit()
{
    const std::optional<Values> values = validated();
    if (!values)
        return;
    DropdownWithLabelGroupDialogResult result = sharedResult<DropdownWithLabelGroupDialogResult>(*values);
    result.labelTemplate = values->labelTemplate;
    result.labelIndexStartAtOne = values->labelIndexStartAtOne;
    // Stored before accept(), so result() already holds the group when the dialog reports that it
    // finished.
    m_result = result;
    accept();
}

QCoro::Task<std::optional<DropdownWithLabelGroupDialogResult>> DropdownWithLabelGroupDialog::show(QWidget *parent, QList<LayoutCommand> commands, bool isGrid,
                                        LayoutVariables variables)
{
    return execForAnswer(new DropdownWithLabelGroupDialog(std::move(commands), isGrid, variables, parent ? parent->window() : nullptr),
                         &DropdownWithLabelGroupDialog::result);
}

} // namespace kelzo::layout
