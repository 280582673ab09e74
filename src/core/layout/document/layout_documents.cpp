/*
 * Hands out one shared document per device and routes layouts written from outside into it. The
 * map holds weak references, so a document ends with its last holder and is read from storage
 * again at the next open. An outside write goes to storage first; the storage's signal then leads
 * to onExternalWrite, which updates the open document. The writer's model waits in m_pendingEdits
 * between the two steps, keyed by device.
 */
#include "core/layout/document/layout_documents.h"

#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/layout/images/media_usage.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::layout {

LayoutDocuments::LayoutDocuments(DeviceData &devices, LayoutStorage &storage, LayoutImageStore &images, QObject *parent)
    : QObject(parent), m_devices(devices), m_storage(storage), m_images(images)
{
    connect(&m_storage, &LayoutStorage::externalLayoutWritten, this, &LayoutDocuments::onExternalWrite);
}

LayoutDocuments::~LayoutDocuments() = default;

// Searches the device list and returns a copy, so the result stays valid when the list changes
// later, for example while a coroutine is suspended.
std::optional<DeviceItem> LayoutDocuments::record(qint64 deviceId) const
{
    for (const DeviceItem &record : m_devices.allDevices)
        if (record.id.get() == deviceId)
            return record;
    return std::nullopt;
}

std::shared_ptr<LayoutDocument> LayoutDocuments::findOpen(qint64 deviceId) const
{
    // An unknown device gives an empty weak pointer and a closed document an expired one; lock
    // turns both into null.
    return m_open.value(deviceId).lock();
}

LayoutLoadOutcome LayoutDocuments::readStored(qint64 deviceId)
{
    // A device missing from the list is still asked for, with a record that carries only its id.
    DeviceItem item;
    if (const std::optional<DeviceItem> found = record(deviceId))
        item = *found;
    else
        item.id = deviceId;
    return m_storage.loadLayoutWithOutcome(item);
}

std::shared_ptr<LayoutDocument> LayoutDocuments::open(qint64 deviceId)
{
    if (std::shared_ptr<LayoutDocument> document = findOpen(deviceId))
        return document;
    auto document = std::make_shared<LayoutDocument>(deviceId, *this, readStored(deviceId));
    // Entered only after reading and construction succeeded, so an exception leaves no entry
    // behind. An expired entry of the same device is overwritten.
    m_open.insert(deviceId, document);
    return document;
}

std::shared_ptr<LayoutDocument> LayoutDocuments::openInMemory(const DeviceItem &record)
{
    // A record without an id gets -1. The document is not entered in m_open, so findOpen and open
    // do not return it.
    const qint64 id = record.id.isSet() ? record.id.get() : -1;
    auto document = std::make_shared<LayoutDocument>(id, *this, m_storage.loadLayoutWithOutcome(record));
    document->setKnownRecord(record);
    document->keepInMemory();
    return document;
}

QCoro::Task<bool> LayoutDocuments::writeFromOutside(qint64 deviceId, QString json, UnreadableStoredLayout unreadable,
                                                    std::optional<LayoutOutsideEdit> edit)
{
    const std::optional<DeviceItem> found = record(deviceId);
    if (!found)
        throw LayoutUnreadableError(QStringLiteral("No layout device %1").arg(deviceId));
    // When the writer has already read exactly the text the record holds now, the check below is
    // skipped. If the stored text has changed since, the two differ and it is judged again.
    const bool judgedReadable = edit && edit->readableStoredText && *edit->readableStoredText == found->layoutData.get();
    if (unreadable == UnreadableStoredLayout::refuse && !judgedReadable) {
        // Judged from the stored text at the moment of writing: an open
        // document may hold a replaced stand-in, the store still has the text.
        const LayoutLoadOutcome stored = m_storage.loadLayoutWithOutcome(*found);
        if (stored.unreadable)
            throw LayoutUnreadableError(LayoutReadReport::of(stored).unreadableMessage());
    }
    // Kept only for a document that is open to hear of the write.
    if (edit && edit->model && findOpen(deviceId))
        m_pendingEdits.insert(deviceId, PendingEdit{json, std::move(*edit)});
    else
        m_pendingEdits.remove(deviceId);
    // This object may be destroyed while the save is awaited, so members are touched afterwards
    // only if the pointer is still set.
    const QPointer<LayoutDocuments> self(this);
    const bool saved = co_await m_storage.saveLayoutJsonCoalesced(*found, std::move(json));
    // A failed save leaves no entry that a later notice could mistake for its own.
    if (self && !saved)
        m_pendingEdits.remove(deviceId);
    co_return saved;
}

