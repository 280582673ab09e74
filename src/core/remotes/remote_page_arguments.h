#pragma once

// How a remote page finds the record it works on: the "deviceItem" of its
// arguments, else the record of its logged-in device object, else a
// placeholder of its kind that is never saved.
#include "core/data/device_item.h"

#include <QVariantMap>
#include <functional>
#include <optional>

namespace kelzo {

// Never throws: a failing `readLoggedInItem` gives nothing.
std::optional<DeviceItem> resolveRemoteDeviceItem(const std::optional<QVariantMap> &args,
                                                  const std::function<std::optional<DeviceItem>()> &readLoggedInItem = {});

// A record with id -2 at 127.0.0.1, so nothing learned through it is stored.
DeviceItem placeholderRemoteItem(const QString &name, const QString &kind);

// The placeholder name of a remote kind ("-12" gives "LG webOS Remote"); empty for other kinds.
QString placeholderRemoteName(const QString &kind);

} // namespace kelzo
