/*
 * Gives fuzz targets a service provider in which three accessors return real members of Owned and
 * the others end in refuse(), which prints the service's name and aborts. Targets share one
 * provider through instance(), so state left in its device store or HTTP service by one input is
 * still there for the next.
 */
#include "fuzz_services.h"

#include "core/data/device_data.h"
#include "core/services/http/http_service.h"
#include "platform/secret_store.h"

#include <cstdio>
#include <cstdlib>

namespace kelzo::fuzz {

namespace {

// Being noreturn, it lets the accessors below that must return a reference consist of this call
// alone.
[[noreturn]] void refuse(const char *service)
{
    std::fprintf(stderr, "A fuzz target asked for the %s service, which reading replies never uses\n", service);
    std::abort();
}

// Holds no state: a read completes at once with a default ReadResult, a write reports failure, and
// a removal reports success since there is nothing to remove.
class NoSecrets final : public SecretStore
{
public:
    QCoro::Task<ReadResult> readSecret(const QString &) override { co_return ReadResult{}; }
    QCoro::Task<bool> writeSecret(const QString &, const QByteArray &) override { co_return false; }
    QCoro::Task<bool> removeSecret(const QString &) override { co_return true; }
};

} // namespace

struct FuzzServices::Owned
{
    // DeviceData receives the provider while m_owned is still null, so its constructor may keep
    // the reference but must not call devices(), secrets() or http() on it.
    explicit Owned(FuzzServices &services) : devices(services) {}
    HttpService http;
    NoSecrets secrets;
    // Declared last, so it is destroyed first, while the HTTP service and the secret store still
    // exist.
    DeviceData devices;
};

FuzzServices::FuzzServices() : m_owned(std::make_unique<Owned>(*this)) {}
// Defined here because the unique_ptr needs the complete Owned type to delete it, and the header
// only declares that type.
FuzzServices::~FuzzServices() = default;

FuzzServices &FuzzServices::instance()
{
    static FuzzServices services;
    return services;
}

DeviceData &FuzzServices::devices() { return m_owned->devices; }
SecretStore &FuzzServices::secrets() { return m_owned->secrets; }
HttpService &FuzzServices::http() { return m_owned->http; }

KvStore &FuzzServices::kv() { refuse("key-value store"); }
DeviceStoreHooks &FuzzServices::storeHooks() { refuse("store hooks"); }
void FuzzServices::setStoreHooks(std::unique_ptr<DeviceStoreHooks>) { refuse("store hooks"); }
AppData &FuzzServices::settings() { refuse("settings"); }
PlatformServices &FuzzServices::platform() { refuse("platform"); }
const AppPaths &FuzzServices::paths() const { refuse("paths"); }
ProductData &FuzzServices::catalog() { refuse("catalog"); }
layout::CommandExecutor &FuzzServices::commandExecutor() { refuse("command executor"); }
layout::LayoutDocuments &FuzzServices::layoutDocuments() { refuse("layout documents"); }
layout::LayoutStorage &FuzzServices::layouts() { refuse("layout storage"); }
layout::LayoutImageStore &FuzzServices::layoutImages() { refuse("layout images"); }
layout::MediaCatalogRepository &FuzzServices::mediaCatalog() { refuse("media catalog"); }
streams::StreamEngineRegistry &FuzzServices::streamEngines() { refuse("stream engines"); }
McpDeviceLock &FuzzServices::mcpDeviceLock() { refuse("device lock"); }
PageLifecycleState &FuzzServices::pageLifecycle() { refuse("page life cycle"); }
DeviceFamilies &FuzzServices::families() { refuse("device families"); }
UserLockNotices &FuzzServices::userLockNotices() { refuse("user lock notices"); }
FamilyObjects &FuzzServices::familyObjects() { refuse("family objects"); }

} // namespace kelzo::fuzz
