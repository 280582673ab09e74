#pragma once

// Whether device pages hold the user: on while single-device mode and the
// settings lock are both on. Process-wide; changed only by refresh().
#include <QCoro/QCoroTask>

namespace kelzo {

class AppData;

class DeviceRouteGuardState
{
public:
    static bool exitLocked();
    // Reads "single_device_mode_enabled", then "settings_lock_enabled", and
    // sets exitLocked to both being true. Never fails.
    static QCoro::Task<> refresh(AppData &settings);
};

} // namespace kelzo
