#pragma once

// The periodic poll of a device page: fetch the device's whole state, re-parse
// its ports and presets, log what changed and bump the refresh counter.
#include "core/devices/framework/device_object.h"

#include <QTimer>

namespace kelzo {

// Starts a poll of `device` every `delaySeconds` (first tick one period from
// now), cancelling the device's previous poll. The timer is stored in
// device->time and returned. Ticks stop once `page` is destroyed. A tick that
// comes while the previous pass is still running is skipped, so an older pass
// can never overwrite newer state.
QTimer *refreshTimer(const QString &tag, DeviceObject *device, QObject *page, int delaySeconds = 5,
                     bool suppressPrint = false);

// Cancels the device's poll, if any.
void cancelRefreshTimer(DeviceObject *device);

// Compares `now` against `before`: {"changes": bool, "changesList": [{"key",
// "old", "new"}]}; nested keys read "settings | autoRefresh". Keys only `now`
// has are not reported.
Json parseChanges(const Json &now, const Json &before, bool suppressPrint, const QString &prefix = QString());

// Structural equality with objects compared regardless of key order.
bool jsonDeepEqual(const Json &a, const Json &b);

} // namespace kelzo
