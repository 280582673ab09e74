/*
 * Tries each column count and keeps the widest cell that fits both ways; if that is too narrow,
 * the height is ignored and the columns come from the width alone.
 */
#include "ui/widgets/picture_grid_fit.h"

#include <algorithm>

namespace kelzo {

PictureGridFit fitPictureGrid(int count, int width, int height, int hGap, int vGap, int lines, int narrowest)
{
    PictureGridFit best;
    if (count <= 0 || width <= 0)
        return best;
    const auto across = [&](int columns) { return (width + hGap) / columns - hGap; };
    for (int columns = 1; columns <= count; ++columns) {
        const int rows = (count + columns - 1) / columns;
        const int tall = (height - (rows - 1) * vGap) / rows;
        const int cell = std::min(across(columns), (tall - lines) * 16 / 9);
        // Strictly greater, so on a tie the smaller column count stays.
        if (cell > best.cellWidth) {
            best.columns = columns;
            best.cellWidth = cell;
        }
    }
    if (best.cellWidth >= narrowest) {
        best.allShown = true;
        return best;
    }
    // A width of 320 with gaps of 10 and a narrowest cell of 100 gives 330 / 110 = 3 columns.
    best.columns = std::clamp((width + hGap) / (narrowest + hGap), 1, count);
    best.cellWidth = across(best.columns);
    return best;
}

} // namespace kelzo
