#include "core/common/device_object.h"

namespace kelzo {

void DeviceObject::setRefresh(int value)
{
    if (value == m_refresh)
        return;
    m_refresh = value;
    Q_EMIT refreshChanged(value);
}

} // namespace kelzo
