#pragma once

// What the dialogs that put commands on a layout page read from their
// fields: the grid's shape from the count and its mode, the preview line,
// the summary of control types, the checks of the size fields and of the
// dropdown settings, and the ids of one insert.
#include "core/layout/kits/command_grid_params.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

enum class GridAxisMode { fixedColumns, fixedRows };

struct CommandGridShape
{
    qint64 columns = 0;
    qint64 rows = 0;
    bool operator==(const CommandGridShape &other) const = default;
};

QString insertCommandCellTypeLabel(InsertCommandCellType type);
// The four types in the order the dialogs offer them.
QList<InsertCommandCellType> insertCommandCellTypes();

// The count is the trimmed text as a whole number; the other side is the
// smallest that holds every command. 0 by 0 without commands or count.
CommandGridShape computeCommandGrid(qsizetype commandCount, const QString &countText, GridAxisMode mode);
// "Grid: 3 × 4 (10 commands) (2 empty slots at end)".
QString commandGridPreviewLine(const CommandGridShape &shape, qsizetype commandCount);
// "3× Button, 1× Dropdown", the types in their offered order.
QString summarizeCellTypes(const QList<InsertCommandCellType> &types);
// "10 commands", "1 command".
QString commandCountText(qsizetype count);

struct InsertFieldTexts
{
    QString count;
    QString width;
    QString height;
    QString horizontalSpacing;
    QString verticalSpacing;
};

struct InsertFieldErrors
{
    std::optional<QString> count;
    std::optional<QString> width;
    std::optional<QString> height;
    std::optional<QString> horizontalSpacing;
    std::optional<QString> verticalSpacing;
    bool any() const { return count || width || height || horizontalSpacing || verticalSpacing; }
};

InsertFieldErrors checkInsertFields(const InsertFieldTexts &texts);
// The trimmed text as a finite number, else the fallback.
double insertNumberOr(const QString &text, double fallback);

struct DropdownInsertSettings
{
    QStringList options;
    std::optional<QStringList> menuLabels;
    QString initialValue;
};

// The dropdown block read for an insert, or the message that refuses it.
struct DropdownInsertReading
{
    std::optional<DropdownInsertSettings> settings;
    QString error;
};

DropdownInsertReading readDropdownInsertSettings(const QString &optionsText, const QString &labelsText,
                                                 const QString &initialText);

bool hasDropdownCell(const QList<InsertCommandCellType> &types);
bool hasLabelledDropdownCell(const QList<InsertCommandCellType> &types);
bool allButtonCells(const QList<InsertCommandCellType> &types);

// The ids of one insert: the milliseconds since the epoch, "_" and a counter
// from 0.
class InsertIdSource
{
public:
    QString next();
    void reset() { m_counter = 0; }

private:
    qint64 m_counter = 0;
};

} // namespace kelzo::layout
