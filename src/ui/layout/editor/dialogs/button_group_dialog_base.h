/*
 * Declares the base on which a dialog for a group of buttons is built: the derived class passes in
 * its wording and the commands, adds its own fields, and reads the shared choices back through the
 * protected methods when it is accepted. The commands and the cell kind are fixed at construction,
 * and so is the set of widgets that exist. The public accessors return those widgets directly, and
 * some are null depending on these two inputs.
 */
#pragma once

// What the button grid and button row dialogs share: the mode line, the
// optional command with its template box, and the cycle states.
#include "core/layout/editor/presets/row_grid_cell_control_type.h"
#include "core/layout/model/layout_command.h"
#include "ui/layout/editor/dialogs/group_dialog_shell.h"

#include <optional>

class QComboBox;
class QFrame;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::layout {

// The non-empty trimmed lines when there are at least two, else the fallback.
QStringList parseMultilineStates(const QString &text, const QStringList &fallback);

class ButtonGroupDialogBase : public GroupDialogShell
{
    Q_OBJECT
public:
    // Null when the dialog was built without commands. noCommandsNote() is null in the opposite
    // case, so exactly one of the two is set.
    QComboBox *commandChoice() const { return m_command; }
    QLabel *noCommandsNote() const { return m_noCommands; }
    QLabel *templatePreview() const { return m_template; }
    QLabel *targetPreview() const { return m_target; }
    // The two state fields are filled in only when isCycle() is true; otherwise they stay
    // default-constructed.
    FormField stateLabelsField() const { return m_stateLabels; }
    FormField stateValuesField() const { return m_stateValues; }
    // Null unless isCycle() is true; seedEdgeCommands() covers that case.
    ToggleSwitch *seedSwitch() const { return m_seed; }

protected:
    struct Texts
    {
        // commandHelp is placed after "Optional: " and so starts in lower case; noCommands gets a
        // warning sign in front.
        QString objectName, title, note, commandNote, commandHelp, noCommands;
        int contentWidth = 500;
    };
    ButtonGroupDialogBase(const Texts &texts, QList<LayoutCommand> commands, RowGridCellControlType cellControlType,
                          QWidget *parent);

    bool isCycle() const { return m_cellControlType == RowGridCellControlType::toggleButton; }
    RowGridCellControlType cellControlType() const { return m_cellControlType; }
    std::optional<LayoutCommand> selectedCommand() const;
    QStringList stateLabels() const;
    QStringList stateValues() const;
    bool seedEdgeCommands() const;

private:
    void refreshPreview();

    // Must keep the order of the combo box entries, as the selection is looked up by position.
    QList<LayoutCommand> m_commands;
    RowGridCellControlType m_cellControlType;
    QComboBox *m_command = nullptr;
    QLabel *m_noCommands = nullptr;
    QFrame *m_previewBox = nullptr;
    QLabel *m_template = nullptr;
    QLabel *m_target = nullptr;
    FormField m_stateLabels, m_stateValues;
    ToggleSwitch *m_seed = nullptr;
};

} // namespace kelzo::layout
