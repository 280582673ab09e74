#include "core/app/app_context.h"

#include "core/app/app_lifecycle.h"

#include "core/devices/framework/device_families.h"
#include "core/devices/framework/family_objects.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/device_store_hooks.h"
#include "core/data/kv_store.h"
#include "core/app/device_route_guard_state.h"
#include "core/devices/framework/page_lifecycle_state.h"
#include "core/devices/framework/user_lock.h"
#include "core/data/legacy_db_manager.h"
#include "core/data/product_data.h"
#include "core/streams/stream_engine_registry.h"
#include "core/home/home_options.h"
#include "core/layout/exec/command_executor.h"
#include "core/layout/exec/http/http_command_sender.h"
#include "core/layout/exec/reauth_handler.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/editor/layout_editor_services.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_catalog.h"
#include "core/layout/storage/layout_storage.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/app/mcp_app_context_app.h"
#include "core/common/mcp_device_lock.h"
#include "core/mcp/mcp_starter.h"
#include "core/remote_hub/remote_hub.h"
#include "core/services/http/http_service.h"
#include "core/services/service_provider.h"
#include "core/sync/sync_discovery.h"
#include "core/sync/sync_receive_server.h"
#include "core/web_config/web_config_server.h"
#include "core/settings/settings_lock.h"
#include "platform/app_paths.h"
#include "platform/platform_services.h"
#include "platform/secret_store.h"

namespace kelzo {

// The context's services behind their interfaces, each answered by the
// context that owns them.
class ContextServices final : public ServiceProvider
{
public:
    explicit ContextServices(AppContext &context) : m_context(context) {}
    ~ContextServices() = default;

    AppContext &context() const { return m_context; }

