#pragma once

// "Control type per command": the control each command becomes when it is
// put on a layout page, one dropdown per command and "Set all to:" chips.
#include "core/layout/kits/command_grid_params.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <optional>

class QComboBox;

namespace kelzo::layout {

struct InsertCommandsCustomizeRow
{
    QString commandId;
    QString name;
    InsertCommandCellType cellType = InsertCommandCellType::button;
};

class InsertCommandsCustomizeDialog : public QDialog
{
    Q_OBJECT
public:
    InsertCommandsCustomizeDialog(const QList<InsertCommandsCustomizeRow> &rows, QWidget *parent = nullptr);

    // One row per command, each a button.
    static QList<InsertCommandsCustomizeRow> rowsFromCommands(const QList<LayoutCommand> &commands);
    // The type of every command id after "Continue"; none after "Cancel" or a
    // dismissal. The rows are read before the dialog opens.
    static QCoro::Task<std::optional<QHash<QString, InsertCommandCellType>>>
    ask(QWidget *context, const QList<InsertCommandsCustomizeRow> &rows);

    const QHash<QString, InsertCommandCellType> &types() const { return m_types; }
    void setAll(InsertCommandCellType type);

private:
    QHash<QString, InsertCommandCellType> m_types;
    QList<std::pair<QString, QComboBox *>> m_choices;
};

} // namespace kelzo::layout
