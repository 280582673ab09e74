#pragma once

// Number fields of the group dialogs: the typed text read as a number, in the
// C form or the user's (ui/widgets/number_field.h), or the fallback the
// field takes while its text is none. A number with another meaning
// ("1.000": 1000 in German, 1 in the C form) is taken, and the field and its
// error line say which; the dialog asks once before it takes it.
#include "ui/widgets/number_field.h"

#include <QList>
#include <QString>

namespace kelzo::layout {

struct FormField;

double numberOr(const FormField &field, double fallback);
qint64 integerOr(const FormField &field, qint64 fallback);
// The same without a mark, for what the dialog shows as it is typed.
qint64 integerOr(const QString &text, qint64 fallback);
// True, and the fields saying what a second press of `button` takes, on the
// first press that meets a number with another meaning.
bool holdsForASecondLook(const QList<FormField> &fields, const QString &button);
// "Use at least 1" below one cell (row, column), "Use at most 2000 cells"
// above the row and grid limit, or nothing.
QString cellCountProblem(qint64 side, qint64 cells);
// rows × columns, or just above the limit when that would be larger.
qint64 gridCellCount(qint64 rows, qint64 columns);

} // namespace kelzo::layout
