#pragma once

// What the home list of one application instance is told from outside the
// page: the single-device mode read at start-up and the limits and probe
// behind opening a device (tests shorten them or point the probe at a
// loopback port).
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <functional>

namespace kelzo {

struct HomeOptions {
    // Whether single-device mode was on when the application started; the
    // home list reads it once, when it is first built.
    bool singleDeviceModeAtLaunch = false;
    // How long the automatic opening may take before the list shows.
    int autoLaunchLimitMs = 20000;
    // How long an open waits between the two login attempts.
    int loginRetryDelayMs = 500;
    // The reachability probe behind the online marks; unset: the real one.
    std::function<QCoro::Task<bool>(QString address)> probe;
    // The service ports the forms' Test tries for a kind that logs in on its
    // own page (the others log in as opening does); empty: the default ones.
    QList<quint16> testPorts;
};

} // namespace kelzo
