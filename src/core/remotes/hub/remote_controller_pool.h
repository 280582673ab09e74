#pragma once

// The live remote controllers of hub members, one per member: every operation
// on one member runs in that member's lane, one after another; a controller
// is released after 8 s without a send; connecting and sending are bounded.
// A member whose own pad is open is left to that pad.
#include "core/common/keyed_turns.h"
#include "core/data/device_item.h"
#include "core/remotes/remote_controller.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

namespace kelzo {
class DeviceData;
}

namespace kelzo::hub {

class RemoteMemberOfflineException : public KelzoException
{
public:
    RemoteMemberOfflineException(qint64 memberId, const QString &ip);
    qint64 memberId;
    QString ip;
};

class RemotePadActiveException : public KelzoException
{
public:
    explicit RemotePadActiveException(qint64 memberId);
    qint64 memberId;
};

class RemotePoolTimeoutError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// The member's set did not get ready: the message is its controller's status,
// `refusal` what the set said where it refused the pairing.
class RemoteNotReadyError : public KelzoException
{
public:
    RemoteNotReadyError(const QString &status, std::optional<QString> refusal)
        : KelzoException(status), refusal(std::move(refusal))
    {
    }
    std::optional<QString> refusal;
};

// The controller of a member record by its kind; throws for a kind that is no brand remote.
// What a controller learns (tokens, power states) is saved through `devices`
// when given, and stays in its record otherwise.
std::unique_ptr<RemoteController> createRemoteController(const DeviceItem &record, DeviceData *devices);
std::unique_ptr<RemoteController> createRemoteController(const DeviceItem &record);

class RemoteControllerPool : public QObject
{
    Q_OBJECT
public:
    using ControllerFactory = std::function<std::unique_ptr<RemoteController>(const DeviceItem &)>;
    using Probe = std::function<QCoro::Task<bool>(DeviceItem, int timeout_ms)>;
    using Waker = std::function<QCoro::Task<void>(DeviceItem)>;

    static constexpr int kIdleTimeout_ms = 8000;
    static constexpr int kDefaultConnectTimeout_ms = 30000;
    static constexpr int kDefaultSendTimeout_ms = 20000;

    // `devices` gives the live records; the factory, probe and waker default to the real ones.
    explicit RemoteControllerPool(DeviceData *devices, ControllerFactory factory = {}, Probe probe = {},
                                  Waker waker = {}, QObject *parent = nullptr);
    ~RemoteControllerPool() override;

    int connectTimeout_ms = kDefaultConnectTimeout_ms;
    int sendTimeout_ms = kDefaultSendTimeout_ms;
    int probeTimeout_ms = 2500;
    int idleTimeout_ms = kIdleTimeout_ms;

    // Whether the controller skipped the key (the set already was in that
    // power state). Throws RemotePadActiveException, RemoteMemberOfflineException,
    // RemotePoolTimeoutError or the controller's error.
    QCoro::Task<bool> send(DeviceItem member, RemoteKey key);
    QCoro::Task<void> release(qint64 memberId);
    QCoro::Task<void> markPadActive(qint64 memberId);
    QCoro::Task<void> clearPadActive(qint64 memberId);
    // Clears every pad-active mark, whoever set it, and releases every controller.
    QCoro::Task<void> disposeAll();
    // Releases every pooled controller, one after the other in its lane; the
    // pad-active marks stay with the pads that set them.
    QCoro::Task<void> releaseAll();

    int length() const { return int(m_entries.size()); }
    bool contains(qint64 memberId) const { return m_entries.count(memberId) > 0; }
    bool isPadActive(qint64 memberId) const { return m_padActive.value(memberId) > 0; }

    // Whether the member answers, by the probe the pool checks members with.
    QCoro::Task<bool> probe(DeviceItem member);
    // Replace how controllers are built and members probed (fake members).
    void setControllerFactory(ControllerFactory factory);
    void setProbe(Probe probe);

    // Sends a Wake-on-LAN packet when the record stores a MAC and allows it.
    static QCoro::Task<void> wakeIfStored(DeviceItem record);

private:
    struct Entry
    {
        std::unique_ptr<RemoteController> controller;
        QString ip;
        QString kvId;
        QString data;
        std::unique_ptr<QTimer> idleTimer;
        bool matches(const DeviceItem &record) const;
        void cancelIdle() { idleTimer.reset(); }
    };

    QCoro::Task<bool> sendInLane(DeviceItem member, RemoteKey key);
    QCoro::Task<void> evictUnlocked(qint64 memberId);
    void scheduleIdle(qint64 memberId);
    DeviceItem liveMember(const DeviceItem &record) const;

    DeviceData *m_devices;
    ControllerFactory m_factory;
    Probe m_probe;
    Waker m_waker;
    KeyedTurns m_lanes;
    std::map<qint64, Entry> m_entries;
    QList<qint64> m_order;
    QHash<qint64, int> m_padActive;
};

} // namespace kelzo::hub
