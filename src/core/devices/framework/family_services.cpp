/*
 * Forwards a device family's requests for program services to one ServiceProvider and holds back
 * the optional ones its descriptor does not name. The HTTP client, the two stores and sharedObject
 * are forwarded unchecked; the other accessors go through require first, which tests a flag set
 * fixed at construction, so a refused call throws before the provider is touched. The provider is
 * kept as a plain pointer and must outlive this object.
 */
#include "core/devices/framework/family_services.h"

#include "core/data/device_store_hooks.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/devices/framework/family_objects.h"
#include "core/services/service_provider.h"
#include "core/services/services_of.h"
#include "platform/kelzo_exception.h"

namespace kelzo {

// With all flags set, require never throws for an object built this way, so the family name may
// stay empty.
FamilyServices::FamilyServices(ServiceProvider &provider) : m_provider(&provider), m_named(FamilyService::every) {}

FamilyServices::FamilyServices(AppContext &context) : FamilyServices(servicesOf(context)) {}

FamilyServices::FamilyServices(ServiceProvider &provider, const FamilyDescriptor &family)
    : m_provider(&provider), m_named(family.services), m_family(family.name)
{
}

void FamilyServices::require(FamilyService service, const char *name) const
{
    // Flags combine as bits: a descriptor naming settings and catalog holds 1 + 64 = 65, so a
    // request for deviceLock (16) fails the test and throws.
    if (!m_named.testFlag(service))
        throw KelzoException(QStringLiteral("The family %1 does not name the service %2 in its descriptor")
                                 .arg(m_family, QLatin1String(name)));
}

HttpService &FamilyServices::http() const
{
    return m_provider->http();
}

DeviceData &FamilyServices::devices() const
{
    return m_provider->devices();
}

SecretStore &FamilyServices::secrets() const
{
    return m_provider->secrets();
}

AppData &FamilyServices::settings() const
{
    require(FamilyService::settings, "settings");
    return m_provider->settings();
}

PlatformServices &FamilyServices::platform() const
{
    require(FamilyService::platform, "platform");
    return m_provider->platform();
}

streams::StreamEngineRegistry &FamilyServices::streamEngines() const
{
    require(FamilyService::streamEngines, "stream engines");
    return m_provider->streamEngines();
}

layout::LayoutDocuments &FamilyServices::layoutDocuments() const
{
    require(FamilyService::layoutDocuments, "layout documents");
    return m_provider->layoutDocuments();
}

McpDeviceLock &FamilyServices::mcpDeviceLock() const
{
    require(FamilyService::deviceLock, "device lock");
    return m_provider->mcpDeviceLock();
}

layout::CommandExecutor &FamilyServices::commandExecutor() const
{
    require(FamilyService::commandQueue, "command queue");
    return m_provider->commandExecutor();
}

ProductData &FamilyServices::catalog() const
{
    require(FamilyService::catalog, "catalog");
    return m_provider->catalog();
}

void FamilyServices::setStoreHooks(std::unique_ptr<DeviceStoreHooks> hooks) const
{
    // A refusal throws before the move, so the provider's hooks stay as they were and the ones
    // passed in are destroyed with the parameter.
    require(FamilyService::storeHooks, "store hooks");
    m_provider->setStoreHooks(std::move(hooks));
}

FamilyObject &FamilyServices::sharedObject(const FamilyDescriptor &family) const
{
    return m_provider->familyObjects().of(family);
}

} // namespace kelzo
