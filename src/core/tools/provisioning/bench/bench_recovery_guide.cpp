#include "core/tools/provisioning/bench/bench_recovery_guide.h"

#include <algorithm>

namespace kelzo::provisioning {

QStringList BenchRecoveryGuide::bulletsFor(BenchFailureClass failureClass)
{
    switch (failureClass) {
    case BenchFailureClass::provisionFailed:
        return {QStringLiteral("Check that unit\u2019s cable and state."), QStringLiteral("Resume retries that role.")};
    case BenchFailureClass::confirmFailed:
        return {QStringLiteral("Scan the subnet \u2014 factory IP, new IP, or offline?"),
                QStringLiteral("Resume when that unit is clear.")};
    case BenchFailureClass::poolExhausted:
        return {QStringLiteral("Remove failed registry rows to free addresses."),
                QStringLiteral("Widen pools in Setup if needed.")};
    case BenchFailureClass::unknown:
        break;
    }
    return {QStringLiteral("Check Error details and a subnet scan."), QStringLiteral("Resume to continue.")};
}

bool BenchRecoveryGuide::showTroubleshooting(const ProvisionJob &job, bool force)
{
    const EndpointProductLine line = job.endpointProductLine;
    if (line != EndpointProductLine::kv687 && line != EndpointProductLine::kv681 && line != EndpointProductLine::kv763tr)
        return false;
    if (force)
        return true;
    return std::any_of(job.registry.cbegin(), job.registry.cend(),
                       [](const DeviceRegistryEntry &e) { return e.status == ProvisioningStatus::failed; });
}

} // namespace kelzo::provisioning
