#pragma once

// What a layout device's record keeps of its setup under data."layout": the
// member devices in the order they were picked and the remote hub whose
// remotes its remote commands reach.
#include "core/data/device_item.h"

#include <QList>
#include <optional>

namespace kelzo::layout {

struct LayoutDeviceSetup {
    QList<qint64> memberIds;
    std::optional<qint64> remoteHubId;
};

// Unreadable data, or data that is not an object, reads as no setup (logged);
// member entries that are not integers are dropped.
LayoutDeviceSetup readLayoutDeviceSetup(const DeviceItem &record);

// Writes "deviceList" and "remoteHubId" (removed for no hub) and keeps every
// other key of the record's data; a missing "layout" entry, or one that is
// not an object, starts with empty name and preset lists.
void writeLayoutDeviceSetup(DeviceItem &record, const LayoutDeviceSetup &setup);

} // namespace kelzo::layout
