#include "core/remotes/remote_brand.h"

#include "core/data/device_item.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/appletv/family.h"
#include "core/remotes/appletv/companion_sweep.h"
#include "core/data/remote_pair_store.h"

namespace kelzo::appletv {

namespace {

// The hub has no DNS-SD browser: a moved Companion port is found again on the Apple TV's own page.
std::unique_ptr<RemoteController> makeController(const DeviceItem &record, DeviceData *devices)
{
    return std::make_unique<AppleTvRemoteController>(record, AppleTvRemoteServices{devices, nullptr});
}

std::optional<int> companionPort(const DeviceItem &record)
{
    if (!record.data.isSet())
        return std::nullopt;
    return RemotePairStore::readAppleTvPort(record);
}

void keepCompanionPort(DeviceItem &record, std::optional<int> port)
{
    RemotePairStore::writeAppleTvPort(record, port);
}

} // namespace

const RemoteBrandDescriptor &remoteBrand()
{
    using K = RemoteKey;
    // The non-breaking hyphen of "Wi‑Fi".
    const QString wifi = QStringLiteral("Wi\u2011Fi");
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("Apple TV");
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString(kKind);
            kind.listOrder = 7;
            kind.pageTitle = QStringLiteral("Apple TV Remote");
            kind.controller = makeController;
            kind.pairing.boundToAddress = true;
            kind.pairing.onOwnPage = true;
            kind.discovery.find = true;
            kind.discovery.label = QStringLiteral("Apple TVs");
            kind.discovery.defaultPort = 49152;
            kind.discovery.controlPort = RemoteControlPort::replyOrDefault;
            kind.discovery.sweep = sweepCompanion;
            kind.discovery.probe = probeCompanionHost;
            kind.addPage.accent = 0xFF555555u;
            kind.addPage.setupSteps = {QStringLiteral("Apple TV must be on and on the same %1/LAN").arg(wifi),
                                       QStringLiteral("Settings → AirPlay and HomeKit → Allow Access → Anyone on the "
                                                      "Same Network"),
                                       QStringLiteral("If pairing fails: Settings → General → Restrictions → Remote "
                                                      "App Pairing → Allow"),
                                       QStringLiteral("Use Find Apple TVs (mDNS Companion Link), or enter the IP "
                                                      "manually"),
                                       QStringLiteral("On first open, enter the 4-digit PIN shown on the Apple TV"),
                                       QStringLiteral("Pairing credentials are saved for next time"),
                                       QStringLiteral("Wake/Sleep require the Apple TV to stay network-reachable in "
                                                      "sleep")};
            kind.hub.brandLabel = QStringLiteral("Apple TV");
            kind.hub.route = QStringLiteral("MainPageRemoteAppleTv");
            kind.hub.pickerLabel = QStringLiteral("Apple TV");
            kind.hub.accent = 0xFF555555u;
            kind.hub.probePorts = {49152, 49153, 49154};
            kind.hub.keys = {K::up, K::down, K::left, K::right, K::back, K::select, K::home, K::volUp, K::volDown,
                             K::powerOff, K::powerOn, K::playPause};
            kind.storedPort = companionPort;
            kind.keepStoredPort = keepCompanionPort;
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::appletv
