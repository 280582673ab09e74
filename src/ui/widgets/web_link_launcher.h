#pragma once

// Opens the address kept in a web link record with the system's URL handler.
#include "core/data/device_item.h"

#include <QUrl>
#include <optional>

class QWidget;

namespace kelzo {

class ServiceProvider;

class WebLinkLauncher
{
public:
    // The "webUrl" of the record's data, made a full http or https address;
    // nothing when the record holds no usable address.
    static std::optional<QUrl> recordUrl(const DeviceItem &record);
    // False, with the message "No web URL configured for this shortcut" when
    // the record holds no usable address, or "Could not open " and the address
    // (password masked) when the handler refused it.
    static bool openDevice(ServiceProvider &services, QWidget *context, const DeviceItem &record);
};

} // namespace kelzo
