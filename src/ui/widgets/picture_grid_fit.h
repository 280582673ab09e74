#pragma once

// How a grid of 16:9 pictures takes a room: the columns with which the
// pictures are largest while every cell shows, or, when even the narrowest
// cells cannot all show, as many columns of them as the width holds (the grid
// then scrolls).

namespace kelzo {

struct PictureGridFit
{
    int columns = 1;
    // The width of a cell, which is also its picture's.
    int cellWidth = 0;
    // Every cell shows at once.
    bool allShown = false;
};

// `count` cells in `width` by `height`, `hGap` and `vGap` between them, each
// `lines` taller than its picture and none narrower than `narrowest`.
PictureGridFit fitPictureGrid(int count, int width, int height, int hGap, int vGap, int lines, int narrowest);

} // namespace kelzo
