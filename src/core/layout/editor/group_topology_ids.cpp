/*
 * Joins the current time to a counter raised first, so ids made within one millisecond still
 * differ.
 */
#include "core/layout/editor/group_topology_ids.h"

#include <QDateTime>

namespace kelzo::layout {

QString GroupTopologyIds::next()
{
    ++m_counter;
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral("_topo_") + QString::number(m_counter);
}

} // namespace kelzo::layout
