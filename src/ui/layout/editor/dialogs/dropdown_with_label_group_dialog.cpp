#include "ui/layout/editor/dialogs/dropdown_with_label_group_dialog.h"

#include "ui/widgets/confirmation_dialog.h"

#include <QPointer>
#include <QPushButton>

namespace kelzo::layout {

DropdownWithLabelGroupDialog::DropdownWithLabelGroupDialog(QList<LayoutCommand> commands, bool isGrid, const LayoutVariables &variables, QWidget *parent)
    : DropdownGroupDialogBase(true, std::move(commands), isGrid, variables, parent)
{
    connect(acceptButton(), &QPushButton::clicked, this, [this] { submit(); });
}

void DropdownWithLabelGroupDialog::submit()
{
    const std::optional<Values> values = validated();
    if (!values)
        return;
    DropdownWithLabelGroupDialogResult result;
    result.count = values->count;
    result.rows = values->rows;
    result.columns = values->columns;
    result.labelTemplate = values->labelTemplate;
    result.options = values->options;
    result.optionsDisplayLabels = values->displayLabels;
    result.command = values->command;
    result.variable = values->variable;
    result.cellWidth = values->width;
    result.cellHeight = values->height;
    result.horizontalSpacing = values->horizontalSpacing;
    result.verticalSpacing = values->verticalSpacing;
    result.labelIndexStartAtOne = values->labelIndexStartAtOne;
    m_result = result;
    accept();
}

QCoro::Task<std::optional<DropdownWithLabelGroupDialogResult>> DropdownWithLabelGroupDialog::show(QWidget *parent, QList<LayoutCommand> commands, bool isGrid,
                                        LayoutVariables variables)
{
    QPointer<DropdownWithLabelGroupDialog> dialog = new DropdownWithLabelGroupDialog(std::move(commands), isGrid, variables, parent ? parent->window() : nullptr);
    std::optional<DropdownWithLabelGroupDialogResult> result;
    connect(dialog, &QDialog::finished, dialog, [&result, dialog] {
        if (dialog)
            result = dialog->result();
    });
    co_await execAsync(dialog);
    co_return result;
}

} // namespace kelzo::layout
