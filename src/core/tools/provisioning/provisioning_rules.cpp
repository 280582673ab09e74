/*
 * Answers small questions about a job from its product line, routing mode and isolation mode,
 * without state or side effects. The bench checks compare address text with a line's prefix, and
 * the routing and isolation rules build on one another so that each condition is written once.
 */
#include "core/tools/provisioning/provisioning_rules.h"

namespace kelzo::provisioning {

QString EndpointBench::benchSubnetPrefix(EndpointProductLine line)
{
    switch (line) {
    case EndpointProductLine::kv687:
        return QStringLiteral("192.168.168.");
    case EndpointProductLine::kv681:
        return QStringLiteral("192.168.1.");
    case EndpointProductLine::kv763tr:
        return QStringLiteral("192.168.0.");
    default:
        return {};
    }
}

// The empty prefix is ruled out first because every text starts with it, which would make an
// unsupported line match any pool.
bool EndpointBench::poolsOnBenchSubnet(EndpointProductLine line, const QString &encoderStart,
                                       const QString &decoderStart)
{
    const QString prefix = benchSubnetPrefix(line);
    return !prefix.isEmpty() && encoderStart.startsWith(prefix) && decoderStart.startsWith(prefix);
}

bool EndpointBench::isBenchSubnetIp(const QString &ip)
{
    return ip.startsWith(benchSubnetPrefix(EndpointProductLine::kv681));
}

bool Ip681Routing::usesSwitchVlanRouting(EndpointProductLine line, RoutingMode mode)
{
    return line == EndpointProductLine::kv681 && mode == RoutingMode::switchBasedRouting;
}

// With switch VLAN routing each encoder index has its own VLAN, so index 3 gives 103. In all other
// cases the port goes to VLAN 1.
int Ip681Routing::portVlanAfter(int encoderIndex, EndpointProductLine line, RoutingMode mode)
{
    return usesSwitchVlanRouting(line, mode) ? 100 + encoderIndex : 1;
}

// Applies to kv627 and kv628 only. Their encoders get a channel in every mode, their decoders only
// with switch-based routing.
bool Ip681Routing::assignsMulticastChannel(RoutingMode mode, EndpointModel model, DeviceRole role)
{
    if (model != EndpointModel::kv627 && model != EndpointModel::kv628)
        return false;
    return mode == RoutingMode::switchBasedRouting || role == DeviceRole::encoder;
}

bool PortIsolation::usesPortPlanTemplate(PortIsolationMode mode, bool jobUsesPortPlanTemplate)
{
    return mode == PortIsolationMode::switchAutomated || jobUsesPortPlanTemplate;
}

// The mode is already manual here, so the template check comes down to the job's own flag.
bool PortIsolation::usesAdHocManualProvisioning(PortIsolationMode mode, bool jobUsesPortPlanTemplate)
{
    return mode == PortIsolationMode::manualPhysical && !usesPortPlanTemplate(mode, jobUsesPortPlanTemplate);
}

QString PortIsolation::modeDescription(PortIsolationMode mode, EndpointProductLine line, bool jobUsesPortPlanTemplate)
{
    if (mode == PortIsolationMode::switchAutomated)
        return QStringLiteral("Switch enables one endpoint port at a time.");
    // Lines without a bench text of their own fall through to the general hint below.
    if (usesAdHocManualProvisioning(mode, jobUsesPortPlanTemplate)) {
        if (line == EndpointProductLine::kv763tr)
            return QStringLiteral("IP694 at shared factory IP — Start auto bench queues by channel id.");
        if (line == EndpointProductLine::kv687 || line == EndpointProductLine::kv681)
            return QStringLiteral("Units at factory IP — Start auto bench on Run.");
    }
    return QStringLiteral("Connect only the unit being configured.");
}

} // namespace kelzo::provisioning
