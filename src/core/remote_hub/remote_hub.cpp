/*
 * Ties the remote hub's parts to one application context and adapts them to two outside
 * interfaces: the key sender that layout commands use and the hooks that the device store calls.
 * The controller pool is shared by the settings, each send service and the deletion hook, so they
 * work on the same controllers. Send services and layout writers are made per call from the
 * references held here. The instance itself lives among the shared objects of the application's
 * services.
 */
#include "core/remote_hub/remote_hub.h"

#include "core/devices/framework/family_objects.h"
#include "core/devices/framework/family_services.h"
#include "core/remotes/hub/family.h"
#include "core/data/device_data.h"
#include "core/data/device_store_hooks.h"
#include "core/layout/exec/exec_errors.h"
#include "core/layout/exec/transports/remote_key_sender.h"

#include <QSet>

namespace kelzo::hub {

class RemoteHub::KeySender : public layout::RemoteKeySender
{
public:
    explicit KeySender(RemoteHub &hub) : m_hub(hub) {}

    QCoro::Task<layout::RemoteSendAggregateResult> sendToHub(DeviceItem hub, RemoteKey key,
                                                             std::optional<qint64> memberId,
                                                             layout::RemoteScope scope) override
    {
        // The service is a local of this coroutine, so it stays alive across the co_await below.
        RemoteSendService service = m_hub.sendService();
        RemoteSendAggregateResult sent;
        try {
            sent = co_await service.sendToHub(std::move(hub), key, memberId,
                                              scope == layout::RemoteScope::all ? RemoteSendScope::all
                                                                                : RemoteSendScope::one);
        } catch (const RemoteSendStateError &e) {
            // Callers on the layout side deal in layout errors, so the hub's state error is turned
            // into a CommandError with the same message. Other exceptions pass through unchanged.
            throw layout::CommandError(e.message());
        }
        layout::RemoteSendAggregateResult result;
        // The hub's member results are copied one by one into the layout module's own type, in the
        // same order; a missing message becomes an empty string.
        for (const RemoteSendMemberResult &member : std::as_const(sent.results))
            result.results << layout::RemoteMemberResult{member.label, member.ok, member.skipped,
                                                         member.message.value_or(QString())};
        co_return result;
    }

private:
    RemoteHub &m_hub;
};

class RemoteHub::StoreHooks : public DeviceStoreHooks
{
public:
    // The hooks are handed over to the services and may outlive the hub. The QPointer turns null
    // when the hub is destroyed, and the two hooks that need the hub then do nothing.
    explicit StoreHooks(RemoteHub &hub) : m_hub(&hub) {}

    QCoro::Task<void> beforeDeviceDeleted(DeviceItem device) override
    {
        if (!m_hub)
            co_return;
        co_await RemoteHubStore::beforeDeviceDeleted(m_hub->layoutWriter(), m_hub->pool(), std::move(device));
    }
    QSet<qint64> claimedRemoteIds(const QList<DeviceItem> &devices) override
    {
        const QList<qint64> ids = RemoteHubStore::claimedRemoteIds(devices);
        return QSet<qint64>(ids.begin(), ids.end());
    }
    QCoro::Task<void> releasePooledRemoteController(qint64 recordId) override
    {
        if (m_hub)
            co_await m_hub->pool().release(recordId);
    }

private:
    QPointer<RemoteHub> m_hub;
};

// Members are initialised in the order the header declares them, so m_pool must stay declared
// before m_settings, whose constructor dereferences it. KeySender only stores the reference to
// this hub, which is not fully built yet.
RemoteHub::RemoteHub(const FamilyServices &services)
    : m_devices(services.devices()), m_documents(services.layoutDocuments()), m_deviceLock(services.mcpDeviceLock()),
      m_pool(std::make_unique<RemoteControllerPool>(&services.devices())),
      m_settings(std::make_unique<RemoteHubSettings>(services.settings(), *m_pool)),
      m_keySender(std::make_unique<KeySender>(*this))
{
    setObjectName(QStringLiteral("remoteHub"));
    services.setStoreHooks(std::make_unique<StoreHooks>(*this));
}

// Defined here because KeySender is only forward-declared in the header, and unique_ptr needs the
// complete type to delete it.
RemoteHub::~RemoteHub() = default;

RemoteHub &RemoteHub::of(const FamilyServices &services)
{
    // family() is the key of the shared object, so calls with the same services reach the same
    // hub.
    return services.shared<HeldObject<RemoteHub>>(family()).value;
}

layout::RemoteKeySender &RemoteHub::keySender()
{
    return *m_keySender;
}

RemoteSendService RemoteHub::sendService()
{
    return RemoteSendService(m_devices, *m_pool, RemoteSendService::kConcurrency);
}

RemoteHubLayoutWriter RemoteHub::layoutWriter()
{
    return RemoteHubLayoutWriter{m_devices, m_documents, m_deviceLock};
}

std::unique_ptr<FamilyObject> makeRemoteHub(const FamilyServices &services)
{
    return std::make_unique<HeldObject<RemoteHub>>(services);
}

} // namespace kelzo::hub
