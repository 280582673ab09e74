#pragma once

// The steps device pages share around their device object: save its state
// into the record when the application goes to the background and when the
// page closes, and hold the poll back for a moment after the user changed
// something. DevicePage and the families call them.
#include "core/common/app_lifecycle_state.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/family_services.h"
#include "core/services/services_of.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace kelzo {

class AppContext;

// What the home list opens a device page with.
struct DevicePageArguments
{
    std::optional<DeviceItem> deviceItem;
    DeviceObjectPtr device;
    // Shown inside another page's panel: the page leaves out its title bar.
    bool embedded = false;
};

// How a page takes its device object from the route.
struct PageDeviceRule
{
    // The page polls a device object of its own: the one the login made
    // answered the login only.
    bool ownDevice = false;
    // The record of a new device object when the route gives none.
    std::optional<DeviceItem> placeholder;
};

// Every service of the instance, for a device object a page makes itself.
FamilyServices pageServices(ServiceProvider &services);
inline FamilyServices pageServices(AppContext &context)
{
    return pageServices(servicesOf(context));
}

// The device a page works on: the one the route handed over when it is of the
// family's class (unless the rule says the page keeps its own), else a new one
// made from `makeArgs`; either way holding the page's record.
template <typename FamilyDevice, typename... MakeArgs>
std::shared_ptr<FamilyDevice> pageDevice(ServiceProvider &services, const DevicePageArguments &arguments,
                                         const PageDeviceRule &rule = {}, MakeArgs &&...makeArgs)
{
    std::shared_ptr<FamilyDevice> device;
    if (!rule.ownDevice)
        device = std::dynamic_pointer_cast<FamilyDevice>(arguments.device);
    if (!device) {
        device = std::make_shared<FamilyDevice>(pageServices(services), std::forward<MakeArgs>(makeArgs)...);
        if (rule.placeholder)
            device->item = *rule.placeholder;
    }
    if (arguments.deviceItem)
        device->item = *arguments.deviceItem;
    return device;
}
// For a page that holds the context.
template <typename FamilyDevice, typename... MakeArgs>
std::shared_ptr<FamilyDevice> pageDevice(AppContext &context, const DevicePageArguments &arguments,
                                         const PageDeviceRule &rule = {}, MakeArgs &&...makeArgs)
{
    return pageDevice<FamilyDevice>(servicesOf(context), arguments, rule, std::forward<MakeArgs>(makeArgs)...);
}

// Writes the port, preset and settings maps into the record and stores it;
// the demo and a record that was never stored are kept in memory only.
QCoro::Task<> persistDeviceState(ServiceProvider &services, DeviceObjectPtr device);
inline QCoro::Task<> persistDeviceState(AppContext &context, DeviceObjectPtr device)
{
    return persistDeviceState(servicesOf(context), std::move(device));
}
// Cancels the poll and saves the record in the background.
void standardDispose(ServiceProvider &services, DeviceObjectPtr device);
inline void standardDispose(AppContext &context, DeviceObjectPtr device)
{
    standardDispose(servicesOf(context), std::move(device));
}
// Completes when the last save started by standardDispose in this instance has finished.
QCoro::Task<> awaitPendingStandardDisposeWrite(ServiceProvider &services);
// Holds the poll back for `ms`, then bumps the refresh counter.
bool delayRefresh(DeviceObject *device, int ms = 1000);

} // namespace kelzo
