#include "core/remotes/remote_brand.h"

#include "core/data/device_item.h"
#include "core/remotes/discovery/brand_probes.h"
#include "core/remotes/lg/family.h"
#include "core/remotes/lg/lg_remote_controller.h"

namespace kelzo::lg {

namespace {

std::unique_ptr<RemoteController> makeController(const DeviceItem &record, DeviceData *devices)
{
    return std::make_unique<LgRemoteController>(record, nullptr, devices);
}

// The webOS SSAP port answers.
QCoro::Task<discovery::RemoteDiscoveredHost> probeSsapHost(discovery::ProbeState, discovery::RemoteDiscoveredHost host)
{
    using namespace std::chrono_literals;
    const int port = host.port.value_or(3001);
    QCoro::Task<bool> connecting = discovery::tcpOpens(host.ip, port, 2s);
    if (!co_await std::move(connecting))
        co_return host.copyWith(false);
    discovery::RemoteDiscoveredHost::Changes changes;
    changes.port = port;
    changes.sources = discovery::plus(host, discovery::RemoteDiscoverySource::probed);
    co_return host.copyWith(true, changes);
}

} // namespace

const RemoteBrandDescriptor &remoteBrand()
{
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("LG");
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString(kKind);
            kind.listOrder = 3;
            kind.pageTitle = QStringLiteral("LG webOS Remote");
            kind.controller = makeController;
            kind.pairing.boundToAddress = true;
            kind.pairing.pinsCertificate = true;
            kind.discovery.find = true;
            kind.discovery.label = QStringLiteral("LG TVs");
            kind.discovery.defaultPort = 3001;
            kind.discovery.controlPort = RemoteControlPort::kindDefault;
            kind.discovery.searchTargets = {QStringLiteral("urn:lge-com:service:webos-second-screen:1"),
                                            QStringLiteral("urn:dial-multiscreen-org:service:dial:1"),
                                            QStringLiteral("ssdp:all")};
            kind.discovery.ssdpWords = {QStringLiteral("lge"), QStringLiteral("webos"),
                                        QStringLiteral("second-screen"), QStringLiteral("dial-multiscreen")};
            kind.discovery.probe = probeSsapHost;
            kind.discovery.wakeOnLan = true;
            kind.addPage.accent = 0xFFA50034u;
            kind.addPage.setupSteps = {QStringLiteral("TV must be on and on the same network"),
                                       QStringLiteral("Use Find LG TVs (recent/saved first), or enter the IP manually"),
                                       QStringLiteral("On first open, look at the TV and select Accept when prompted"),
                                       QStringLiteral("Pairing is saved for next time"),
                                       QStringLiteral("Optional: set MAC + Wake-on-LAN for power-on from standby")};
            kind.hub.brandLabel = QStringLiteral("LG");
            kind.hub.route = QStringLiteral("MainPageRemoteLg");
            kind.hub.pickerLabel = QStringLiteral("LG");
            kind.hub.accent = 0xFFA50034u;
            kind.hub.probePorts = {3001};
            kind.hub.keys = everyRemoteKey();
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::lg
