/*
 * Describes the KV-670 family to the framework and gives access to what its devices share during a
 * run. The descriptor names the factories for devices, for the shared object and for the demo
 * controller. demoMaps() and stillCache() both fetch the one FamilyShared through it and return a
 * reference to a part of it.
 */
#include "core/devices/kv670/family.h"

#include "core/devices/kv670/demo_controller.h"
#include "core/devices/kv670/demo_maps.h"
#include "core/devices/kv670/device.h"
#include "core/streams/global_image_cache_service.h"

namespace kelzo::kv670 {

namespace {

// What the family keeps for the whole run.
class FamilyShared : public FamilyObject
{
public:
    explicit FamilyShared(const FamilyServices &services) : stills(services.http()) {}
    DemoMaps demo;
    streams::GlobalImageCacheService stills;
};

// Must make a FamilyShared, since demoMaps() and stillCache() ask for the shared object by that
// type.
std::unique_ptr<FamilyObject> makeShared(const FamilyServices &services)
{
    return std::make_unique<FamilyShared>(services);
}

} // namespace

const FamilyDescriptor &family()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const FamilyDescriptor descriptor{QStringLiteral("KV-670"),
                                             {QString(k670)},
                                             makeDevice<Device>,
                                             FamilyOffer::lockEditor | FamilyOffer::installerLock,
                                             LoginRule::logIn,
                                             nullptr,
                                             nullptr,
                                             FamilyService::none,
                                             makeShared,
                                             DemoController::make};
    return descriptor;
}

DemoMaps &demoMaps(const FamilyServices &services)
{
    return services.shared<FamilyShared>(family()).demo;
}

streams::GlobalImageCacheService &stillCache(const FamilyServices &services)
{
    return services.shared<FamilyShared>(family()).stills;
}

} // namespace kelzo::kv670
