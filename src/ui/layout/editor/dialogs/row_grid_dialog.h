#pragma once

// "Create Row" / "Create Grid": the first step of a row or grid, the kind of
// control in each cell. Buttons and cycle buttons close it at once with an
// intermediate record; dropdowns open their group dialog above it, and it
// closes only when that one returns a group.
#include "core/layout/editor/presets/row_grid_dialog_result.h"
#include "ui/layout/editor/dialogs/dropdown_group_dialog_base.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

class RowGridDialog : public GroupDialogShell
{
    Q_OBJECT
public:
    RowGridDialog(QList<LayoutCommand> commands, bool isGrid, LayoutVariables variables, QWidget *parent = nullptr);

    // The record of "Next", or none after Cancel, Escape or closing.
    static QCoro::Task<std::optional<RowGridDialogResult>> show(QWidget *parent, QList<LayoutCommand> commands,
                                                                bool isGrid, LayoutVariables variables);

    std::optional<RowGridDialogResult> result() const { return m_result; }
    QComboBox *kindChoice() const { return m_kind; }
    QLabel *kindNote() const { return m_note; }
    GroupChildType chosenKind() const;

private:
    QCoro::Task<> next();
    void refreshNote();

    QList<LayoutCommand> m_commands;
    bool m_isGrid;
    LayoutVariables m_variables;
    QComboBox *m_kind;
    QLabel *m_note;
    std::optional<RowGridDialogResult> m_result;
};

// The tap flow of the palette's "Row" and "Grid": the chooser, then for
// buttons and cycle buttons without a command the button grid or row
// dialog. None when any dialog is cancelled or `parent` goes away meanwhile.
QCoro::Task<std::optional<RowGridDialogResult>> runRowOrGridFlow(QWidget *parent, QList<LayoutCommand> commands,
                                                                 LayoutVariables variables, bool isGrid);

} // namespace kelzo::layout
