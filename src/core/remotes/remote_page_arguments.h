#pragma once

// How a remote page finds the record it works on: the "deviceItem" of its
// arguments, else the record of its logged-in device object, else a
// placeholder of its kind that is never saved.
#include "core/data/device_item.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace kelzo {

class DeviceObject;
struct DevicePageArguments;

// Never throws: a failing `readLoggedInItem` gives nothing.
std::optional<DeviceItem> resolveRemoteDeviceItem(const std::optional<QVariantMap> &args,
                                                  const std::function<std::optional<DeviceItem>()> &readLoggedInItem = {});

// A record with id -2 at 127.0.0.1, so nothing learned through it is stored.
DeviceItem placeholderRemoteItem(const QString &name, const QString &kind);

// What a remote page hands its screen and the record it found (nothing: the
// page takes its placeholder). `device` is the page's device object when it is
// of the page's brand, else null; its record counts only with an address.
struct RemotePageRoute
{
    // "deviceItem" (the found record, never the placeholder), "device", "embedded".
    QVariantMap routeArgs;
    std::optional<DeviceItem> record;
};
RemotePageRoute resolveRemotePageRoute(const DevicePageArguments &arguments, const std::shared_ptr<DeviceObject> &device);

// The record a page's controller works on and the device object's client it
// drives, if any. With that client the controller works on the device's own
// record, so that what the client pins and what the controller stores land
// in one record; a client an earlier page disposed of is not used again.
template <typename Client>
struct RemoteRecordAndClient
{
    std::shared_ptr<DeviceItem> record;
    std::shared_ptr<Client> client;
};

template <typename BrandDevice>
auto remoteRecordAndClient(const std::shared_ptr<BrandDevice> &device, const DeviceItem &record)
{
    using Client = typename std::decay_t<decltype(device->client())>::element_type;
    RemoteRecordAndClient<Client> shared;
    if (device && device->client() && device->record()) {
        shared.record = device->record();
        *shared.record = record;
        if (!device->client()->isDisposed())
            shared.client = device->client();
    } else {
        shared.record = std::make_shared<DeviceItem>(record);
    }
    return shared;
}

// The placeholder name of a remote kind ("-12" gives "LG webOS Remote"); empty for other kinds.
QString placeholderRemoteName(const QString &kind);

} // namespace kelzo
