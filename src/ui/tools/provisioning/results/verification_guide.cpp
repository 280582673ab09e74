#include "ui/tools/provisioning/results/verification_guide.h"

#include "core/tools/provisioning/provision_job.h"
#include "core/tools/provisioning/provisioning_rules.h"

namespace kelzo::provisioning {

QString VerificationGuide::intro(const ProvisionJob &job)
{
    const EndpointProductLine line = job.endpointProductLine;
    const bool manual = job.portIsolationMode == PortIsolationMode::manualPhysical;
    const bool benchLine = line == EndpointProductLine::kv687 || line == EndpointProductLine::kv681;
    const bool onBench = EndpointBench::poolsOnBenchSubnet(line, job.ipPools.encoderStart, job.ipPools.decoderStart);
    if (manual && (benchLine || line == EndpointProductLine::kv763tr) && !onBench)
        return line == EndpointProductLine::kv763tr
                   ? QStringLiteral("Assigned pool IPs may be on another subnet (e.g. 169.254.x) — confirm reachability "
                                    "from this PC.")
                   : QStringLiteral("Pool IPs may be unreachable from this PC.");
    if (!manual)
        return QStringLiteral("Check each unit at its new IP.");
    if (benchLine && onBench)
        return QStringLiteral("PC on ") + EndpointBench::benchSubnetPrefix(line) +
               QStringLiteral("0/24 — check each unit at its new IP.");
    return QStringLiteral("Check each unit at its new IP.");
}

QString VerificationGuide::successMessage(const ProvisionJob &job)
{
    return job.portIsolationMode == PortIsolationMode::switchAutomated ? QStringLiteral("All verified — save on the next step.")
                                                                       : QStringLiteral("All verified.");
}

} // namespace kelzo::provisioning
