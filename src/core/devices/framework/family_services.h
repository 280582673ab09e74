#pragma once

// What a device family's objects are handed of the program: the services
// every device object uses (the HTTP client, the device store, the secret
// store) and those the family's descriptor names. A family that asks for a
// service its descriptor does not name gets an error, so what a family
// reaches stands in its descriptor.
#include <QFlags>
#include <QString>

#include <memory>

namespace kelzo {

class AppContext;
class AppData;
class DeviceData;
class DeviceStoreHooks;
class FamilyObject;
class HttpService;
class McpDeviceLock;
class PlatformServices;
class ProductData;
class SecretStore;
class ServiceProvider;
struct FamilyDescriptor;
namespace layout {
class CommandExecutor;
class LayoutDocuments;
}
namespace streams {
class StreamEngineRegistry;
}

// The services a descriptor may name beyond those every family has.
enum class FamilyService {
    none = 0,
    settings = 1,
    platform = 2,
    streamEngines = 4,
    layoutDocuments = 8,
    deviceLock = 16,
    commandQueue = 32,
    catalog = 64,
    // What the family adds to the device store's work.
    storeHooks = 128,
    every = 255,
};
Q_DECLARE_FLAGS(FamilyServiceSet, FamilyService)
Q_DECLARE_OPERATORS_FOR_FLAGS(FamilyServiceSet)

class FamilyServices
{
public:
    // Every service of the instance, for code that builds a family's object
    // itself (a page that keeps one of its own, a test).
    FamilyServices(ServiceProvider &provider);
    FamilyServices(AppContext &context);
    // What the framework hands a family: the services its descriptor names.
    FamilyServices(ServiceProvider &provider, const FamilyDescriptor &family);

    HttpService &http() const;
    DeviceData &devices() const;
    SecretStore &secrets() const;

    AppData &settings() const;
    PlatformServices &platform() const;
    streams::StreamEngineRegistry &streamEngines() const;
    layout::LayoutDocuments &layoutDocuments() const;
    McpDeviceLock &mcpDeviceLock() const;
    layout::CommandExecutor &commandExecutor() const;
    ProductData &catalog() const;
    void setStoreHooks(std::unique_ptr<DeviceStoreHooks> hooks) const;

    // The long-lived object a family's descriptor declares, made on first use.
    template <typename T>
    T &shared(const FamilyDescriptor &family) const
    {
        return dynamic_cast<T &>(sharedObject(family));
    }
    FamilyObject &sharedObject(const FamilyDescriptor &family) const;

private:
    void require(FamilyService service, const char *name) const;

    ServiceProvider *m_provider;
    FamilyServiceSet m_named;
    // For the error of a service the descriptor does not name.
    QString m_family;
};

} // namespace kelzo
