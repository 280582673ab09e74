#pragma once

// "Create Button Row" / "Create Toggle Row": the row counterpart of the
// button grid dialog, with one count and one spacing.
#include "core/layout/editor/presets/button_row_dialog_result.h"
#include "ui/layout/editor/dialogs/button_group_dialog_base.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

class ButtonRowDialog : public ButtonGroupDialogBase
{
    Q_OBJECT
public:
    ButtonRowDialog(QList<LayoutCommand> commands, RowGridCellControlType cellControlType, QWidget *parent = nullptr);

    // The row of "Create", or none after Cancel, Escape or closing.
    static QCoro::Task<std::optional<ButtonRowDialogResult>> show(QWidget *parent, QList<LayoutCommand> commands,
                                                                  RowGridCellControlType cellControlType);

    std::optional<ButtonRowDialogResult> result() const { return m_result; }
    FormField countField() const { return m_count; }
    FormField cellWidthField() const { return m_cellWidth; }
    FormField cellHeightField() const { return m_cellHeight; }
    FormField spacingField() const { return m_spacing; }

private:
    void submit();

    FormField m_count, m_cellWidth, m_cellHeight, m_spacing;
    std::optional<ButtonRowDialogResult> m_result;
};

} // namespace kelzo::layout
