#include "core/app/device_route_guard_state.h"

#include "core/app/app_context.h"
#include "core/data/app_data.h"

namespace kelzo {

QCoro::Task<> DeviceRouteGuardState::refresh()
{
    const bool singleDevice = co_await m_context.settings().getBool(QStringLiteral("single_device_mode_enabled"));
    const bool settingsLock = co_await m_context.settings().getBool(QStringLiteral("settings_lock_enabled"));
    m_exitLocked = singleDevice && settingsLock;
}

} // namespace kelzo
