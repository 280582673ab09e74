#include "ui/layout/editor/dialogs/group_dialog_numbers.h"

#include "core/layout/editor/presets/row_grid_creation.h"

namespace kelzo::layout {

qint64 integerOr(const QString &text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

double numberOr(const QString &text, double fallback)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : fallback;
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
