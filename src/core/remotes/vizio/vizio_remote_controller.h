#pragma once

// The remote controller of Vizio SmartCast TVs: connects and pairs the client
// (asking for the PIN the TV shows), keeps the token in the record, and
// handles the power keys with the TV's own power state and Wake-on-LAN.
#include "core/data/device_item.h"
#include "core/remotes/remote_controller_lifecycle.h"
#include "core/remotes/vizio/vizio_smartcast_client.h"

#include <functional>
#include <memory>

namespace kelzo {
class DeviceData;
}

namespace kelzo::vizio {

class VizioRemoteController : public RemoteControllerLifecycle
{
    Q_OBJECT
public:
    static inline const QString kBrand = QStringLiteral("Vizio TV");
    // Sends the magic packet to a MAC and the TV's address; not awaited by the controller.
    using Waker = std::function<void(const QString &mac, const QString &address)>;

    // `devices` may be null: what is learned then stays in the record in memory.
    // Without a client the controller makes its own over the record.
    VizioRemoteController(std::shared_ptr<DeviceItem> record, DeviceData *devices,
                          std::shared_ptr<VizioSmartCastClient> client = nullptr, QObject *parent = nullptr);
    ~VizioRemoteController() override;

    // A client over the record's address, stored token and pinned certificate;
    // a certificate met for the first time is pinned in the record and saved.
    static std::shared_ptr<VizioSmartCastClient> makeClient(const std::shared_ptr<DeviceItem> &record,
                                                            DeviceData *devices);

    const std::shared_ptr<VizioSmartCastClient> &client() const { return m_client; }
    const DeviceItem &record() const { return *m_record; }
    void setWaker(Waker waker) { m_waker = std::move(waker); }

    // True exactly while the client waits for the PIN.
    bool pinRequest() const { return m_pinRequest; }
    // The PIN for the pending wait, trimmed; nothing when none is pending.
    void submitPin(const QString &pin);

    QCoro::Task<> ensureReady() override;
    QCoro::Task<> send(RemoteKey key) override;
    QCoro::Task<> rePair() override;
    QCoro::Task<> dispose() override;
    QCoro::Task<> launchApp(VizioAppTarget target);
    QCoro::Task<> openGuide();

    static QString wakeNeedsMacText();

Q_SIGNALS:
    void pinRequestChanged(bool requested);
    // Every wait for a PIN, also one that follows another without a change
    // of the request (pairing moved on to the other port).
    void pinWaitStarted();

private:
    void onPhase(VizioClientPhase phase);
    void setPinRequest(bool requested);
    QCoro::Task<> persistAuth(QString token);
    QCoro::Task<> attempt();
    QCoro::Task<> saveRecord();
    QCoro::Task<> connectForExtra();
    QCoro::Task<> sendPower(bool wantOn);
    // Whether a packet went out.
    bool wake();

    std::shared_ptr<DeviceItem> m_record;
    DeviceData *m_devices;
    std::shared_ptr<VizioSmartCastClient> m_client;
    QMetaObject::Connection m_phases;
    bool m_pinRequest = false;
    Waker m_waker;
};

} // namespace kelzo::vizio
