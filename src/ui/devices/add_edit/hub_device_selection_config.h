#pragma once

// How a page sets up its member section and picker: which stored records may
// be picked, the texts, and whether members carry a default star and the
// picker names the hub that already owns a record.
#include "core/data/device_item.h"

#include <QString>
#include <functional>

namespace kelzo {

struct HubDeviceSelectionConfig {
    std::function<bool(const DeviceItem &)> deviceFilter;
    QString title;
    QString emptyText;
    bool allowDefault = false;
    bool showOwningHub = false;
};

// A record's name in the section and the picker: its tag, else its catalog name.
QString memberLabel(const DeviceItem &record);
// The line under it: a remote's brand and address, another record's address;
// empty when there is nothing to show.
QString memberDetail(const DeviceItem &record);

} // namespace kelzo
