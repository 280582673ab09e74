#pragma once

// Everything one running instance of the program owns: its folders, its
// stores, the catalog, the network services and the servers. The program makes
// one in main(); the headless agent and every test make their own, so two
// instances in one process never see each other's data. It offers its
// services through the small interfaces of core/services (servicesOf, in
// core/services/services_of.h): code that needs a few includes those, and a
// device family or remote brand is handed only the services its descriptor
// names. This header includes no service, so editing one rebuilds only the
// code that uses it.

#include <QObject>
#include <QString>
#include <memory>

namespace kelzo {

class AppContext;
class AppData;
class ServiceProvider;
ServiceProvider &servicesOf(AppContext &context);
class AppLifecycle;
class AppMcpAppContext;
class AppLayoutMcpBridge;
class DeviceData;
class DeviceStoreHooks;
class KvStore;
class DeviceFamilies;
class FamilyObjects;
class HttpService;
class AppPaths;
class ContextServices;
class KeyFileSecretStore;
class PlatformServices;
class ProductData;
class SecretStore;
class DeviceRouteGuardState;
struct HomeOptions;
struct PageLifecycleState;
struct UserLockNotices;
class LegacyDbManager;
class McpDeviceLock;
class McpStarter;
class SettingsLock;
class WebConfigServer;
namespace layout {
class CommandExecutor;
class HttpCommandTransport;
class BlockedCommandReauth;
class LayoutDocuments;
class LayoutEditorServices;
class LayoutImageStore;
class LayoutStorage;
class MediaCatalogRepository;
}
namespace streams {
class StreamEngineRegistry;
}
namespace sync {
class DiscoveryResponder;
class SyncReceiveServer;
}

struct AppContextOptions {
    // Root of the application's folders; empty: the user's standard locations.
    QString root;
    // Folder of the shipped data files; empty: the installed one.
    QString dataRoot;
};

class AppContext : public QObject
{
    Q_OBJECT
public:
    explicit AppContext(AppContextOptions options = {}, QObject *parent = nullptr);
    ~AppContext();

    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const AppContextOptions &options() const { return m_options; }

    // The context stands for its services wherever they are asked for.
    operator ServiceProvider &() { return servicesOf(*this); }

    // --- stores: the key-value boxes, the device store, the settings store ---

    KvStore &kv() { return *m_kv; }
    DeviceData &devices() { return *m_devices; }
    AppData &settings() { return *m_settings; }
    // What other parts of the program add to the device store's work.
    DeviceStoreHooks &storeHooks() { return *m_storeHooks; }
    // Null puts back the defaults.
    void setStoreHooks(std::unique_ptr<DeviceStoreHooks> hooks);
    // The only writer of the layout devices' layouts.
    layout::LayoutStorage &layouts() { return *m_layouts; }
    // The images layouts show, and the catalog of the local ones.
    layout::LayoutImageStore &layoutImages() { return *m_layoutImages; }
    layout::MediaCatalogRepository &mediaCatalog() { return *m_mediaCatalog; }
    // The open layout of each layout device, which everything that edits a
    // layout changes.
    layout::LayoutDocuments &layoutDocuments() { return *m_layoutDocuments; }
    // The layout editor's clipboard and cell ids, one for every open layout.
    layout::LayoutEditorServices &layoutEditor() { return *m_layoutEditor; }

    // --- platform, catalog and screens ---

    // The folders of this instance, from the options' roots.
    const AppPaths &paths() const;

    // The OS-facing services the program (or a test) registered for this instance.
    PlatformServices &platform();

    // The registered secret store, or key files in the private folder of
    // the support folder when none is registered.
    SecretStore &secrets();

    // The product catalog, read from the data folder.
    ProductData &catalog();

    // Whether device pages hold the user (single-device mode with the settings lock).
    DeviceRouteGuardState &routeGuard();

    // What the home list is told: the launch mode, its limits and its probe.
    HomeOptions &home();

    // What the device pages share across their life cycles.
    PageLifecycleState &pageLifecycle();

    // The log budget of the installer lock's notices.
    UserLockNotices &userLockNotices();

    // --- network services and device access ---

