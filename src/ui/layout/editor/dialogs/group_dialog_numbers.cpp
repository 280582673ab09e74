/*
 * Reads form fields as numbers with a fallback and checks cell counts for the group dialogs. After
 * each read the field's error line is set from the mark on its edit, so the two agree.
 */
#include "ui/layout/editor/dialogs/group_dialog_numbers.h"

#include "core/layout/editor/presets/row_grid_creation.h"
#include "ui/layout/editor/dialogs/group_dialog_shell.h"

#include <QLineEdit>

namespace kelzo::layout {

double numberOr(const FormField &field, double fallback)
{
    if (!field.edit)
        return fallback;
    const std::optional<double> value = readNumberField(field.edit);
    // No number means the fallback is used, so the mark is cleared and the field shows no error.
    if (!value)
        clearRefused(field.edit);
    field.setError(refusalOf(field.edit));
    return value.value_or(fallback);
}

qint64 integerOr(const FormField &field, qint64 fallback)
{
    if (!field.edit)
        return fallback;
    const std::optional<qint64> value = readWholeNumberField(field.edit);
    if (!value)
        clearRefused(field.edit);
    field.setError(refusalOf(field.edit));
    return value.value_or(fallback);
}

qint64 integerOr(const QString &text, qint64 fallback)
{
    return typedWholeNumber(text).value_or(fallback);
}

bool holdsForASecondLook(const QList<FormField> &fields, const QString &button)
{
    QList<QLineEdit *> edits;
    for (const FormField &field : fields)
        edits << field.edit;
    // Qualified because this function's own name hides the one in the outer namespace.
    if (!kelzo::holdsForASecondLook(edits, button))
        return false;
    for (const FormField &field : fields)
        if (field.edit)
            field.setError(refusalOf(field.edit));
    return true;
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
    // Tested before multiplying, so two huge sides cannot overflow the product; 3000 × 1 gives the
    // limit plus one, which cellCountProblem() then rejects.
    if (rows > kRowGridCellLimit || columns > kRowGridCellLimit)
        return kRowGridCellLimit + 1;
    return rows * columns;
}

} // namespace kelzo::layout
