#include "ui/layout/editor/dialogs/group_dialog_numbers.h"

#include "core/layout/editor/presets/row_grid_creation.h"
#include "ui/widgets/number_field.h"

namespace kelzo::layout {

qint64 integerOr(const QString &text, qint64 fallback)
{
    return typedWholeNumber(text).value_or(fallback);
}

double numberOr(const QString &text, double fallback)
{
    return typedNumber(text).value_or(fallback);
}

QString cellCountProblem(qint64 side, qint64 cells)
{
    if (side < 1)
        return QStringLiteral("Use at least 1");
    if (cells > kRowGridCellLimit)
        return QStringLiteral("Use at most %1 cells").arg(kRowGridCellLimit);
    return {};
}

qint64 gridCellCount(qint64 rows, qint64 columns)
{
    if (rows > kRowGridCellLimit || columns > kRowGridCellLimit)
        return kRowGridCellLimit + 1;
    return rows * columns;
}

} // namespace kelzo::layout
