#include "core/app/device_route_guard_state.h"

#include "core/data/app_data.h"

namespace kelzo {

namespace {
bool g_exitLocked = false;
}

bool DeviceRouteGuardState::exitLocked()
{
    return g_exitLocked;
}

QCoro::Task<> DeviceRouteGuardState::refresh(AppData &settings)
{
    const bool singleDevice = co_await settings.getBool(QStringLiteral("single_device_mode_enabled"));
    const bool settingsLock = co_await settings.getBool(QStringLiteral("settings_lock_enabled"));
    g_exitLocked = singleDevice && settingsLock;
}

} // namespace kelzo
