/*
 * Describes the KV-751 family to the device framework and builds the services its endpoint
 * controllers share. makeEndpoints ties record saves, stored record lookup, the network card
 * choice and the secret store to the given FamilyServices, and endpoints() reaches the result
 * through the family descriptor. The lambdas capture plain pointers, so the devices, settings and
 * platform must outlive the shared object.
 */
#include "core/devices/kv751/family.h"

#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/devices/ip694/discovery_bind_preference.h"
#include "core/devices/ip694/local_ipv4.h"
#include "core/devices/kv751/demo_endpoints.h"
#include "core/devices/kv751/device.h"
#include "core/devices/kv751/endpoint_controller.h"
#include "platform/platform_services.h"
#include "platform/services.h"

namespace kelzo::kv751 {

namespace {

using SharedEndpoints = HeldObject<Ip694EndpointServices>;

std::unique_ptr<FamilyObject> makeEndpoints(const FamilyServices &services)
{
    DeviceData *devices = &services.devices();
    // An empty edit function saves the item as it is; otherwise the edit is handed on to
    // editDevice.
    auto shared = std::make_unique<SharedEndpoints>([devices](DeviceItem &item, Ip694SaveChain::Edit edit) {
        return edit ? devices->editDevice(item, std::move(edit), false) : devices->updateDevice(item, false);
    });
    shared->value.stored = [devices](const DeviceItem &read) { return devices->storedRecordOf(read); };
    // The network card the endpoints are reached through, as the user chose it.
    AppData *settings = &services.settings();
    PlatformServices *platform = &services.platform();
    // The preference is loaded on each call, so a newly chosen card counts from the next lookup; a
    // transport that already cached an answer for the subnet does not ask again.
    shared->value.bindResolver = [settings, platform](QString host) -> QCoro::Task<std::optional<QString>> {
        const NetworkInfo *network = platform->get<NetworkInfo>();
        const ip694::DiscoveryBindPreference preference(*settings, network);
        const std::optional<QString> preferred = co_await preference.load();
        co_return ip694::LocalIpv4(network).resolveIp694BindLocalIp(preferred, host);
    };
    shared->value.secrets = &services.secrets();
    return shared;
}

} // namespace

const FamilyDescriptor &family()
{
    // Built once, on the first call; endpoints() passes this same object as the key to the shared
    // services.
    static const FamilyDescriptor descriptor{
        QStringLiteral("KV-751"), {QString::fromLatin1(kKv751)}, makeDevice<Device>,
        FamilyOffer::lockEditor | FamilyOffer::installerLock | FamilyOffer::hubMember, LoginRule::logIn, nullptr,
        DemoEndpoints::make, FamilyService::settings | FamilyService::platform, makeEndpoints};
    return descriptor;
}

Ip694EndpointServices &endpoints(const FamilyServices &services)
{
    return services.shared<SharedEndpoints>(family()).value;
}

} // namespace kelzo::kv751
