#pragma once

// Short texts the bench screens show for sweep findings.
#include "core/tools/provisioning/bench/ip687_device_identity.h"

namespace kelzo::provisioning {

class SweepUiLabels
{
public:
    // "Encoder · MAC …", then "reports …" when the unit reports another
    // address than the swept one, then "factory MAC".
    static QString identityLine(const Ip687DeviceIdentity &identity, const QString &sweptIp);
    static QString dispositionShortLabel(SweepHostDisposition disposition);
};

} // namespace kelzo::provisioning
