/*
 * Builds time-based ids that stay distinct within one millisecond through the rising counter.
 */
#include "core/layout/editor/palette_ids.h"

#include <QDateTime>

namespace kelzo::layout {

QString PaletteIds::next()
{
    ++m_counter;
    return QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('_') + QString::number(m_counter);
}

} // namespace kelzo::layout
