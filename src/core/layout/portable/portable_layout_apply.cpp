/*
 * Turns a layout received as JSON into the stored layout of one local device. A request is first
 * matched to a device record, then its images are stored and the rest is read into a model, and
 * finally the stamped text goes to the layout documents for writing. Images are stored before the
 * layout is known to be saved, so a failed read or a refused save puts back the image state that
 * the unpacking kept in its "before" part. The HTTP handler runs this under the device lock; the
 * entry that takes a plain id goes straight to the apply.
 */
#include "core/layout/portable/portable_layout_apply.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/images/layout_image_store.h"

#include "core/layout/family.h"
#include "core/services/service_provider.h"
#include "core/data/device_data.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/storage/layout_serializer.h"
#include "core/layout/storage/layout_storage.h"
#include "core/common/error_text.h"
#include "core/common/mcp_device_lock.h"

#include <QPointer>

namespace kelzo::layout {

namespace {

const QString kPortableLayoutKind = QString(kLayoutKind);

// An id may come as text or as a number: "42" and 42 both give 42 here. Text is returned bare
// because its JSON form would carry quotes and would not parse as a number.
QString portableIdText(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    return toJsonText(value);
}

std::optional<DeviceItem> portableRecordById(const DeviceData &devices, const QString &idText)
{
    bool ok = false;
    const qint64 id = idText.trimmed().toLongLong(&ok);
    // Empty text, letters and numbers beyond 64 bits all end here as "no such record", so the
    // callers need no check of their own.
    if (!ok)
        return std::nullopt;
    for (const DeviceItem &record : devices.allDevices)
        if (record.id.get() == id)
            return record;
    return std::nullopt;
}

// Outside the coroutine: GCC 12 cannot hold a braced list across its frame.
void erasePortableTargetKeys(Json &layout)
{
    // Needed when the body itself is the layout: a strictly read layout is stored with the fields
    // it came with, so these request keys would otherwise end up in the stored text. Erasing an
    // absent key does nothing.
    for (const char *key : {"device_id", "deviceId", "peer_device_id", "device", "token"})
        layout.erase(key);
}

bool isPortableLayoutDevice(const DeviceItem &record) { return record.kvId.isSet() && record.kvId.get() == kPortableLayoutKind; }

} // namespace

PortableLayoutTarget resolvePortableLayoutTargetDetailed(const DeviceData &devices, const Json &body)
{
    std::optional<QString> idText;
    // The first key that is present and not null decides, and the search stops there. With
    // peer_device_id null and device_id 7 the id is "7".
    for (const char *key : {"peer_device_id", "device_id", "deviceId"}) {
        if (const auto it = body.find(key); it != body.end() && !it->is_null()) {
            idText = portableIdText(*it);
            break;
        }
    }
    std::optional<DeviceItem> byId;
    if (idText && !idText->isEmpty()) {
        byId = portableRecordById(devices, *idText);
        // An id that was given but matches nothing is an error; it does not fall through to the
        // identity in "device".
        if (!byId)
            throw LayoutStateError(QStringLiteral("Unknown peer device \"%1\"").arg(*idText));
        if (!isPortableLayoutDevice(*byId))
            throw LayoutStateError(QStringLiteral("Device \"%1\" is not a RU-2 layout surface").arg(*idText));
    }
    std::optional<std::pair<DeviceItem, QString>> byIdentity;
    if (const auto device = body.find("device"); device != body.end() && device->is_object()) {
        // The second half of the pair says how the identity matched; it becomes matchedBy when no
        // id was given.
        byIdentity = devices.findLocalMatchingIdentityDetailed(Json(*device));
        if (byIdentity && !isPortableLayoutDevice(byIdentity->first))
            throw LayoutStateError(
                QStringLiteral("Matched device %1 is not a RU-2 layout surface").arg(byIdentity->first.id.get()));
    }
    // Two valid answers that differ are refused rather than ranked: id 7 with an identity that
    // finds record 9 throws, and nothing has been stored yet.
    if (byId && byIdentity && byId->id.get() != byIdentity->first.id.get())
        throw LayoutStateError(QStringLiteral("peer_device_id %1 disagrees with identity match %2")
                                   .arg(byId->id.get())
                                   .arg(byIdentity->first.id.get()));
    if (byId)
        return {*byId, QStringLiteral("peer_device_id")};
    if (byIdentity)
        return {byIdentity->first, byIdentity->second};
    throw LayoutArgumentError(QStringLiteral(
        "No local device matched portable-layout identity; include device{ipaddr,tag,modelid} or peer_device_id"));
}

namespace {

// Carries what the steps after the read need: the text to save, the model and counts for the
// reply, and the earlier image state for undoing the import.
struct PreparedApply {
    LayoutImageUnpackResult unpack;
    std::shared_ptr<LayoutModel> model;
    // Unset means the strict reader accepted the layout. That also decides which text is stored.
    std::optional<qsizetype> recoveredIssueCount;
    // The text stored: a layout that reads strictly as it came (its keys in
    // their order, its numbers as written, fields this build does not know),
    // only stamped with the new modification time; a layout that needed the
    // lenient reader as it was read.
    QString text;
};

LayoutModel readPortableStrictThenLenient(const Json &map, LayoutIssues *issues)
{
    try {
        return LayoutSerializer::deserialize(map);
    } catch (const std::exception &) {
        // The second call reports its own findings from the start, so leftovers in the list would
        // be counted twice.
        if (issues)
            issues->clear();
        return deserializeStrictThenLenient(map, issues);
    }
}

// Stores the images and reads the layout; nothing is stored for a layout
// that does not read at all.
PreparedApply prepareApply(const LayoutMediaStores &stores, const Json &layout, MediaProvenance provenance)
{
    // A trial run whose result is dropped; what matters is that it throws before any image is
    // stored, when there is nothing to undo yet.
    readPortableStrictThenLenient(stripImageAssets(layout), nullptr);
    PreparedApply prepared;
    prepared.unpack = unpackLayoutImageAssets(stores, layout, provenance);
    try {
        // The inner try chooses the reader, the outer one undoes the images. An exception from the
        // lenient reader leaves the inner handler and so reaches the outer one.
        try {
            prepared.model = std::make_shared<LayoutModel>(LayoutSerializer::deserialize(prepared.unpack.layout));
        } catch (const std::exception &) {
            LayoutIssues issues;
            prepared.model = std::make_shared<LayoutModel>(deserializeStrictThenLenient(prepared.unpack.layout, &issues));
            // The count includes the strict error itself: one unreadable variable gives 2, the
            // strict failure and the skipped entry.
            prepared.recoveredIssueCount = issues.size();
        }
    } catch (const std::exception &e) {
        const QStringList left = restoreImagesBefore(stores, prepared.unpack.before);
        // With the images back in place the first exception goes on with its own type; otherwise a
        // format error joins both messages.
        if (left.isEmpty())
            throw;
        throw LayoutFormatError(QStringLiteral("%1; the images it stored were not rolled back: %2")
                                    .arg(errorText(e), left.join(QStringLiteral("; "))));
    } catch (...) {
        // No words to add to: the images go back as far as they can.
        (void)restoreImagesBefore(stores, prepared.unpack.before);
        throw;
    }
    // Must come before the text is made, so that the stored text and the reply carry the same
    // time.
    prepared.model->bumpModificationEpoch();
    if (prepared.recoveredIssueCount) {
        prepared.text = toJsonText(prepared.model->toJson());
    } else {
        Json received = prepared.unpack.layout;
        received["lastModifiedEpochMs"] = prepared.model->lastModifiedEpochMs;
        prepared.text = toJsonText(received);
    }
    return prepared;
}

Json applyReply(qint64 id, const PreparedApply &prepared)
{
    const LayoutImageUnpackResult &unpack = prepared.unpack;
    Json reply = Json::object();
    reply["device_id"] = QString::number(id);
    reply["saved"] = true;
    reply["imported"] = unpack.importedCount;
    reply["rejected"] = unpack.rejected.size();
    reply["lastModifiedEpochMs"] = prepared.model->lastModifiedEpochMs;
    if (!unpack.rejected.isEmpty())
        reply["rejectedSha256"] = unpack.rejected;
    if (!unpack.warnings.isEmpty())
        reply["warnings"] = unpack.warnings;
    if (prepared.recoveredIssueCount)
        reply["recoveredIssueCount"] = *prepared.recoveredIssueCount;
    return reply;
}

} // namespace

// The device and layout are taken by value so that they live in the coroutine's frame across the
// wait; the provider is a reference and must outlive the task.
QCoro::Task<Json> applyPortableLayoutToDeviceItem(ServiceProvider &context, DeviceItem device, Json layout,
                                                  MediaProvenance provenance)
{
    const LayoutMediaStores stores{context.layoutImages(), context.mediaCatalog()};
    const PreparedApply prepared = prepareApply(stores, layout, provenance);
    const qint64 id = device.id.get();
    // Taken before the wait because the image store may be destroyed during it; the pointer then
    // turns null and the undo below is skipped.
    QPointer<LayoutImageStore> alive(&context.layoutImages());
    // A portable apply replaces the whole layout by design, also one that no
    // reader accepts; an open document takes it over unless it holds edits.
    const bool saved =
        co_await context.layoutDocuments().writeFromOutside(id, prepared.text, UnreadableStoredLayout::replace);
    if (!saved) {
        // The images this apply added would only be orphans now.
        const QStringList left = alive ? restoreImagesBefore(stores, prepared.unpack.before) : QStringList();
        if (!left.isEmpty())
            throw LayoutStateError(QStringLiteral("Failed to persist layout for device %1; the images this apply stored "
                                                  "were not rolled back: %2")
                                       .arg(id)
                                       .arg(left.join(QStringLiteral("; "))));
        throw LayoutStateError(QStringLiteral("Failed to persist layout for device %1").arg(id));
    }
    co_return applyReply(id, prepared);
}

QCoro::Task<Json> handlePortableLayoutHttpBody(ServiceProvider &context, Json body, MediaProvenance provenance)
{
    const PortableLayoutTarget target = resolvePortableLayoutTargetDetailed(context.devices(), body);
    Json layout;
    if (const auto it = body.find("layout"); it != body.end() && it->is_object()) {
        layout = *it;
    } else {
        // Without a "layout" object the body itself must look like one: {"device_id": "7",
        // "pages": [...]} is applied as its pages alone.
        if (!body.contains("pages") && !body.contains("imageAssets"))
            throw LayoutArgumentError(QStringLiteral("Missing layout object"));
        layout = body;
        erasePortableTargetKeys(layout);
    }
    const DeviceItem device = target.device;
    // The apply takes its arguments by value, so each call copies the captures into the new task,
    // which then does not depend on this lambda. Only the provider is shared by reference.
    std::function<QCoro::Task<Json>()> action = [&context, device, layout, provenance]() {
        return applyPortableLayoutToDeviceItem(context, device, layout, provenance);
    };
    QStringList lockIds;
    lockIds.append(QString::number(device.id.get()));
    Json reply = co_await context.mcpDeviceLock().run<Json>(lockIds, action);
    reply["matchedBy"] = target.matchedBy;
    co_return reply;
}

QCoro::Task<Json> applyPortableLayoutToDevice(ServiceProvider &context, QString deviceId, Json layout)
{
    // The record is a copy, so changes to the device list during the wait do not touch it.
    const std::optional<DeviceItem> record = portableRecordById(context.devices(), deviceId);
    if (!record)
        throw LayoutStateError(QStringLiteral("Unknown device \"%1\"").arg(deviceId));
    if (!isPortableLayoutDevice(*record))
        throw LayoutStateError(QStringLiteral("Device \"%1\" is not a RU-2 layout surface").arg(deviceId));
    // The images are marked with a different provenance from the HTTP handler's default.
    Json reply = co_await applyPortableLayoutToDeviceItem(context, *record, std::move(layout), MediaProvenance::mcpImport);
    reply["matchedBy"] = "peer_device_id";
    co_return reply;
}

} // namespace kelzo::layout
