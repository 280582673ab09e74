#pragma once

// The settings of one matrix-of-dropdowns preset, from the matrix preset
// dialog or from an agent's arguments; the defaults are the agent's 2 × 2.
#include <QString>
#include <QStringList>

namespace kelzo::layout {

enum class MatrixOutputOptionStyle { zeroToSeven, oneToEight, zeroToFifteen, oneToSixteen };

// "0".."7", "1".."8", "0".."15" or "1".."16".
QStringList matrixOptionStrings(MatrixOutputOptionStyle style);
// "0-7", "1-8", "0-15" or "1-16", for the group's name.
QString matrixOptionSuffix(MatrixOutputOptionStyle style);

struct MatrixPresetDialogResult
{
    qint64 rows = 2;
    qint64 columns = 2;
    double cellWidth = 140;
    double cellHeight = 56;
    double horizontalSpacing = 8;
    double verticalSpacing = 8;
    MatrixOutputOptionStyle optionStyle = MatrixOutputOptionStyle::oneToEight;
    QString labelTemplate = QStringLiteral("R{{rowIndex}} C{{colIndex}}");

    bool operator==(const MatrixPresetDialogResult &other) const = default;
};

} // namespace kelzo::layout
