#pragma once

// Ids of the cells a row or grid resize adds: milliseconds since the epoch,
// "_topo_" and a counter of this source's own, apart from the layout's ids.
// One source is owned with the editor's clipboard for the whole application.
#include <QString>

namespace kelzo::layout {

class GroupTopologyIds
{
public:
    QString next();

private:
    qint64 m_counter = 0;
};

} // namespace kelzo::layout
