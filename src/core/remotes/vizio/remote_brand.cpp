#include "core/remotes/remote_brand.h"

#include "core/data/device_item.h"
#include "core/remotes/vizio/family.h"
#include "core/remotes/vizio/vizio_remote_controller.h"

namespace kelzo::vizio {

namespace {

std::unique_ptr<RemoteController> makeController(const DeviceItem &record, DeviceData *devices)
{
    return std::make_unique<VizioRemoteController>(std::make_shared<DeviceItem>(record), devices);
}

} // namespace

const RemoteBrandDescriptor &remoteBrand()
{
    using K = RemoteKey;
    static const RemoteBrandDescriptor descriptor = [&] {
        RemoteBrandDescriptor brand;
        brand.name = QStringLiteral("Vizio");
        {
            RemoteKindDescriptor kind;
            kind.kvId = QString(kKind);
            kind.listOrder = 4;
            kind.pageTitle = QStringLiteral("Vizio SmartCast Remote");
            kind.controller = makeController;
            kind.pairing.boundToAddress = true;
            kind.pairing.onOwnPage = true;
            kind.pairing.pinsCertificate = true;
            kind.discovery.label = QStringLiteral("Vizio TVs");
            kind.discovery.wakeOnLan = true;
            kind.addPage.accent = 0xFF1A1A1Au;
            kind.addPage.setupSteps = {QStringLiteral("TV must be on and on the same network"),
                                       QStringLiteral("Enter the Vizio IP (SmartCast HTTPS on port 7345)"),
                                       QStringLiteral("On first open, enter the PIN shown on the TV"),
                                       QStringLiteral("AUTH token and certificate pin are saved for next time"),
                                       QStringLiteral("Optional: set MAC + Wake-on-LAN for power-on from standby")};
            kind.hub.brandLabel = QStringLiteral("Vizio");
            kind.hub.route = QStringLiteral("MainPageRemoteVizio");
            kind.hub.pickerLabel = QStringLiteral("Vizio SmartCast");
            kind.hub.accent = 0xFF1A1A1Au;
            kind.hub.probePorts = {7345, 9000};
            kind.hub.keys = {K::up, K::down, K::left, K::right, K::select, K::back, K::home, K::info, K::volDown,
                             K::volUp, K::mute, K::powerOff, K::powerOn};
            brand.kinds << kind;
        }
        return brand;
    }();
    return descriptor;
}

} // namespace kelzo::vizio
