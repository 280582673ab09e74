#pragma once

// The services a fuzz target hands the device object it reads replies with:
// the HTTP client, the device store and a secret store that keeps nothing,
// which a device object takes when it is made. Reading replies uses none of
// them, and every other service stops the run with its name, since a target
// that reaches one no longer fuzzes a reader alone.
#include "core/devices/framework/family_services.h"
#include "core/services/service_provider.h"

#include <memory>

namespace kelzo::fuzz {

class FuzzServices final : public ServiceProvider
{
public:
    FuzzServices();
    ~FuzzServices();

    KvStore &kv() override;
    DeviceData &devices() override;
    DeviceStoreHooks &storeHooks() override;
    void setStoreHooks(std::unique_ptr<DeviceStoreHooks> hooks) override;
    AppData &settings() override;
    SecretStore &secrets() override;
    HttpService &http() override;
    PlatformServices &platform() override;
    const AppPaths &paths() const override;
    ProductData &catalog() override;
    layout::CommandExecutor &commandExecutor() override;
    layout::LayoutDocuments &layoutDocuments() override;
    layout::LayoutStorage &layouts() override;
    layout::LayoutImageStore &layoutImages() override;
    layout::MediaCatalogRepository &mediaCatalog() override;
    streams::StreamEngineRegistry &streamEngines() override;
    McpDeviceLock &mcpDeviceLock() override;
    PageLifecycleState &pageLifecycle() override;
    DeviceFamilies &families() override;
    UserLockNotices &userLockNotices() override;
    FamilyObjects &familyObjects() override;

    // One for the whole run, made on first use.
    static FuzzServices &instance();

private:
    struct Owned;
    std::unique_ptr<Owned> m_owned;
};

} // namespace kelzo::fuzz
