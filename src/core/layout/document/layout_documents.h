#pragma once

// The open layout documents of one application context, one per layout
// device, shared by whoever has that layout open (page, controls, editors,
// agent runs). It is the way outside writers (agent, peer, portable apply)
// store a layout, and the way the program's background flush and a device's
// reset reach the pending saves. A document lives while someone holds it.
#include "core/data/device_item.h"
#include "core/sync/sync_merge.h"
#include "core/layout/document/layout_document.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <memory>

namespace kelzo {
class DeviceData;
}

namespace kelzo::layout {

class LayoutImageStore;

// Whether an outside write may replace a stored layout that no reader accepts.
enum class UnreadableStoredLayout { refuse, replace };

// What an outside writer that read its own text (the agent's commit) hands
// over beside it: the model that text reads as, and, when it knows them,
// the changes it made against the stored layout it started from.
struct LayoutOutsideEdit
{
    std::shared_ptr<LayoutModel> model;
    std::optional<LayoutEditFacts> facts;
    // The stored text the writer read and found readable: while the store
    // still holds it, it is not read again to be judged.
    std::optional<QString> readableStoredText;
};

class LayoutDocuments : public QObject
{
    Q_OBJECT
public:
    LayoutDocuments(DeviceData &devices, LayoutStorage &storage, LayoutImageStore &images, QObject *parent = nullptr);
    ~LayoutDocuments() override;

    // The device's open document, or one read from storage now.
    std::shared_ptr<LayoutDocument> open(qint64 deviceId);
    // A document of the record's own layout text that no one shares and
    // nothing stores: for a demo sample.
    std::shared_ptr<LayoutDocument> openInMemory(const DeviceItem &record);
    // The open document, if anyone holds one.
    std::shared_ptr<LayoutDocument> findOpen(qint64 deviceId) const;

    // What storage holds for the device, read strictly then leniently; the
    // open document is not involved (its unsaved edits are not stored).
    LayoutLoadOutcome readStored(qint64 deviceId);

    // An outside writer's complete, stamped layout text. Refused with
    // LayoutUnreadableError over a stored layout no reader accepts unless
    // `unreadable` says replace. An open document takes it over with one
    // notice once stored, unless it holds unsaved edits.
    // With `edit`, an open document takes the write over from the writer's
    // model and changes rather than reading the stored text again, when that
    // text is what was stored.
    QCoro::Task<bool> writeFromOutside(qint64 deviceId, QString json,
                                       UnreadableStoredLayout unreadable = UnreadableStoredLayout::refuse,
                                       std::optional<LayoutOutsideEdit> edit = std::nullopt);

    // Received copies (a peer's sync, a configuration import) stored as
    // outside writes, over an unreadable stored layout too: the user chose
    // to take them.
    ReceivedLayoutWriter receivedLayouts();

    // Pending saves written at once, as the program leaves the foreground.
    QCoro::Task<> flushForBackground();
    // Before the device's local data is reset: its pending saves dropped, its
    // cached images evicted. The reset itself stores the empty layout as an
    // outside write.
    QCoro::Task<> forgetDeviceLayout(qint64 deviceId, QString layoutText);

    LayoutStorage &storage() { return m_storage; }
    // The device store whose records the documents belong to.
    DeviceData &devices() const { return m_devices; }
    // The device's record as the store lists it, else none.
    std::optional<DeviceItem> record(qint64 deviceId) const;

private:
    void onExternalWrite(qint64 deviceId);

    DeviceData &m_devices;
    LayoutStorage &m_storage;
    LayoutImageStore &m_images;
    QHash<qint64, std::weak_ptr<LayoutDocument>> m_open;
    struct PendingEdit {
        QString text;
        LayoutOutsideEdit edit;
    };
    // The last outside write of each device that came with its edit, until
    // its open document heard of the write.
    QHash<qint64, PendingEdit> m_pendingEdits;
};

} // namespace kelzo::layout
