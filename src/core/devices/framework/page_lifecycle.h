#pragma once

// The steps most device pages share around their device object: take it from
// the route, fill its port, preset and settings maps from the record, poll,
// save the maps back into the record when the application goes to the
// background and when the page closes, log in again on resume, and hold the
// poll back for a moment after the user changed something.
//
// A page calls standardInitState when it opens (or initDevice and starts its
// own poll), standardDidChangeAppLifecycleState from its life-cycle observer
// and standardDispose when it closes. `page` is the page's own object: once it
// is destroyed the page counts as closed.
#include "core/common/app_lifecycle_state.h"
#include "core/devices/framework/device_object.h"

#include <QPointer>
#include <QRegularExpression>
#include <optional>

namespace kelzo {

class AppContext;

// What the home list opens a device page with.
struct DevicePageArguments
{
    std::optional<DeviceItem> deviceItem;
    DeviceObjectPtr device;
};

// Returns the device object the page works with from now on: the route's
// device, else `current`; without route arguments `fresh` with an empty record.
DeviceObjectPtr standardInitState(DeviceObjectPtr current, DeviceObjectPtr fresh, QObject *page,
                                  const std::optional<DevicePageArguments> &route);
void standardInitSettings(DeviceObject *device);
void initDevice(DeviceObject *device);
// Port map from stored text (JSON, or older "&"-joined names), filled with
// default entries up to the counts.
Json loadPorts(const QString &stored, Json ports, int inputCount, int outputCount);
Json loadPresets(const QString &stored, int count);

// The background flag and resume time are shared by the pages of `context`.
QCoro::Task<> standardDidChangeAppLifecycleState(AppContext &context, AppLifecycleState state, DeviceObjectPtr device,
                                                  QPointer<QObject> page);
// Writes the port, preset and settings maps into the record and stores it;
// the demo and a record that was never stored are kept in memory only.
QCoro::Task<> persistDeviceState(AppContext &context, DeviceObjectPtr device);
// Cancels the poll and saves the record in the background.
void standardDispose(AppContext &context, DeviceObjectPtr device);
// Completes when the last save started by standardDispose in `context` has finished.
QCoro::Task<> awaitPendingStandardDisposeWrite(AppContext &context);
// Holds the poll back for `ms`, then bumps the refresh counter.
bool delayRefresh(DeviceObject *device, int ms = 1000);

// Characters that user-entered port and preset names may not contain.
const QRegularExpression &defaultInputRegex();

// Forgets the background flag and resume time of `context` (a new session).
void resetStandardLifecycleState(AppContext &context);

} // namespace kelzo