    KvStore &kv() override { return m_context.kv(); }
    DeviceData &devices() override { return m_context.devices(); }
    DeviceStoreHooks &storeHooks() override { return m_context.storeHooks(); }
    void setStoreHooks(std::unique_ptr<DeviceStoreHooks> hooks) override { m_context.setStoreHooks(std::move(hooks)); }
    AppData &settings() override { return m_context.settings(); }
    SecretStore &secrets() override { return m_context.secrets(); }
    HttpService &http() override { return m_context.http(); }
    PlatformServices &platform() override { return m_context.platform(); }
    const AppPaths &paths() const override { return m_context.paths(); }
    ProductData &catalog() override { return m_context.catalog(); }
    layout::CommandExecutor &commandExecutor() override { return m_context.commandExecutor(); }
    layout::LayoutDocuments &layoutDocuments() override { return m_context.layoutDocuments(); }
    layout::LayoutStorage &layouts() override { return m_context.layouts(); }
    layout::LayoutImageStore &layoutImages() override { return m_context.layoutImages(); }
    layout::MediaCatalogRepository &mediaCatalog() override { return m_context.mediaCatalog(); }
    streams::StreamEngineRegistry &streamEngines() override { return m_context.streamEngines(); }
    McpDeviceLock &mcpDeviceLock() override { return m_context.mcpDeviceLock(); }
    PageLifecycleState &pageLifecycle() override { return m_context.pageLifecycle(); }
    DeviceFamilies &families() override { return m_context.families(); }
    UserLockNotices &userLockNotices() override { return m_context.userLockNotices(); }
    FamilyObjects &familyObjects() override { return m_context.familyObjects(); }

private:
    AppContext &m_context;
};

ServiceProvider &servicesOf(AppContext &context)
{
    return *context.m_services;
}

AppContext &contextOf(ServiceProvider &services)
{
    return dynamic_cast<ContextServices &>(services).context();
}

AppContext::AppContext(AppContextOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_services(std::make_unique<ContextServices>(*this))
{
    // Services are made in dependency order: platform, stores, catalog,
    // network services, then the agent and the servers.

    // --- platform, catalog and screens ---
    m_paths = std::make_unique<AppPaths>(m_options.root, m_options.dataRoot);
    m_platform = std::make_unique<PlatformServices>();
    m_catalog = std::make_unique<ProductData>(*m_paths);
    m_routeGuard = std::make_unique<DeviceRouteGuardState>(*this);
    m_home = std::make_unique<HomeOptions>();
    m_pageLifecycle = std::make_unique<PageLifecycleState>();
    m_userLockNotices = std::make_unique<UserLockNotices>();

    // --- stores ---

    m_storeHooks = std::make_unique<DeviceStoreHooks>();
    m_kv = std::make_unique<KvStore>();
    m_devices = std::make_unique<DeviceData>(*this);
    QHash<QString, QString> formerKinds;
    for (const FamilyDescriptor &family : familyDescriptors())
        for (const QString &former : family.formerKinds)
            if (!family.kinds.isEmpty())
                formerKinds.insert(former, family.kinds.first());
    m_devices->setFormerKinds(std::move(formerKinds));
    m_settings = std::make_unique<AppData>(*m_devices);
    m_layouts = std::make_unique<layout::LayoutStorage>(*m_devices);
    m_layoutImages = std::make_unique<layout::LayoutImageStore>(m_paths->support());
    m_mediaCatalog = std::make_unique<layout::MediaCatalogRepository>(m_paths->support(), *m_layoutImages);
    m_layoutDocuments = std::make_unique<layout::LayoutDocuments>(*m_devices, *m_layouts, *m_layoutImages);
    m_layoutEditor = std::make_unique<layout::LayoutEditorServices>();

    // --- network services and device access ---

    m_http = std::make_unique<HttpService>();
    m_families = std::make_unique<DeviceFamilies>();
    m_streamEngines = std::make_unique<streams::StreamEngineRegistry>(*m_platform);
    m_familyObjects = std::make_unique<FamilyObjects>(*this);
    m_commandExecutor = std::make_unique<layout::CommandExecutor>(m_devices.get());

    // --- agent, servers and sync ---

    m_legacyDb = std::make_unique<LegacyDbManager>(*this);
    m_settingsLock = std::make_unique<SettingsLock>(*this);
    m_webConfig = std::make_unique<WebConfigServer>(*this);
    m_syncReceiver = std::make_unique<sync::SyncReceiveServer>();
    m_syncDiscovery = std::make_unique<sync::DiscoveryResponder>();
    m_mcpDeviceLock = std::make_unique<McpDeviceLock>();
    m_mcpLayoutBridge = std::make_unique<AppLayoutMcpBridge>(*this);
    m_agent = std::make_unique<AppMcpAppContext>(*this);
    // Last made, first gone: no listener outlives what its tools reach.
    m_mcpStarter = std::make_unique<McpStarter>();
    m_lifecycle = std::make_unique<AppLifecycle>(*this);

    // The remote hub: device store hooks and the sender of layout "remote" commands.
    m_commandExecutor->setRemoteKeySender(&hub::RemoteHub::of(*this).keySender());
}

AppContext::~AppContext() = default;

layout::CommandExecutor &AppContext::commandExecutor()
{
    if (!m_httpCommands) {
        m_httpCommands = std::make_unique<layout::HttpCommandTransport>(layout::httpCookieRoot(paths()), &secrets());
        m_commandReauth = std::make_unique<layout::BlockedCommandReauth>(&m_httpCommands->connections());
        m_commandExecutor->registerTransport(m_httpCommands.get());
        m_commandExecutor->setReauthHandler(m_commandReauth.get());
    }
    return *m_commandExecutor;
}

const AppPaths &AppContext::paths() const
{
    return *m_paths;
}

PlatformServices &AppContext::platform()
{
    return *m_platform;
}

SecretStore &AppContext::secrets()
{
    if (SecretStore *registered = m_platform->get<SecretStore>())
        return *registered;
    if (!m_fileSecrets)
        m_fileSecrets = std::make_unique<KeyFileSecretStore>(privateKeyFolder(*m_paths));
    return *m_fileSecrets;
}

ProductData &AppContext::catalog()
{
    return *m_catalog;
}

DeviceRouteGuardState &AppContext::routeGuard()
{
    return *m_routeGuard;
}

HomeOptions &AppContext::home()
{
    return *m_home;
}

PageLifecycleState &AppContext::pageLifecycle()
{
    return *m_pageLifecycle;
}

UserLockNotices &AppContext::userLockNotices()
{
    return *m_userLockNotices;
}

void AppContext::setStoreHooks(std::unique_ptr<DeviceStoreHooks> hooks)
{
    m_storeHooks = hooks ? std::move(hooks) : std::make_unique<DeviceStoreHooks>();
}

} // namespace kelzo
