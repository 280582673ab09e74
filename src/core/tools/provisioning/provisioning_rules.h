#pragma once

// The small rule sets the engine asks about a job: bench subnets, the VLAN
// routing and multicast channels of the kv681 line, and how ports are
// isolated. They take the job's fields they read.
#include "core/tools/provisioning/provisioning_models.h"

namespace kelzo::provisioning {

class EndpointBench
{
public:
    // The /24 on which the line's units sit at their factory addresses; empty
    // for the lines that cannot be provisioned.
    static QString benchSubnetPrefix(EndpointProductLine line);
    static bool poolsOnBenchSubnet(EndpointProductLine line, const QString &encoderStart, const QString &decoderStart);
    static bool isBenchSubnetIp(const QString &ip);
};

class Ip681Routing
{
public:
    static bool usesSwitchVlanRouting(EndpointProductLine line, RoutingMode mode);
    static int portVlanAfter(int encoderIndex, EndpointProductLine line, RoutingMode mode);
    static bool assignsMulticastChannel(RoutingMode mode, EndpointModel model, DeviceRole role);
};

class PortIsolation
{
public:
    static bool usesPortPlanTemplate(PortIsolationMode mode, bool jobUsesPortPlanTemplate);
    static bool usesAdHocManualProvisioning(PortIsolationMode mode, bool jobUsesPortPlanTemplate);
    // The hint under the isolation mode choice.
    static QString modeDescription(PortIsolationMode mode, EndpointProductLine line, bool jobUsesPortPlanTemplate);
};

} // namespace kelzo::provisioning
