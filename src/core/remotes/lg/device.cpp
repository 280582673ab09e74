/*
 * Login keeps the record, builds a client from it and reports success without contacting the TV.
 */
#include "core/remotes/lg/device.h"

#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/lg/lg_remote_controller.h"
#include "core/remotes/lg/lg_web_os_client.h"

#include <QPointer>

namespace kelzo::lg {

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    item = std::move(record);
    // The client is shared and may outlive this device, so the callback checks the pointer before
    // using it.
    QPointer<Device> self(this);
    m_client = LgRemoteController::makeClient(item, [self](const QString &fingerprint) {
        if (self)
            hub::RemoteHubStore::persistTlsCertFpBestEffort(self->services().store, self->item, fingerprint);
    });
    co_return ConnResult::success;
}

} // namespace kelzo::lg
