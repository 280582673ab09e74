/*
 * Describes this device family to the framework in one descriptor, built on first use. The
 * descriptor lists makeStreamCache, which wraps a StreamCache over the services' stream engines in
 * a SharedCache.
 */
#include "core/devices/kv719/family.h"

#include "core/devices/kv719/demo_switches.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/stream_cache.h"

namespace kelzo::kv719 {

namespace {

using SharedCache = HeldObject<StreamCache>;

std::unique_ptr<FamilyObject> makeStreamCache(const FamilyServices &services)
{
    return std::make_unique<SharedCache>(services.streamEngines());
}

} // namespace

const FamilyDescriptor &family()
{
    static const FamilyDescriptor descriptor{
        QStringLiteral("KV-719"), {QString(kKind)}, makeDevice<Device>, FamilyOffer::lockEditor, LoginRule::logIn, nullptr,
        DemoSwitches::make, FamilyService::streamEngines, makeStreamCache};
    return descriptor;
}

StreamCache &streamCache(const FamilyServices &services)
{
    // Has to ask for the same type that makeStreamCache makes.
    return services.shared<SharedCache>(family()).value;
}

} // namespace kelzo::kv719
