#pragma once

// The remote controller of LG webOS TVs (kind "-12"): drives one LG client,
// turns its phases into the shared connection states and texts, keeps the
// client key and the certificate pin in the device record, powers the TV by
// its own power state and Wake-on-LAN, and offers the guide, the input
// picker and app launches.
#include "core/data/device_item.h"
#include "core/remotes/lg/lg_web_os_client.h"
#include "core/remotes/remote_controller_lifecycle.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class DeviceData;
}

namespace kelzo::lg {

class LgRemoteController : public RemoteControllerLifecycle
{
    Q_OBJECT
public:
    // Sends the magic packet to a MAC address by way of the TV's address; whether it went out.
    using Waker = std::function<QCoro::Task<bool>(QString macAddress, QString address)>;

    // Without a client it makes its own over the record. Saves go to `store`
    // for stored records (id 0 or more); without a store they stay in memory.
    explicit LgRemoteController(DeviceItem record, std::shared_ptr<LgWebOsClient> client = nullptr,
                                DeviceData *store = nullptr, QObject *parent = nullptr);
    ~LgRemoteController() override;

    // A client over the record's address, key and pinned certificate.
    static std::shared_ptr<LgWebOsClient> makeClient(const DeviceItem &record,
                                                     std::function<void(const QString &)> onCertFingerprintSeen = {});

    const DeviceItem &record() const { return m_record; }
    const std::shared_ptr<LgWebOsClient> &client() const { return m_client; }
    void setWaker(Waker waker) { m_waker = std::move(waker); }

    QCoro::Task<> ensureReady() override;
    QCoro::Task<> send(RemoteKey key) override;
    QCoro::Task<> rePair() override;
    QCoro::Task<> dispose() override;

    // Each connects first when the client is not ready.
    QCoro::Task<> launchApp(QString name);
    QCoro::Task<> openGuide();
    QCoro::Task<> showInputPicker();

    static QString connectingText();
    static QString approvalText();
    static QString failedText();
    static QString pointerLimitedText();
    // The failure of powerOn when the TV cannot be reached and Wake-on-LAN has no address to wake.
    static QString wakeNeedsMacText();

private:
    void onPhase(LgClientPhase phase);
    void onPointerAvailability(bool available);
    void applyPointerStatus(bool available);
    void persistClientKey(const QString &key);
    void saveRecordInBackground();
    QCoro::Task<> connectOnce();
    // Connects when the client is not ready; whether the controller is still there.
    QCoro::Task<bool> readyForExtra();

    DeviceItem m_record;
    DeviceData *m_store;
    std::shared_ptr<LgWebOsClient> m_client;
    Waker m_waker;
    std::optional<bool> m_heldPointerStatus;
};

} // namespace kelzo::lg
