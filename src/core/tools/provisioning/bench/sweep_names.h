#pragma once

// Where a swept address sits on the bench, and what the sweep made of it.
#include "core/tools/provisioning/provisioning_models.h"

namespace kelzo::provisioning {

enum class IpPoolSweepZone { factoryEncoder, factoryDecoder, encoderPool, decoderPool };

enum class SweepHostDisposition {
    dead,
    factoryPresent,
    inRegistry,
    acknowledged,
    unregisteredIp687,
    registryMacElsewhere,
    registryMacMismatch,
    foreignHost,
    unreadable
};

template <>
struct EnumNames<SweepHostDisposition> {
    static constexpr std::array<const char *, 9> names{"dead",
                                                       "factoryPresent",
                                                       "inRegistry",
                                                       "acknowledged",
                                                       "unregisteredIp687",
                                                       "registryMacElsewhere",
                                                       "registryMacMismatch",
                                                       "foreignHost",
                                                       "unreadable"};
};

// Encoder for the encoder zones, decoder for the decoder zones.
inline DeviceRole roleForZone(IpPoolSweepZone zone)
{
    return zone == IpPoolSweepZone::factoryEncoder || zone == IpPoolSweepZone::encoderPool ? DeviceRole::encoder
                                                                                           : DeviceRole::decoder;
}

} // namespace kelzo::provisioning
