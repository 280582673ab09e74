#include "ui/tools/provisioning/device_status_drawer_controller.h"

namespace kelzo::provisioning {

void DeviceStatusDrawerController::expand()
{
    if (m_expanded)
        return;
    m_expanded = true;
    Q_EMIT changed();
}

void DeviceStatusDrawerController::toggle()
{
    m_expanded = !m_expanded;
    Q_EMIT changed();
}

} // namespace kelzo::provisioning
