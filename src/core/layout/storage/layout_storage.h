#pragma once

// Keeps the layout of each layout device as compact JSON text in the device's
// record and is the only writer of that text. Runtime state is saved with one
// 800 ms debounce shared by all devices (one pending save per device, the
// newest winning); edits and outside writers are written at once and
// coalesced per device (one write in flight, only the newest queued layout
// waits). One per application context; everything runs on its event loop.
#include "core/data/device_item.h"
#include "core/data/notifying_value.h"
#include "core/layout/model/layout_model.h"
#include "core/layout/storage/layout_issue.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>

namespace kelzo {
class DeviceData;
}

namespace kelzo::layout {

// The debounce countdown: a real one-shot timer, or in tests one that a test
// clock drives.
class LayoutSaveTimer
{
public:
    virtual ~LayoutSaveTimer() = default;
    // Replaces a running countdown.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Where a record with its new layout text goes: the device store, which on
// success copies the text into its in-memory list.
class LayoutRecordWriter
{
public:
    virtual ~LayoutRecordWriter() = default;
    virtual QCoro::Task<bool> write(DeviceItem record) = 0;
};

struct LayoutLoadOutcome
{
    // What to show: the layout read, or an empty one when nothing usable was.
    std::shared_ptr<LayoutModel> model;
    LayoutIssues issues;
    // The record holds layout text. Whenever it does, nothing may offer a
    // fresh layout in its place.
    bool hadStoredLayout = false;
    bool usedLenientReader = false;
    std::optional<QString> strictErrorText;
    std::optional<QString> storedJsonText;
    // The stored text is not a JSON object.
    bool storedJsonInvalid = false;
    // Stored text that no reader accepts: the model is an empty stand-in, and
    // writing it back would lose the stored layout.
    bool unreadable = false;
};

class LayoutStorage : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDebounce{800};

    explicit LayoutStorage(DeviceData &devices, QObject *parent = nullptr);
    ~LayoutStorage() override;

    // For tests: a countdown the test drives, a writer that holds or fails.
    void setTimer(std::unique_ptr<LayoutSaveTimer> timer);
    void setWriter(std::unique_ptr<LayoutRecordWriter> writer);

    // Bumps the model's epoch and queues it for the debounced flush; the
    // model is encoded when written, so later edits to it are included. A
    // device without stored text gets nothing queued: its first layout is
    // never written by a debounced save.
    void saveLayout(const DeviceItem &item, std::shared_ptr<LayoutModel> model);
    // True when the write that carried this model (or a newer one queued
    // behind it) was stored.
    QCoro::Task<bool> saveLayoutImmediate(const DeviceItem &item, std::shared_ptr<LayoutModel> model);
    // An outside writer's complete, already stamped layout text. The record
    // in the list keeps its previous text until the write succeeds; debounced
    // saves queued before are superseded and dropped.
    QCoro::Task<bool> saveLayoutJsonCoalesced(const DeviceItem &item, QString json);
    // Every debounced save tried and every coalesced write ended.
    QCoro::Task<> flushAll();
    bool hasPendingSaves() const;
    // A write whose text is still being encoded is dropped too; one already
    // handed to the device store goes on.
    void clearPendingForDevice(qint64 deviceId);
    // Ends when no write for the device is running any more, so that a write
    // made next lands after them.
    QCoro::Task<> waitForRunningWrites(qint64 deviceId);

    // Reads the stored text strictly, leniently when that fails; never fails
    // and never changes the stored text.
    LayoutLoadOutcome loadLayoutWithOutcome(const DeviceItem &item);
    // Null when the record holds no layout text.
    std::shared_ptr<LayoutModel> loadLayout(const DeviceItem &item);

    // Grows after each outside writer's text was stored.
    NotifyingInt externalLayoutWriteVersion{0};

Q_SIGNALS:
    // An outside writer's text for the device was stored; its open document
    // takes it over.
    void externalLayoutWritten(qint64 deviceId);

public:
    // The "lastModifiedEpochMs" found in the last 64 characters of a stored
    // text; 0 when there is none.
    static qint64 storedLayoutEpochMs(const QString &text);
    // The model's compact text, as the model writes it; a layout holding a
    // number that is not finite is refused (KelzoException), as JSON has no
    // form for it.
    static QCoro::Task<QString> serializeLayoutToJsonString(const LayoutModel &model);

private:
    struct PendingSave;
    struct Run;

    const DeviceItem *findRecord(qint64 id) const;
    PendingSave *pendingFor(qint64 id);
    void removePending(qint64 id, quint64 serial);
    void rebaseQueuedSaveOnOwnWrite(qint64 id, quint64 writtenSerial, qint64 writtenEpochMs, qsizetype writtenLength);
    void cancelTimerWhenIdle();

    QCoro::Task<> flushPendingSaves();
    QCoro::Task<> runFlush(std::shared_ptr<Run> run);
    QCoro::Task<> flushPendingSavesInner();
    QCoro::Task<> flushOne(qint64 id);
    QCoro::Task<bool> awaitCoalescedWrite(DeviceItem item);
    QCoro::Task<> runDrain(std::shared_ptr<Run> run, DeviceItem item);
    QCoro::Task<bool> drainCoalescedWrites(DeviceItem item);
    // False when not stored; *dropped tells a write the device's clearing
    // dropped before it reached the store.
    QCoro::Task<bool> persistLayoutModel(DeviceItem item, std::shared_ptr<LayoutModel> model, quint64 generation,
                                         bool *dropped);
    QCoro::Task<bool> persistLayoutJsonString(DeviceItem item, QString text, quint64 generation, bool *dropped);
    // Writes the text; on success the pending save `takesOver` names (the
    // one queued before the text was made) is done with.
    QCoro::Task<bool> persistLayoutText(DeviceItem item, QString text, quint64 generation, bool *dropped,
                                        std::optional<quint64> takesOver);

    DeviceData &m_devices;
    std::unique_ptr<LayoutSaveTimer> m_timer;
    std::unique_ptr<LayoutRecordWriter> m_writer;
    // Loaded layouts and the issues of loading share one id source.
    LayoutIdsPtr m_ids = std::make_shared<LayoutIds>();

    QList<PendingSave> m_pendingSaves; // insertion order, one per device
    quint64 m_nextSerial = 0;
    std::shared_ptr<Run> m_flushInFlight;
    QHash<qint64, std::shared_ptr<LayoutModel>> m_coalescedModels;
    QHash<qint64, QString> m_coalescedJsonBlobs;
    QHash<qint64, std::shared_ptr<Run>> m_coalescedWrites;
    QSet<qint64> m_notifyExternalOnComplete;
    // Grows with each clearing of a device's saves.
    QHash<qint64, quint64> m_clearGeneration;

    // Expires with the storage; coroutines check it after each wait.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace kelzo::layout
