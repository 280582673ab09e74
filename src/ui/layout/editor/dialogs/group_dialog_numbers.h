#pragma once

// Number fields of the group dialogs: the typed text read as a number, in the
// C form or the user's (ui/widgets/number_field.h), with the fallback the
// field takes when the text does not parse.
#include <QString>

namespace kelzo::layout {

qint64 integerOr(const QString &text, qint64 fallback);
double numberOr(const QString &text, double fallback);
// "Use at least 1" below one cell (row, column), "Use at most 2000 cells"
// above the row and grid limit, or nothing.
QString cellCountProblem(qint64 side, qint64 cells);
// rows × columns, or just above the limit when that would be larger.
qint64 gridCellCount(qint64 rows, qint64 columns);

} // namespace kelzo::layout
