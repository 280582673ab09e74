#pragma once

// Controls a TCL or Google TV set through ADB over the network (port 5555):
// key events, typed text, app launches, the power report and the set's
// hardware identity, each a shell command run one at a time. The RSA key is
// kept in the device record so the set's approval lasts.
#include "core/data/device_item.h"
#include "core/remotes/remote_key.h"
#include "platform/adb_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kelzo {
class DeviceData;
class SignalLatch;
}

namespace kelzo::tcl {

class TclAdbClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 5555;
    static constexpr int kConnectTimeout_ms = 15000;
    static constexpr int kAttemptBudget_ms = 23000;
    static constexpr int kQuietDisconnect_ms = 2000;

    // `devices` may be null: values then stay in the record in memory.
    TclAdbClient(QString host, std::shared_ptr<DeviceItem> record, AdbService *adb, DeviceData *devices,
                 QObject *parent = nullptr);
    ~TclAdbClient() override;

    bool isConnected() const { return m_connected; }
    const DeviceItem &record() const { return *m_record; }
    // Tests point the client at a loopback peer.
    void setPort(quint16 port) { m_port = port; }

    // At most one attempt runs per generation: a second call joins it.
    QCoro::Task<> connect();
    QCoro::Task<> sendKey(RemoteKey key);
    QCoro::Task<> sendKeyCode(int code);
    QCoro::Task<> sendText(const QString &text);
    QCoro::Task<> launchApp(const QString &target);
    QCoro::Task<> launchResolvedPackage(const QString &package);
    QCoro::Task<std::optional<bool>> readPowerOn();
    // Never fails.
    QCoro::Task<> captureHwId();
    QCoro::Task<> dispose();

private:
    struct Attempt;
    QCoro::Task<> runAttempt(int generation, std::shared_ptr<Attempt> attempt);
    QCoro::Task<AdbKeyPair> loadOrCreateKey();
    void closeConnection();
    QCoro::Task<> acquireShell();
    void releaseShell();
    QCoro::Task<std::optional<QString>> runShell(QString command);
    QCoro::Task<QString> openShellAndCollect(QString command, int timeout_ms);
    QCoro::Task<bool> persist(const QString &what, std::function<void(DeviceItem &)> write);
    QCoro::Task<> markKeyApproved();

    QString m_host;
    quint16 m_port = kPort;
    std::shared_ptr<DeviceItem> m_record;
    AdbService *m_adb;
    DeviceData *m_devices;
    std::unique_ptr<AdbConnection> m_connection;
    bool m_connected = false;
    int m_generation = 0;
    std::shared_ptr<Attempt> m_inFlight;
    int m_inFlightGeneration = -1;
    bool m_shellBusy = false;
    QList<QPointer<SignalLatch>> m_shellWaiters;
};

} // namespace kelzo::tcl
