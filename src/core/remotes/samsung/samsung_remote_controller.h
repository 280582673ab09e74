#pragma once

// The remote controller of Samsung Tizen TVs: connects the remote channel,
// keeps the token the TV issues in the record, and tracks the power state from
// the last power key, since the TV's one power key toggles and the channel
// tells nothing of the power state.
#include "core/data/device_item.h"
#include "core/remotes/remote_controller_lifecycle.h"
#include "core/remotes/samsung/samsung_tizen_client.h"

#include <memory>

namespace kelzo {
class DeviceData;
}

namespace kelzo::samsung {

class SamsungRemoteController : public RemoteControllerLifecycle
{
    Q_OBJECT
public:
    static inline const QString kBrand = QStringLiteral("Samsung TV");

    // `devices` may be null: what is learned then stays in the record in memory.
    // Without a client the controller makes its own over the record.
    SamsungRemoteController(std::shared_ptr<DeviceItem> record, DeviceData *devices,
                            std::shared_ptr<SamsungTizenClient> client = nullptr, QObject *parent = nullptr);
    ~SamsungRemoteController() override;

    // A client over the record's address, stored token and pinned certificate;
    // a certificate met for the first time is pinned in the record and saved.
    static std::shared_ptr<SamsungTizenClient> makeClient(const std::shared_ptr<DeviceItem> &record, DeviceData *devices);

    const std::shared_ptr<SamsungTizenClient> &client() const { return m_client; }
    const DeviceItem &record() const { return *m_record; }

    QCoro::Task<> ensureReady() override;
    QCoro::Task<> send(RemoteKey key) override;
    QCoro::Task<> rePair() override;
    QCoro::Task<> dispose() override;

private:
    void onPhase(SamsungClientPhase phase);
    void persistToken(const QString &token);
    QCoro::Task<> persistPower(bool on);
    QCoro::Task<> attempt();
    QCoro::Task<> saveRecord();

    std::shared_ptr<DeviceItem> m_record;
    DeviceData *m_devices;
    std::shared_ptr<SamsungTizenClient> m_client;
    QMetaObject::Connection m_phases;
};

} // namespace kelzo::samsung
