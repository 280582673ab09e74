/*
 * Admits one holder at a time through a busy flag, which the hold's deleter clears when its last
 * copy goes.
 */
#include "core/tools/provisioning/provisioning_run_guard.h"

#include "platform/kelzo_exception.h"
#include "platform/platform_services.h"

namespace kelzo::provisioning {

ProvisioningRunGuard::Hold ProvisioningRunGuard::acquire()
{
    if (m_busy)
        throw KelzoException(kBusyMessage);
    m_busy = true;
    std::weak_ptr<const bool> alive = m_alive;
    // The deleter runs although the pointer is null, so a live hold also compares equal to
    // nullptr. The weak pointer keeps a late release from writing to a destroyed guard.
    return Hold(nullptr, [this, alive](void *) {
        if (alive.lock())
            m_busy = false;
    });
}

ProvisioningRunGuard &ProvisioningRunGuard::of(PlatformServices &services)
{
    if (services.get<ProvisioningRunGuard>() == nullptr)
        services.registerService<ProvisioningRunGuard>(QStringLiteral("provisioning_run_guard"),
                                                       std::make_shared<ProvisioningRunGuard>());
    return *services.get<ProvisioningRunGuard>();
}

} // namespace kelzo::provisioning
