#pragma once

// The remote hub's services of one application context: the controller pool,
// the tuning, the send service behind layout "remote" commands, and the device
// store hooks that clean up memberships and layouts when records go.
#include "core/devices/framework/family_services.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/remotes/hub/remote_hub_settings.h"
#include "core/remotes/hub/remote_hub_store.h"
#include "core/remotes/hub/remote_send_service.h"

#include <QObject>
#include <memory>

namespace kelzo {
namespace layout {
class RemoteKeySender;
}
} // namespace kelzo

namespace kelzo::hub {

class RemoteHub : public QObject
{
    Q_OBJECT
public:
    // Installs the application's device store hooks.
    explicit RemoteHub(const FamilyServices &services);
    ~RemoteHub() override;

    // The one instance of the application, made on first use.
    static RemoteHub &of(const FamilyServices &services);

    RemoteControllerPool &pool() { return *m_pool; }
    RemoteHubSettings &settings() { return *m_settings; }
    // A send service over the shared pool, four members at a time.
    RemoteSendService sendService();
    RemoteHubLayoutWriter layoutWriter();
    // What the context's command executor sends layout "remote" commands through.
    layout::RemoteKeySender &keySender();

private:
    class KeySender;
    class StoreHooks;

    DeviceData &m_devices;
    layout::LayoutDocuments &m_documents;
    McpDeviceLock &m_deviceLock;
    std::unique_ptr<RemoteControllerPool> m_pool;
    std::unique_ptr<RemoteHubSettings> m_settings;
    std::unique_ptr<KeySender> m_keySender;
};

} // namespace kelzo::hub