    HttpService &http() { return *m_http; }
    // The device families this instance builds from, with its test stand-ins.
    DeviceFamilies &families() { return *m_families; }
    streams::StreamEngineRegistry &streamEngines() { return *m_streamEngines; }
    // The long-lived objects of the families and brands, made as their descriptors say.
    FamilyObjects &familyObjects() { return *m_familyObjects; }
    // The queue and transports of layout commands, with their pooled connections.
    // The queue of layout commands, with HTTP sending and re-authentication
    // in place (made on first use, once the secret store is registered).
    layout::CommandExecutor &commandExecutor();

    // --- agent, servers and sync ---

    LegacyDbManager &legacyDb() { return *m_legacyDb; }
    SettingsLock &settingsLock() { return *m_settingsLock; }
    WebConfigServer &webConfig() { return *m_webConfig; }
    sync::SyncReceiveServer &syncReceiver() { return *m_syncReceiver; }
    sync::DiscoveryResponder &syncDiscovery() { return *m_syncDiscovery; }
    // Agent tool calls and layout writes that name a device take its key here.
    McpDeviceLock &mcpDeviceLock() { return *m_mcpDeviceLock; }
    McpStarter &mcpStarter() { return *m_mcpStarter; }
    // What the agent's tools reach of this context.
    AppMcpAppContext &agent() { return *m_agent; }
    // What the agent's layout tools reach of this context.
    AppLayoutMcpBridge &mcpLayoutBridge() { return *m_mcpLayoutBridge; }

    // The application's life cycle; device pages follow its changes.
    AppLifecycle &lifecycle() { return *m_lifecycle; }

private:
    friend ServiceProvider &servicesOf(AppContext &context);

    AppContextOptions m_options;
    // The context's services behind their interfaces; each forwards here.
    std::unique_ptr<ContextServices> m_services;

    // --- owned platform, catalog and screen state ---

    std::unique_ptr<AppPaths> m_paths;
    std::unique_ptr<PlatformServices> m_platform;
    std::unique_ptr<KeyFileSecretStore> m_fileSecrets;
    std::unique_ptr<ProductData> m_catalog;
    std::unique_ptr<DeviceRouteGuardState> m_routeGuard;
    std::unique_ptr<HomeOptions> m_home;
    std::unique_ptr<PageLifecycleState> m_pageLifecycle;
    std::unique_ptr<UserLockNotices> m_userLockNotices;

    // --- owned stores ---

    std::unique_ptr<DeviceStoreHooks> m_storeHooks;
    std::unique_ptr<KvStore> m_kv;
    std::unique_ptr<DeviceData> m_devices;
    std::unique_ptr<AppData> m_settings;
    std::unique_ptr<layout::LayoutStorage> m_layouts;
    std::unique_ptr<layout::LayoutImageStore> m_layoutImages;
    std::unique_ptr<layout::MediaCatalogRepository> m_mediaCatalog;
    std::unique_ptr<layout::LayoutDocuments> m_layoutDocuments;
    std::unique_ptr<layout::LayoutEditorServices> m_layoutEditor;

    // --- owned network services ---

    std::unique_ptr<HttpService> m_http;
    std::unique_ptr<DeviceFamilies> m_families;
    std::unique_ptr<streams::StreamEngineRegistry> m_streamEngines;
    // After the stores and services the objects use, before the command
    // queue that sends through the remote hub's keys.
    std::unique_ptr<FamilyObjects> m_familyObjects;
    // Before the executor, so that they outlive it.
    std::unique_ptr<layout::HttpCommandTransport> m_httpCommands;
    std::unique_ptr<layout::BlockedCommandReauth> m_commandReauth;
    std::unique_ptr<layout::CommandExecutor> m_commandExecutor;

    // --- owned agent, servers and sync ---

    std::unique_ptr<LegacyDbManager> m_legacyDb;
    std::unique_ptr<SettingsLock> m_settingsLock;
    std::unique_ptr<WebConfigServer> m_webConfig;
    std::unique_ptr<sync::SyncReceiveServer> m_syncReceiver;
    std::unique_ptr<sync::DiscoveryResponder> m_syncDiscovery;
    std::unique_ptr<McpDeviceLock> m_mcpDeviceLock;
    // Before the starter, so that they outlive the server it runs.
    std::unique_ptr<AppLayoutMcpBridge> m_mcpLayoutBridge;
    std::unique_ptr<AppMcpAppContext> m_agent;
    std::unique_ptr<McpStarter> m_mcpStarter;
    // Gone first: its last act closes the connections and stops the agent.
    std::unique_ptr<AppLifecycle> m_lifecycle;

};

} // namespace kelzo
