#pragma once

// Whether device pages hold the user: on while single-device mode and the
// settings lock are both on. One per application instance; changed only by
// refresh().
#include <QCoro/QCoroTask>

namespace kelzo {

class AppContext;

class DeviceRouteGuardState
{
public:
    explicit DeviceRouteGuardState(AppContext &context) : m_context(context) {}

    bool exitLocked() const { return m_exitLocked; }
    // Reads "single_device_mode_enabled", then "settings_lock_enabled", and
    // sets exitLocked to both being true. Never fails.
    QCoro::Task<> refresh();

private:
    AppContext &m_context;
    bool m_exitLocked = false;
};

} // namespace kelzo
