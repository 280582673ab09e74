#pragma once

// What the dropdown and dropdown-button group dialogs share: the options and
// display labels, the shape (rows × columns, or a count), the command and
// list variable every dropdown gets, and the cell sizes.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_variable.h"
#include "ui/layout/editor/dialogs/group_dialog_shell.h"

#include <memory>
#include <optional>

class QComboBox;
class QCheckBox;

namespace kelzo::layout {

using LayoutVariables = QList<std::shared_ptr<LayoutVariable>>;

class DropdownGroupDialogBase : public GroupDialogShell
{
    Q_OBJECT
public:
    FormField labelTemplateField() const { return m_labelTemplate; }
    QCheckBox *startAtOneBox() const { return m_startAtOne; }
    FormField optionsField() const { return m_options; }
    FormField displayLabelsField() const { return m_displayLabels; }
    FormField rowsField() const { return m_rows; }
    FormField columnsField() const { return m_columns; }
    FormField countField() const { return m_count; }
    QComboBox *commandChoice() const { return m_command; }
    QComboBox *variableChoice() const { return m_variable; }
    FormField widthField() const { return m_width; }
    FormField heightField() const { return m_height; }
    FormField horizontalSpacingField() const { return m_horizontalSpacing; }
    FormField verticalSpacingField() const { return m_verticalSpacing; }

    // The options split at "|", trimmed, empty ones dropped.
    QStringList optionsList() const;
    // None when blank; else split at "|" and trimmed, empty ones kept.
    std::optional<QStringList> displayLabelsList() const;

protected:
    DropdownGroupDialogBase(bool withLabel, QList<LayoutCommand> commands, bool isGrid, const LayoutVariables &variables,
                            QWidget *parent);

    // The form's values once "Create" validated them; none while a field fails.
    struct Values
    {
        qint64 count = 0, rows = 0, columns = 0;
        QString labelTemplate;
        QStringList options;
        std::optional<QStringList> displayLabels;
        std::optional<LayoutCommand> command;
        std::shared_ptr<const LayoutVariable> variable;
        double width = 0, height = 0, horizontalSpacing = 0, verticalSpacing = 0;
        bool labelIndexStartAtOne = true;
    };
    std::optional<Values> validated();
    // A result with the fields both dialogs return, from the validated values.
    template <typename Result>
    static Result sharedResult(const Values &values)
    {
        Result result;
        result.count = values.count;
        result.rows = values.rows;
        result.columns = values.columns;
        result.options = values.options;
        result.optionsDisplayLabels = values.displayLabels;
        result.command = values.command;
        result.variable = values.variable;
        result.cellWidth = values.width;
        result.cellHeight = values.height;
        result.horizontalSpacing = values.horizontalSpacing;
        result.verticalSpacing = values.verticalSpacing;
        return result;
    }

private:
    bool m_withLabel;
    bool m_isGrid;
    QList<LayoutCommand> m_commands;
    LayoutVariables m_listVariables;
    FormField m_labelTemplate, m_options, m_displayLabels, m_rows, m_columns, m_count;
    FormField m_width, m_height, m_horizontalSpacing, m_verticalSpacing;
    QCheckBox *m_startAtOne = nullptr;
    QComboBox *m_command = nullptr;
    QComboBox *m_variable = nullptr;
    // The last count text that parsed.
    qint64 m_rowsValue = 4, m_columnsValue = 4, m_countValue = 8;
};

} // namespace kelzo::layout
