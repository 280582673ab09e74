/*
 * Describes Roku as a remote brand with a single kind: its page, its discovery and its place in a
 * remote hub. The descriptor points to two functions here, one that builds a controller over an
 * ECP client and one that asks a discovered host for its device info.
 */
#include "core/remotes/remote_brand.h"

#include "core/data/device_item.h"
#include "core/remotes/discovery/brand_probes.h"
#include "core/remotes/roku/family.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_remote_controller.h"

namespace kelzo::roku {

namespace {

std::unique_ptr<RemoteController> makeController(const DeviceItem &record, DeviceData *)
{
    return std::make_unique<RokuRemoteController>(
        std::make_shared<RokuEcpClient>(record.ipaddr.isSet() ? record.ipaddr.get() : QString()));
}

// The ECP device info names the set, its model and its serial.
QCoro::Task<discovery::RemoteDiscoveredHost> probeEcpHost(discovery::ProbeState state,
                                                          discovery::RemoteDiscoveredHost host)
{
    // A host found without a port of its own is asked on the ECP port.
    const int port = host.port.value_or(8060);
    QCoro::Task<std::optional<HttpResponse>> asking =
        discovery::httpGet(state, discovery::hostUrl(host.ip, port, QStringLiteral("/query/device-info")));
    const std::optional<HttpResponse> response = co_await std::move(asking);
    if (!discovery::succeeded(response))
        co_return host.copyWith(false);
    // A reply that is not well-formed XML parses to an empty info. The host is still returned with
    // true then, because the decision rests on the HTTP status alone.
    const RokuDeviceInfo info = RokuEcpClient::parseDeviceInfoXml(response->text());
    discovery::RemoteDiscoveredHost::Changes changes;
    changes.name = discovery::either(info.name, host.name);
    changes.model = discovery::either(info.model, host.model);
    changes.serial = discovery::either(info.serial, host.serial);
    changes.sources = discovery::plus(host, discovery::RemoteDiscoverySource::probed);
    co_return host.copyWith(true, changes);
}

} // namespace

const RemoteBrandDescriptor &remoteBrand()
{
    // The non-breaking hyphen of "Wi‑Fi".
    const QString wifi = QStringLiteral("Wi\u2011Fi");
    // Built on the first call only. Capturing `wifi` by reference is sound because the lambda runs
    // at once, while the local still exists.
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("Roku");
        {
            RemoteKindDescriptor kind;
            // The same constant the family descriptor lists, so both follow a change in family.h.
            kind.kvId = QString(kKind);
            kind.listOrder = 1;
            kind.pageTitle = QStringLiteral("Roku Remote");
            kind.controller = makeController;
            kind.discovery.find = true;
            kind.discovery.label = QStringLiteral("Rokus");
            // The same number stands in probeEcpHost, in the hub's probe ports below and in
            // RokuEcpClient::kPort, and they have to agree. makeController passes on the address
            // alone, so control goes to kPort whatever port discovery found.
            kind.discovery.defaultPort = 8060;
            kind.discovery.controlPort = RemoteControlPort::replyOrDefault;
            kind.discovery.searchTargets = {QStringLiteral("roku:ecp")};
            kind.discovery.ssdpWords = {QStringLiteral("roku")};
            kind.discovery.probe = probeEcpHost;
            kind.addPage.accent = 0xFF6C2BD9u;
            kind.addPage.setupSteps = {QStringLiteral("Enable Control by mobile apps on the Roku"),
                                       QStringLiteral("Settings → System → Advanced → Control by mobile apps"),
                                       QStringLiteral("Use Find on the same %1 (recent + saved devices show first), "
                                                      "or enter IP manually").arg(wifi),
                                       QStringLiteral("Power On / Off require network reachability (Wake-on-LAN comes "
                                                      "later)")};
            kind.hub.brandLabel = QStringLiteral("Roku");
            kind.hub.route = QStringLiteral("MainPageRemoteRoku");
            kind.hub.pickerLabel = QStringLiteral("Roku");
            kind.hub.accent = 0xFF6C2BD9u;
            kind.hub.probePorts = {8060};
            // Not filtered by the ECP map: a key without an ECP name fails in
            // RokuEcpClient::keypress as unsupported, before a request is made.
            kind.hub.keys = everyRemoteKey();
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::roku