void LayoutDocuments::onExternalWrite(qint64 deviceId)
{
    // Taken out of the map even if no document is open any more, so an edit serves one notice at
    // most.
    const std::optional<PendingEdit> pending =
        m_pendingEdits.contains(deviceId) ? std::optional(m_pendingEdits.take(deviceId)) : std::nullopt;
    const std::shared_ptr<LayoutDocument> document = findOpen(deviceId);
    if (!document)
        return;
    try {
        // The writer's model stands for the stored text only when its text
        // is what the store holds (no later write took its place).
        const std::optional<DeviceItem> listed = pending ? record(deviceId) : std::nullopt;
        // If text A was announced but B is stored by now, the texts differ and the document is
        // read from storage instead.
        if (listed && listed->layoutData.get() == pending->text) {
            LayoutLoadOutcome outcome;
            outcome.model = pending->edit.model;
            outcome.hadStoredLayout = !pending->text.isEmpty();
            outcome.storedJsonText = pending->text;
            if (pending->edit.facts)
                document->applyStoredEdit(std::move(outcome), *pending->edit.facts);
            else
                document->applyStored(std::move(outcome));
            return;
        }
        document->applyStored(readStored(deviceId));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LayoutDocuments: reloading device %1 after an outside write failed: %2")
                                    .arg(deviceId)
                                    .arg(errorText(e));
    }
}

namespace {

// A free coroutine taking its arguments by value keeps them in its own frame. As a coroutine
// lambda it would reach its captures through the lambda object, which may be gone after a
// suspension.
QCoro::Task<bool> writeReceivedLayout(QPointer<LayoutDocuments> documents, qint64 deviceId, QString layoutText)
{
    if (!documents)
        co_return false;
    co_return co_await documents->writeFromOutside(deviceId, std::move(layoutText), UnreadableStoredLayout::replace);
}

} // namespace

ReceivedLayoutWriter LayoutDocuments::receivedLayouts()
{
    // The writer can outlive this object; it then reports false instead of writing.
    return [self = QPointer<LayoutDocuments>(this)](qint64 deviceId, QString layoutText) {
        return writeReceivedLayout(self, deviceId, std::move(layoutText));
    };
}

QCoro::Task<> LayoutDocuments::flushForBackground()
{
    if (m_storage.hasPendingSaves())
        co_await m_storage.flushAll();
}

QCoro::Task<> LayoutDocuments::forgetDeviceLayout(qint64 deviceId, QString layoutText)
{
    const QPointer<LayoutDocuments> self(this);
    // Waiting saves are dropped first, so that none of them starts while the running write is
    // awaited.
    m_storage.clearPendingForDevice(deviceId);
    // A write already handed to the store ends before the reset writes.
    co_await m_storage.waitForRunningWrites(deviceId);
    // The image store is reached through this object, which may have ended during the wait.
    if (!self)
        co_return;
    // A failed eviction is only logged, so it does not stop the caller's reset.
    try {
        evictLayoutImageCacheForLayoutData(m_images, layoutText);
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("LayoutDocuments: evicting the cached images of device %1 failed: %2")
                                    .arg(deviceId)
                                    .arg(errorText(e));
    }
}

} // namespace kelzo::layout
