#pragma once

// What an endpoint provisioner is asked to find, what it found, what a unit
// should look like once provisioned and what the check of that found. For the
// IP694 line the MAC fields hold the unit's channel id.
#include "core/tools/provisioning/provisioning_models.h"

#include <QString>
#include <optional>

namespace kelzo::provisioning {

struct EndpointDetectionTarget
{
    DeviceRole role = DeviceRole::encoder;
    QString factoryIp;
    std::optional<QString> expectedMac;
};

struct EndpointDetection
{
    QString ip;
    QString mac;
    DeviceRole role = DeviceRole::encoder;
    bool operator==(const EndpointDetection &) const = default;
};

struct EndpointExpectation
{
    QString ip;
    QString mac;
    std::optional<int> multicastGroup;
};

struct EndpointVerification
{
    bool ok = false;
    std::optional<QString> message; // none when ok
    bool operator==(const EndpointVerification &) const = default;
};

} // namespace kelzo::provisioning
