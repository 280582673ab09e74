#include "ui/layout/editor/dialogs/dropdown_group_dialog.h"

#include "ui/widgets/confirmation_dialog.h"

#include <QPointer>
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
    DropdownGroupDialogResult result;
    result.count = values->count;
    result.rows = values->rows;
    result.columns = values->columns;
    result.options = values->options;
    result.optionsDisplayLabels = values->displayLabels;
    result.command = values->command;
    result.variable = values->variable;
    result.cellWidth = values->width;
    result.cellHeight = values->height;
    result.horizontalSpacing = values->horizontalSpacing;
    result.verticalSpacing = values->verticalSpacing;
    m_result = result;
    accept();
}

QCoro::Task<std::optional<DropdownGroupDialogResult>> DropdownGroupDialog::show(QWidget *parent, QList<LayoutCommand> commands, bool isGrid,
                                        LayoutVariables variables)
{
    QPointer<DropdownGroupDialog> dialog = new DropdownGroupDialog(std::move(commands), isGrid, variables, parent ? parent->window() : nullptr);
    std::optional<DropdownGroupDialogResult> result;
    connect(dialog, &QDialog::finished, dialog, [&result, dialog] {
        if (dialog)
            result = dialog->result();
    });
    co_await execAsync(dialog);
    co_return result;
}

} // namespace kelzo::layout
