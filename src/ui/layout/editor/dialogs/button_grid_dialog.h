#pragma once

// "Create Button Grid" / "Create Toggle Grid": the command, cycle states,
// dimensions and cells of a grid of buttons or cycle buttons, the label
// template and how each axis turns a cell's row and column into values.
#include "core/layout/editor/presets/button_grid_dialog_result.h"
#include "ui/layout/editor/dialogs/button_group_dialog_base.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

enum class ValueSourceType { indexRange, listValues };

// Counting from `start` (direct from 0, else offset), or picking from the
// pipe-separated list exactly as typed.
IndexMapping buildIndexMapping(const QString &indexName, qint64 start, const QString &listText,
                               const QString &placeholderName, ValueSourceType source);

class ButtonGridDialog : public ButtonGroupDialogBase
{
    Q_OBJECT
public:
    ButtonGridDialog(QList<LayoutCommand> commands, RowGridCellControlType cellControlType,
                     QWidget *parent = nullptr);

    // The grid of "Create", or none after Cancel, Escape or closing.
    static QCoro::Task<std::optional<ButtonGridDialogResult>> show(QWidget *parent, QList<LayoutCommand> commands,
                                                                   RowGridCellControlType cellControlType);

    std::optional<ButtonGridDialogResult> result() const { return m_result; }

    struct Axis
    {
        FormField placeholder;
        QComboBox *source = nullptr;
        QWidget *rangeBox = nullptr;
        FormField start;
        FormField end;
        QLabel *firstCell = nullptr;
        QWidget *listBox = nullptr;
        FormField values;
        QLabel *valuesPreview = nullptr;
    };
    const Axis &rowAxis() const { return m_row; }
    const Axis &columnAxis() const { return m_column; }
    FormField rowsField() const { return m_rows; }
    FormField columnsField() const { return m_columns; }
    FormField cellWidthField() const { return m_cellWidth; }
    FormField cellHeightField() const { return m_cellHeight; }
    FormField horizontalSpacingField() const { return m_horizontalSpacing; }
    FormField verticalSpacingField() const { return m_verticalSpacing; }
    FormField labelTemplateField() const { return m_labelTemplate; }
    ToggleSwitch *linearSwitch() const { return m_linear; }
    FormField linearPlaceholderField() const { return m_linearPlaceholder; }
    FormField linearStartField() const { return m_linearStart; }

private:
    Axis buildAxis(const QString &section, const QString &placeholder, const QString &name);
    void refreshAxis(Axis &axis);
    void submit();

    Axis m_row, m_column;
    FormField m_rows, m_columns, m_cellWidth, m_cellHeight, m_horizontalSpacing, m_verticalSpacing;
    FormField m_labelTemplate, m_linearPlaceholder, m_linearStart;
    ToggleSwitch *m_linear = nullptr;
    QWidget *m_linearFields = nullptr;
    std::optional<ButtonGridDialogResult> m_result;
};

} // namespace kelzo::layout
