#pragma once

// "Matrix preset (dropdown buttons)": the size, cells, shared option range
// and label template of a matrix of dropdown buttons, before it is inserted.
#include "core/layout/editor/presets/matrix_preset_dialog_result.h"
#include "ui/layout/editor/dialogs/group_dialog_shell.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace kelzo {
class SelectableChip;
}

namespace kelzo::layout {

class MatrixPresetDialog : public GroupDialogShell
{
    Q_OBJECT
public:
    explicit MatrixPresetDialog(QWidget *parent = nullptr);

    // The settings of "Insert", or none after Cancel, Escape or closing.
    static QCoro::Task<std::optional<MatrixPresetDialogResult>> show(QWidget *parent);

    std::optional<MatrixPresetDialogResult> result() const { return m_result; }
    FormField rowsField() const { return m_rows; }
    FormField columnsField() const { return m_columns; }
    FormField cellWidthField() const { return m_cellWidth; }
    FormField cellHeightField() const { return m_cellHeight; }
    FormField horizontalGapField() const { return m_horizontalGap; }
    FormField verticalGapField() const { return m_verticalGap; }
    FormField templateField() const { return m_template; }
    SelectableChip *styleChip(MatrixOutputOptionStyle style) const;

private:
    void submit();
    void choose(MatrixOutputOptionStyle style);

    FormField m_rows, m_columns, m_cellWidth, m_cellHeight, m_horizontalGap, m_verticalGap, m_template;
    QList<SelectableChip *> m_chips;
    MatrixOutputOptionStyle m_style = MatrixOutputOptionStyle::zeroToSeven;
    std::optional<MatrixPresetDialogResult> m_result;
};

} // namespace kelzo::layout
