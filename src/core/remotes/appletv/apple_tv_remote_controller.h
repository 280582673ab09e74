#pragma once

// The remote controller of an Apple TV: one Companion session per connection
// attempt, made afresh from the record each time; asks the page for the PIN
// the TV shows, keeps the pairing in the record, and when the TV's Companion
// port has moved, finds the new one by DNS-SD and tries once more.
#include "core/data/device_item.h"
#include "core/remotes/appletv/companion_client.h"
#include "core/remotes/remote_controller_lifecycle.h"

#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace kelzo {
class DeviceData;
class DnsSdBrowser;
} // namespace kelzo

namespace kelzo::appletv {

// Where the controller saves changes to its record and how it looks up a
// moved port; without them changes stay in the record and no port is looked up.
struct AppleTvRemoteServices
{
    DeviceData *devices = nullptr;
    DnsSdBrowser *browser = nullptr;
};

class AppleTvRemoteController : public RemoteControllerLifecycle
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 49152;
    static constexpr int kPinTimeout_ms = 120000;

    // `client` (the device object's) is used until the first connection attempt.
    explicit AppleTvRemoteController(DeviceItem record, AppleTvRemoteServices services = {},
                                     std::shared_ptr<CompanionClient> client = {}, QObject *parent = nullptr);
    ~AppleTvRemoteController() override;

    // A client for the record's address, stored port (or the default one) and stored pairing.
    static std::shared_ptr<CompanionClient> makeClient(const DeviceItem &record,
                                                       CompanionClient::PinRequest requestPin = {},
                                                       CompanionClient::PairedCallback onPaired = {});

    const DeviceItem &record() const { return m_record; }
    // True while the pairing waits for the PIN the TV shows.
    bool pinRequested() const { return m_pinRequested; }
    // The user's answer to a PIN request; an empty text cancels the pairing.
    void submitPin(const QString &text);

    QCoro::Task<> ensureReady() override;
    // Does nothing once disposed; throws the attempt's error when no session could be made.
    QCoro::Task<> send(RemoteKey key) override;
    QCoro::Task<> rePair() override;
    QCoro::Task<> dispose() override;

    // Tests shorten the waits.
    void setPinTimeout(int timeout_ms) { m_pinTimeout_ms = timeout_ms; }
    void setPortRefreshBrowse(int duration_ms) { m_portRefreshBrowse_ms = duration_ms; }

    // Whether a failed connection may mean the Companion port has moved:
    // the socket could not be opened; a request without an answer does not count.
    static bool looksLikeWrongOrUnreachablePort(const std::exception &error);

    static QString connectingText();
    static QString enterPinText();
    static QString notReadyText();

Q_SIGNALS:
    void pinRequestedChanged(bool requested);

private:
    struct PinWait;

    std::shared_ptr<CompanionClient> rebuildClient();
    void attachClient(std::shared_ptr<CompanionClient> client);
    QCoro::Task<> connectOnce();
    QCoro::Task<> attempt();
    QCoro::Task<std::optional<QString>> requestPin();
    QCoro::Task<> persistCredentials(QString credentials);
    QCoro::Task<bool> refreshCompanionPortFromMdns();
    QCoro::Task<> saveRecord();
    void onPhase(CompanionClientPhase phase);
    void setPinRequested(bool requested);
    // Disposed, or being deleted.
    bool gone() const;

    DeviceItem m_record;
    AppleTvRemoteServices m_services;
    std::shared_ptr<CompanionClient> m_client;
    std::shared_ptr<PinWait> m_pinWait;
    bool m_pinRequested = false;
    bool m_closing = false;
    int m_pinTimeout_ms = kPinTimeout_ms;
    int m_portRefreshBrowse_ms;
};

} // namespace kelzo::appletv
