#pragma once

// How a registry entry's status is shown by its card and its detail sheet:
// label, icon and colour; and the entry's role word and title.
#include "core/tools/provisioning/device_registry_entry.h"

#include <QColor>
#include <QString>

namespace kelzo::provisioning {

class RegistryStatusLook
{
public:
    static QString label(ProvisioningStatus status);
    static QString icon(ProvisioningStatus status);
    static QColor color(ProvisioningStatus status);
    // "Encoder" for the encoder role, "Decoder" otherwise.
    static QString roleWord(DeviceRole role);
    // Models of the kv681 line, whose entries carry a VLAN and a group.
    static bool showsVlan(EndpointModel model);
};

} // namespace kelzo::provisioning
