/*
 * Turns a matrix option style into the option texts of the dropdowns and into the short range used
 * in the group's name. The two switches cover the same styles and must be changed together, or the
 * name would tell another range than the options hold.
 */
#include "core/layout/editor/presets/matrix_preset_dialog_result.h"

namespace kelzo::layout {

namespace {

// The second argument is a count and not the last value: numbers(1, 8) gives "1" to "8".
QStringList numbers(int first, int count)
{
    QStringList list;
    for (int n = first; n < first + count; ++n)
        list << QString::number(n);
    return list;
}

} // namespace

QStringList matrixOptionStrings(MatrixOutputOptionStyle style)
{
    switch (style) {
    case MatrixOutputOptionStyle::zeroToSeven:
        return numbers(0, 8);
    case MatrixOutputOptionStyle::oneToEight:
        return numbers(1, 8);
    case MatrixOutputOptionStyle::zeroToFifteen:
        return numbers(0, 16);
    case MatrixOutputOptionStyle::oneToSixteen:
        return numbers(1, 16);
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString matrixOptionSuffix(MatrixOutputOptionStyle style)
{
    switch (style) {
    case MatrixOutputOptionStyle::zeroToSeven:
        return QStringLiteral("0-7");
    case MatrixOutputOptionStyle::oneToEight:
        return QStringLiteral("1-8");
    case MatrixOutputOptionStyle::zeroToFifteen:
        return QStringLiteral("0-15");
    case MatrixOutputOptionStyle::oneToSixteen:
        return QStringLiteral("1-16");
    }
    return {};
}

} // namespace kelzo::layout
