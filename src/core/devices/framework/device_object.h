#pragma once

// What the shared device helpers may call on any family's device object.
// What only some families can do is in core/devices/framework/capabilities.h.
#include "core/common/conn_result.h"
#include "core/common/json.h"
#include "core/data/device_item.h"
#include "core/devices/framework/device_changes.h"
#include "core/devices/framework/device_transport.h"
#include "platform/kelzo_exception.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <memory>
#include <utility>
#include <optional>

namespace kelzo {

class CommandQueue;
class FamilyServices;
class DeviceData;
class HttpService;
class SecretStore;

// What a device object may use of the program. It is handed these and
// nothing else: the object cannot reach screens, settings or other devices.
struct DeviceServices
{
    HttpService &http;
    // The device store, where the object keeps its record.
    DeviceData &store;
    // Where the record's passwords are kept, never in the record.
    SecretStore &secrets;
};

class DeviceObject : public QObject
{
    Q_OBJECT
public:
    // Takes the services every device object uses.
    explicit DeviceObject(const FamilyServices &services);

    const DeviceServices &services() const { return m_services; }
    // What the family's session sends through: the HTTP client, or for a
    // record at the demo address the family's demo device.
    DeviceTransport &transport() { return m_transport; }
    const DeviceTransport &transport() const { return m_transport; }
    // The record is one of the device store's: stored before, and not a demo
    // sample (whose ids are the sample list's, not the store's).
    bool recordInStore() const;

    // The record; written by the login dispatch and the page start before anything else.
    DeviceItem item;
    // The family's whole state; its "settings" entry holds the page options ("autoRefresh").
    Json settings = Json::object();
    // {"inputs": {"1": {...}}, "outputs": {...}}
    Json ports = Json::object();
    // {"1": {"name": ..., "data": {...}}, ...}
    Json modes = Json::object();
    // The running refresh poll, if any; the poll's timer is a child of this object.
    QPointer<QTimer> time;
    // Holds the poll back while true; empty for a family that cannot be paused.
    std::optional<bool> pauseTimer;

    // Holds the poll back for as long as the returned hold lives, however the
    // holder's work ends (a sub-page closed, a dialog answered, an error).
    // Holds nest; the poll goes on once the last one is gone.
    class PollHold
    {
    public:
        PollHold() = default;
        explicit PollHold(DeviceObject *device);
        PollHold(PollHold &&other) noexcept : m_device(std::exchange(other.m_device, nullptr)) {}
        PollHold &operator=(PollHold &&other) noexcept;
        PollHold(const PollHold &) = delete;
        PollHold &operator=(const PollHold &) = delete;
        ~PollHold() { release(); }
        void release();

    private:
        QPointer<DeviceObject> m_device;
    };
    [[nodiscard]] PollHold holdPolling() { return PollHold(this); }
    // True while a hold or the pause flag keeps the poll back.
    bool pollingHeld() const { return m_pollHolds > 0 || pauseTimer.value_or(false); }

    // Tells the pages what changed; nothing when nothing did.
    void announce(DeviceChanges what)
    {
        if (what)
            Q_EMIT changed(what);
    }

    virtual QCoro::Task<ConnResult> login(DeviceItem record) = 0;
    // Keeps the family's state in `item` before the record is stored (the
    // record codec of the family): by default the port map in
    // "portnamelist", the presets in "modenamelist", the settings in "savemodelist".
    virtual void writeStateIntoRecord();
    // Which codec fields came back from a save changed by another writer.
    struct StoredFields {
        bool portnamelist = false;
        bool modenamelist = false;
        bool savemodelist = false;
        explicit operator bool() const { return portnamelist || modenamelist || savemodelist; }
    };
    // After a save, `item` is the record as stored: the fields named came
    // back changed by another writer (a peer's sync, another page) and are
    // read into the family's state, which the page then shows, so that the
    // next save does not write the older state back. By default the inverse
    // of the default codec; a family with a codec of its own reads its own.
    virtual void readStoredFields(StoredFields changed);
    // Why the last login failed, for the user: the cause and what to do.
    // Empty when it did not fail or the family cannot tell.
    QString loginFailure;

    // The defaults say the family has none.
    virtual CommandQueue *commandQueue() const { return nullptr; }
    virtual bool hasDelayTimer() const { return false; }
    virtual std::optional<QStringList> deniedInput() const { return std::nullopt; }

    virtual int presetCount() const { return 0; }
    virtual int inputCount() const { return 0; }
    virtual int outputCount() const { return 0; }

Q_SIGNALS:
    // After a poll pass or a change the user made, with what it changed;
    // not emitted when nothing did. Pages update the parts that show it.
    void changed(kelzo::DeviceChanges what);
    // A save of the record was refused or failed: why, and what to do.
    void recordNotStored(const QString &why);

private:
    DeviceServices m_services;
    DeviceTransport m_transport;
    int m_pollHolds = 0;
};

using DeviceObjectPtr = std::shared_ptr<DeviceObject>;

} // namespace kelzo
