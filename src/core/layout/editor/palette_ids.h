#pragma once

// Ids of what the component palette makes (dragged components, rows, grids,
// presets): milliseconds since the epoch, "_" and a counter of this source's
// own, which starts at 0 and counts up before each id. One source is owned
// with the editor's services for the whole application.
#include <QString>

namespace kelzo::layout {

class PaletteIds
{
public:
    QString next();

private:
    qint64 m_counter = 0;
};

} // namespace kelzo::layout
