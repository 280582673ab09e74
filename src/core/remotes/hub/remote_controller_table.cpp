#include "core/remotes/hub/remote_controller_pool.h"

#include "core/devices/kv751/hub_scene_send_service.h"
#include "core/remotes/appletv/apple_tv_remote_controller.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/lg/lg_remote_controller.h"
#include "core/remotes/remote_error.h"
#include "core/remotes/roku/roku_ecp_client.h"
#include "core/remotes/roku/roku_remote_controller.h"
#include "core/remotes/samsung/samsung_remote_controller.h"
#include "core/remotes/tcl/tcl_remote_controller.h"
#include "core/remotes/vizio/vizio_remote_controller.h"

namespace kelzo::hub {

// Each brand adds its controller here as it arrives.
std::unique_ptr<RemoteController> createRemoteController(const DeviceItem &record, DeviceData *devices)
{
    const QString kvId = record.kvId.isSet() ? record.kvId.get() : QString();
    if (kvId == QLatin1String("-10"))
        return std::make_unique<roku::RokuRemoteController>(
            std::make_shared<roku::RokuEcpClient>(record.ipaddr.isSet() ? record.ipaddr.get() : QString()));
    // The hub has no DNS-SD browser: a moved Companion port is found again on the Apple TV's own page.
    if (kvId == QLatin1String("-17"))
        return std::make_unique<appletv::AppleTvRemoteController>(record,
                                                                  appletv::AppleTvRemoteServices{devices, nullptr});
    if (kvId == QLatin1String("-12"))
        return std::make_unique<lg::LgRemoteController>(record, nullptr, devices);
    if (kvId == QLatin1String("-14") || kvId == QLatin1String("-16")) {
        tcl::TclRemoteServices services;
        services.devices = devices;
        return std::make_unique<tcl::TclRemoteController>(std::make_shared<DeviceItem>(record), std::move(services));
    }
    if (kvId == QLatin1String("-11"))
        return std::make_unique<samsung::SamsungRemoteController>(std::make_shared<DeviceItem>(record), devices);
    if (kvId == QLatin1String("-21"))
        return std::make_unique<vizio::VizioRemoteController>(std::make_shared<DeviceItem>(record), devices);
    if (kvId == QLatin1String("-18") || kvId == QLatin1String("-19") || kvId == QLatin1String("-20"))
        return std::make_unique<kv751::Ip694RemoteKeyNoOpController>();
    if (RemoteHubStore::isRemoteKvId(kvId))
        throw RemoteError(RemoteErrorKind::unsupported,
                          QStringLiteral("%1 sets cannot be controlled from a hub in this version; use the set's own page")
                              .arg(RemoteHubStore::brandLabelForKvId(kvId)));
    throw RemoteError(RemoteErrorKind::unsupported, QStringLiteral("Not a brand remote: ") + kvId);
}

std::unique_ptr<RemoteController> createRemoteController(const DeviceItem &record)
{
    return createRemoteController(record, nullptr);
}

} // namespace kelzo::hub
