#pragma once

// The remote of TCL and Google TV / Android TV sets. It reaches a set over
// the Android TV remote protocol, the TCL LAN channel or ADB, trying first the
// one that worked last, and keeps what it learns (the transport, the phone
// id, the pairing, the certificate identity, the power state) in the record.
// Keys the LAN channel lacks go to ADB through one side queue.
#include "core/data/device_item.h"
#include "core/remotes/remote_controller_lifecycle.h"
#include "core/remotes/remote_send_queue.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {
class AdbService;
class DeviceData;
} // namespace kelzo

namespace kelzo::androidtv {
class AtvRemoteClient;
}

namespace kelzo::tcl {

class TclAdbClient;
class TclLanClient;

enum class TclTransport { atv, lan, adb };

QString tclTransportName(TclTransport transport);

// What the controller needs of the program, and where the set's ports are;
// tests point the ports at loopback fakes.
struct TclRemoteServices
{
    // Null: what is learned stays in the record in memory.
    DeviceData *devices = nullptr;
    // Null: the controller makes one of its own.
    AdbService *adb = nullptr;
    quint16 lanPort = 6553;
    quint16 adbPort = 5555;
    quint16 atvPairingPort = 6467;
    quint16 atvControlPort = 6466;
    std::chrono::milliseconds pinTimeout{90000};
    // Sends a Wake-on-LAN packet for the record when it allows one; null: the standard one.
    std::function<QCoro::Task<>(DeviceItem)> wake;
};

class TclRemoteController : public RemoteControllerLifecycle
{
    Q_OBJECT
public:
    // Connects nothing yet. `lanClient` is the one the device object made, if any.
    TclRemoteController(std::shared_ptr<DeviceItem> record, TclRemoteServices services,
                        std::shared_ptr<TclLanClient> lanClient = nullptr, QObject *parent = nullptr);
    ~TclRemoteController() override;

    QCoro::Task<> ensureReady() override;
    QCoro::Task<> send(RemoteKey key) override;
    QCoro::Task<> rePair() override;
    QCoro::Task<> dispose() override;

    // An Android key code for the Android TV protocol and ADB, and the LAN
    // channel's code. No LAN code: the LAN channel has no such key, so it goes
    // over ADB while the LAN is the transport.
    QCoro::Task<> sendExtraCode(int adbCode, std::optional<int> lanCode);
    // A package name, a package/activity path or a link.
    QCoro::Task<> launchApp(QString target);
    QCoro::Task<> openGuide();
    QCoro::Task<> sendText(QString text);

    bool awaitingPin() const { return m_awaitingPin; }
    // Answers a pending code request with the trimmed code; nothing otherwise.
    void submitAtvPin(const QString &code);

    const std::shared_ptr<DeviceItem> &record() const { return m_record; }
    std::optional<TclTransport> transport() const { return m_current; }
    const std::shared_ptr<TclLanClient> &lan() const { return m_lan; }
    const std::shared_ptr<TclAdbClient> &adb() const { return m_adb; }

    static QString connectedText(TclTransport transport);
    // The transports in the order they are tried for a stored "transport".
    static QList<TclTransport> transportOrder(const std::optional<QString> &stored);
    // The set as the user's messages name it: "Google TV" for a Google TV
    // record, else "TCL TV"; a page with a look of its own may set it.
    QString brand() const { return m_brand; }
    void setBrand(const QString &brand) { m_brand = brand; }
    static QString brandOf(const DeviceItem &record);

Q_SIGNALS:
    void awaitingPinChanged(bool awaiting);

private:
    struct PinRequest;
    using Step = std::function<QCoro::Task<>()>;
    using TransportStep = std::function<QCoro::Task<>(TclTransport)>;

    void buildAtvClient();
    std::shared_ptr<TclLanClient> makeLanClient(const QString &phoneId) const;
    std::shared_ptr<TclAdbClient> makeAdbClient() const;
    QString host() const;
    bool isConnected(TclTransport transport) const;
    void setAwaitingPin(bool awaiting);

    QCoro::Task<> connectAll();
    QCoro::Task<> connectWithUi(TclTransport transport);
    QCoro::Task<> disposeClient(TclTransport transport);
    QCoro::Task<> connectTransport(TclTransport transport);
    QCoro::Task<> sendWithReconnect(TclTransport transport, RemoteKey key);
    QCoro::Task<> sendCodeViaAdbQueue(int code);
    QCoro::Task<> disposeClients();
    static QCoro::Task<QString> pinFrom(QPointer<TclRemoteController> controller);
    QCoro::Task<QString> requestAtvPin();
    QCoro::Task<> sendOnTransport(TclTransport transport, RemoteKey key);
    QCoro::Task<> afterSuccessfulSend(RemoteKey key);
    QCoro::Task<std::optional<bool>> resolvePowerOn();
    QCoro::Task<> sendPower(RemoteKey key);
    // Runs `step` after every ADB send queued before it; the caller gets its outcome.
    QCoro::Task<> runOnAdbQueue(Step step);
    QCoro::Task<> drainAdbQueue();
    QCoro::Task<> sendViaAdbOnce(RemoteKey key);
    // Runs `step`; a failure shows as the status text and is rethrown. False
    // when the controller went meanwhile, a failure then being dropped.
    QCoro::Task<bool> runShowingFailure(Step step);
    // Connects, runs `step` on the transport in use and shows the outcome.
    QCoro::Task<> runOnTransport(TransportStep step);
    QCoro::Task<> sendViaAdbOnceCode(int code);
    QCoro::Task<> readyOrThrow();
    QCoro::Task<> connectAdbIfNeeded();
    QCoro::Task<> save();
    void saveInBackground();

    std::shared_ptr<DeviceItem> m_record;
    QString m_brand;
    TclRemoteServices m_services;
    std::shared_ptr<AdbService> m_ownAdb;
    std::shared_ptr<TclLanClient> m_lan;
    std::shared_ptr<TclAdbClient> m_adb;
    std::shared_ptr<androidtv::AtvRemoteClient> m_atv;
    std::optional<TclTransport> m_current;
    std::exception_ptr m_lastError;
    std::shared_ptr<PinRequest> m_pin;
    bool m_awaitingPin = false;
    RemoteSendQueue m_adbQueue;
};

} // namespace kelzo::tcl
