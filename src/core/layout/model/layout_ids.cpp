#include "core/layout/model/layout_ids.h"

#include <chrono>

namespace kelzo::layout {

QString LayoutIds::next()
{
    const qint64 serial = nextSerial();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return QString::number(qint64(micros)) + QLatin1Char('_') + QString::number(serial);
}

} // namespace kelzo::layout
