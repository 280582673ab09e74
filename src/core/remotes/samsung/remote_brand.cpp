#include "core/remotes/remote_brand.h"

#include "core/data/device_item.h"
#include "core/remotes/discovery/brand_probes.h"
#include "core/remotes/discovery/remote_brand_discovery.h"
#include "core/remotes/samsung/family.h"
#include "core/remotes/samsung/samsung_remote_controller.h"

namespace kelzo::samsung {

namespace {

std::unique_ptr<RemoteController> makeController(const DeviceItem &record, DeviceData *devices)
{
    return std::make_unique<SamsungRemoteController>(std::make_shared<DeviceItem>(record), devices);
}

// The Tizen REST API names the set and its model.
QCoro::Task<discovery::RemoteDiscoveredHost> probeTizenHost(discovery::ProbeState state,
                                                            discovery::RemoteDiscoveredHost host)
{
    QCoro::Task<std::optional<HttpResponse>> asking =
        discovery::httpGet(state, discovery::hostUrl(host.ip, 8001, QStringLiteral("/api/v2/")));
    const std::optional<HttpResponse> response = co_await std::move(asking);
    if (!discovery::succeeded(response))
        co_return host.copyWith(false);
    const auto [name, model] = discovery::RemoteBrandDiscovery::samsungNameAndModel(response->body);
    discovery::RemoteDiscoveredHost::Changes changes;
    changes.port = 8001;
    changes.name = discovery::either(name, host.name);
    changes.model = discovery::either(model, host.model);
    changes.sources = discovery::plus(host, discovery::RemoteDiscoverySource::probed);
    co_return host.copyWith(true, changes);
}

} // namespace

const RemoteBrandDescriptor &remoteBrand()
{
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("Samsung");
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString(kKind);
            kind.listOrder = 2;
            kind.pageTitle = QStringLiteral("Samsung TV Remote");
            kind.controller = makeController;
            kind.pairing.boundToAddress = true;
            kind.pairing.pinsCertificate = true;
            kind.discovery.find = true;
            kind.discovery.label = QStringLiteral("Samsung TVs");
            kind.discovery.defaultPort = 8001;
            kind.discovery.controlPort = RemoteControlPort::kindDefault;
            // The device type Samsung TVs publish for their remote-control receiver is the second.
            kind.discovery.searchTargets = {QStringLiteral("urn:dial-multiscreen-org:service:dial:1"),
                                            QStringLiteral("urn:samsung.com:device:RemoteControlReceiver:1"),
                                            QStringLiteral("ssdp:all")};
            kind.discovery.ssdpWords = {QStringLiteral("samsung"), QStringLiteral("remotecontrolreceiver"),
                                        QStringLiteral("dial-multiscreen")};
            kind.discovery.probe = probeTizenHost;
            kind.addPage.accent = 0xFF1428A0u;
            kind.addPage.setupSteps = {QStringLiteral("TV must be on and on the same network"),
                                       QStringLiteral("Use Find Samsung TVs (recent/saved first), or enter the IP "
                                                      "manually"),
                                       QStringLiteral("On first open, look at the TV and select Allow when prompted"),
                                       QStringLiteral("Pairing is saved for next time"),
                                       QStringLiteral("Use Power On / Off (network standby required for On)")};
            kind.hub.brandLabel = QStringLiteral("Samsung");
            kind.hub.route = QStringLiteral("MainPageRemoteSamsung");
            kind.hub.pickerLabel = QStringLiteral("Samsung");
            kind.hub.accent = 0xFF1428A0u;
            kind.hub.probePorts = {8002, 8001};
            kind.hub.keys = everyRemoteKey();
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::samsung
