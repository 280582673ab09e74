#include "core/devices/kv670/family.h"

#include "core/devices/kv670/demo_controller.h"
#include "core/devices/kv670/demo_maps.h"
#include "core/devices/kv670/device.h"

namespace kelzo::kv670 {

namespace {

std::unique_ptr<FamilyObject> makeDemoMaps(const FamilyServices &)
{
    return std::make_unique<DemoMaps>();
}

} // namespace

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{QStringLiteral("KV-670"),
                                             {QString(k670)},
                                             makeDevice<Device>,
                                             FamilyOffer::LockEditor | FamilyOffer::InstallerLock,
                                             LoginRule::LogIn,
                                             nullptr,
                                             nullptr,
                                             FamilyService::None,
                                             makeDemoMaps,
                                             DemoController::make};
    return descriptor;
}

DemoMaps &demoMaps(const FamilyServices &services)
{
    return services.shared<DemoMaps>(family());
}

} // namespace kelzo::kv670
