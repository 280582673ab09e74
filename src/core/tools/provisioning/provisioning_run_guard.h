#pragma once

// One per application instance: while a live run, verification pass or save
// to boot of any orchestrator talks to the equipment, every other one is
// refused before it sends anything, so the wizard and an agent cannot drive
// the same switch at once.
#include <QString>
#include <memory>

namespace kelzo {
class PlatformServices;
}

namespace kelzo::provisioning {

class ProvisioningRunGuard
{
public:
    static inline const QString kBusyMessage = QStringLiteral("Another provisioning run is in progress");

    // Released when the last copy goes.
    using Hold = std::shared_ptr<void>;

    // Throws KelzoException with kBusyMessage while another hold lives.
    Hold acquire();
    bool busy() const { return m_busy; }

    // The instance's guard, made on first use; it lives as long as the services.
    static ProvisioningRunGuard &of(PlatformServices &services);

private:
    bool m_busy = false;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace kelzo::provisioning
