/*
 * Brings device rows received from another installation into the local store. applySyncedDevices
 * either replaces the whole list or merges row by row into an in-memory copy, matching rows by
 * sync identity and not by id. Nothing is stored until the merge is finished, so a cancel before
 * then leaves the store as it was. The changed rows are then compared with what the store holds by
 * that time and written in one go; layouts of devices already here follow through their own
 * writer, after the records.
 */
#include "core/sync/sync_merge.h"

#include "core/common/error_text.h"
#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/device_identity.h"
#include "core/data/device_list_order.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QCoro/QCoroTimer>
#include <algorithm>
#include <limits>
#include <numeric>

namespace kelzo {

QString SyncApplyResult::layoutsKeptText() const
{
    if (layoutsKept.isEmpty())
        return QString();
    const QString named = boundedIdList(layoutsKept);
    // Placeholder %3 stands twice and is either empty or "s", which keeps both mentions of the
    // layout in step with the number of devices.
    return QStringLiteral("%1 %2 kept the layout%3 stored here: the new layout%3 could not be stored")
        .arg(layoutsKept.size() == 1 ? QStringLiteral("device") : QStringLiteral("devices"), named,
             layoutsKept.size() == 1 ? QString() : QStringLiteral("s"));
}

QString SyncApplyResult::toUserMessage() const
{
    // These two outcomes come first because the counts would mislead: with either of them nothing
    // was stored.
    if (cancelled)
        return QStringLiteral("Sync cancelled (%1): rolled back").arg(wireName(operation));
    if (storeUnavailable)
        return QStringLiteral("Sync (%1) not applied: the device list is not available").arg(wireName(operation));
    QString message = QStringLiteral("Sync applied (%1): inserted=%2, updated=%3, skipped=%4, failed=%5")
                          .arg(wireName(operation))
                          .arg(inserted)
                          .arg(updated)
                          .arg(skipped)
                          .arg(failed);
    // Rows that kept their old layout count as failed but are in the new list. Ten rows with two
    // such layouts give inserted=8, failed=2 and "replaced with 10 devices".
    if (replaced && !layoutsKept.isEmpty())
        message += QStringLiteral("; the device list was replaced with %1 devices").arg(inserted + layoutsKept.size());
    if (!layoutsKept.isEmpty())
        message += QStringLiteral("; ") + layoutsKeptText();
    return message;
}

namespace {

// Longest stretch of merging without letting the event loop run.
constexpr qint64 kApplyTurnMs = 16;

// Gives nothing for text that does not parse and also for valid JSON that is no object, such as
// "[1]", so callers can use keys without checking the type.
std::optional<Json> decodeObject(const QString &text)
{
    try {
        Json j = parseJson(text.toUtf8());
        if (j.is_object())
            return j;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}

// A key holding JSON null counts as absent.
bool present(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

// An absent key and a value that is not text both give an empty string.
QString nonEmptyText(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<QString>() : QString();
}

// The local value wins whenever there is one; otherwise whatever came in stays.
void keepLocal(const Json &local, Json &incoming, const char *key)
{
    if (present(local, key))
        incoming[key] = local[key];
}

// Key and approval are chosen as a pair, so an approval never ends up on the other side's key. The
// local key stays unless the incoming one is approved and the local one is not; two unapproved
// keys keep the local one. With no key on either side the approval is dropped as well. Only a
// literal true counts as approved.
void mergeAdbKey(const Json &local, Json &incoming)
{
    const bool hasLocal = present(local, "adbKey");
    const bool hasIncoming = present(incoming, "adbKey");
    const bool localApproved = local.value("adbKeyApproved", Json()) == Json(true);
    const bool incomingApproved = incoming.value("adbKeyApproved", Json()) == Json(true);
    Json key;
    bool approved = false;
    if (hasLocal && (!hasIncoming || localApproved || !incomingApproved)) {
        key = local["adbKey"];
        approved = localApproved;
    } else if (hasIncoming) {
        key = incoming["adbKey"];
        approved = incomingApproved;
    }
    // Both are cleared first, so an incoming approval cannot survive beside a local key.
    incoming.erase("adbKey");
    incoming.erase("adbKeyApproved");
    if (!key.is_null())
        incoming["adbKey"] = key;
    if (approved)
        incoming["adbKeyApproved"] = true;
}

// Makes equal content encode to equal text: {"b":1,"a":2} and {"a":2,"b":1} come out the same, at
// any depth. Arrays keep their order, as it is part of their content.
Json canonical(const Json &value)
{
    if (value.is_object()) {
        std::vector<std::pair<QString, const Json *>> entries;
        for (auto it = value.begin(); it != value.end(); ++it)
            entries.emplace_back(QString::fromStdString(it.key()), &it.value());
        // QString compares by UTF-16 code units.
        std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        Json out = Json::object();
        for (const auto &[key, v] : entries)
            out[key.toStdString()] = canonical(*v);
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &e : value)
            out.push_back(canonical(e));
        return out;
    }
    return value;
}

} // namespace

QString stripSyncFingerprintFromData(const QString &data)
{
    // The text search spares a parse for data that cannot hold the key. Data without the
    // fingerprint comes back as the very same text; it is encoded anew only when something was
    // removed.
    if (data.trimmed().isEmpty() || !data.contains(kSyncFingerprintKey))
        return data;
    std::optional<Json> object = decodeObject(data);
    if (!object || !object->contains(kSyncFingerprintKey.toStdString()))
        return data;
    object->erase(kSyncFingerprintKey.toStdString());
    return jsonEncode(*object);
}

// A row's "data" is itself JSON kept as text, so the fingerprint has to be removed inside that
// text. The caller's map is not changed.
Json sanitizeDeviceMapForSync(const Json &map)
{
    Json copy = map;
    if (copy.is_object()) {
        const auto it = copy.find("data");
        if (it != copy.end() && it->is_string())
            *it = stripSyncFingerprintFromData(it->get<QString>());
    }
    return copy;
}

// Starts from the incoming object and puts back the local fields named below; other local fields
// are gone unless they came in too. Empty incoming data counts as an empty object, so those named
// fields still survive. Unreadable incoming data leaves the local text as it is, and unreadable
// local data counts as empty.
QString mergeLocalData(const QString &localData, const QString &incomingData)
{
    const Json local = localData.trimmed().isEmpty() ? Json::object() : decodeObject(localData).value_or(Json::object());
    Json incoming;
    if (incomingData.trimmed().isEmpty()) {
        incoming = Json::object();
    } else if (auto decoded = decodeObject(incomingData)) {
        incoming = std::move(*decoded);
    } else {
        return localData;
    }

    const QString localHw = nonEmptyText(local, "tvHwId");
    if (!localHw.isEmpty()) {
        const QString incomingHw = nonEmptyText(incoming, "tvHwId");
        // The incoming id replaces the local one only with a strictly higher rank; on a tie the
        // local id stays.
        if (incomingHw.isEmpty() || DeviceIdentity::hwIdRank(incomingHw) <= DeviceIdentity::hwIdRank(localHw))
            incoming["tvHwId"] = localHw;
    }
    for (const char *key : {"pairToken", "clientKey", "tclPhoneId"})
        keepLocal(local, incoming, key);
    mergeAdbKey(local, incoming);
    for (const char *key : {"manualDevices", "favorites", "optimisticSubs", "protocolVersion", "nameFilter"})
        keepLocal(local, incoming, key);
    // The other way round from the fields above: the incoming value wins and the local one fills a
    // gap. A null with nothing local to replace it is removed.
    for (const char *key : {"transport", "tclPower", "samsungPower"}) {
        if (present(incoming, key))
            continue;
        if (present(local, key))
            incoming[key] = local[key];
        else
            incoming.erase(key);
    }
    // Has to come after the merging above, because it takes out fields those steps put back. A
    // pairing forgotten here stays forgotten even when the sender still holds its keys, and a
    // sender's own mark is not taken over.
    if (local.value("pairingForgotten", Json()) == Json(true)) {
        incoming["pairingForgotten"] = true;
        for (const char *key : {"adbKey", "adbKeyApproved", "pairToken", "clientKey", "tclPhoneId", "transport"})
            incoming.erase(key);
    } else {
        incoming.erase("pairingForgotten");
    }
    return toJsonText(incoming);
}

// Two rows get the same fingerprint when they differ only in id, key order, an embedded sync
// fingerprint, or empty data against "{}". Data that is no JSON object is compared as plain text.
// The map must be a JSON object, since erasing by key throws on other types.
QString syncContentFingerprint(const Json &deviceMap)
{
    Json map = deviceMap;
    map.erase("id");
    const auto it = map.find("data");
    if (it != map.end() && it->is_string()) {
        const QString data = stripSyncFingerprintFromData(it->get<QString>());
        if (data.trimmed().isEmpty())
            *it = "{}";
        else if (auto object = decodeObject(data))
            *it = jsonEncode(canonical(*object));
        else
            *it = data;
    }
    const QByteArray bytes = jsonEncode(canonical(map)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace kelzo

namespace kelzo {

namespace {

void logSync(const QString &line)
{
    qInfo().noquote() << "[sync]" << line;
}

void warnSync(const QString &line)
{
    qWarning().noquote() << "[sync]" << line;
}

// Turns the exception of an unreadable row into an empty result; `error` is written only in that
// case and may be null.
std::optional<DeviceItem> tryParseSyncRow(const Json &map, QString *error = nullptr)
{
    try {
        DeviceItem item;
        item.toItem(map);
        return item;
    } catch (const std::exception &e) {
        if (error)
            *error = errorText(e);
        return std::nullopt;
    }
}

QList<Json> mapsOf(const QList<DeviceItem> &records)
{
    QList<Json> maps;
    maps.reserve(records.size());
    for (const DeviceItem &d : records)
        maps.append(d.toMap());
    return maps;
}

} // namespace

QStringList syncRowParseFailures(const QList<Json> &maps)
{
    QStringList keys;
    for (const Json &map : maps) {
        if (!tryParseSyncRow(map))
            keys.append(DeviceIdentity::syncIdentityKey(map));
    }
    return keys;
}

namespace {

// The readable incoming rows with their data merged from their matched local
// rows, and the id of each one's local row (none when unmatched).
QList<DeviceItem> mergeLocalDataIntoMatched(const QList<Json> &incoming, const QList<Json> &locals,
                                            QList<std::optional<qint64>> *localIds)
{
    // `rows` and `readable` grow together, so index i means the same device in both. Unreadable
    // rows appear in neither, which is why localIds follows the returned rows and not the incoming
    // list.
    QList<DeviceItem> rows;
    QList<Json> readable;
    for (const Json &map : incoming) {
        if (auto item = tryParseSyncRow(map)) {
            rows.append(*item);
            readable.append(map);
        } else {
            warnSync(QStringLiteral("mergeLocalDataIntoIncoming: skip invalid item: ") + DeviceIdentity::syncIdentityKey(map));
        }
    }
    // Built from the readable rows alone, so a row that is left out cannot influence how the
    // others are matched.
    const LocalIdentityMatcher matcher(readable, locals);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto local = matcher.matchLocal(readable[i]);
        if (localIds) {
            const auto id = local ? local->find("id") : Json::const_iterator();
            // An id that is missing or not a whole number is recorded as none, the same as an
            // unmatched row, so every returned row has its entry.
            localIds->append(local && id != local->end() && id->is_number_integer() ? std::optional(id->get<qint64>())
                                                                                  : std::nullopt);
        }
        if (!local)
            continue;
        rows[i].data = mergeLocalData(jsonText(*local, "data"), rows[i].data.get());
    }
    return rows;
}

} // namespace

QList<DeviceItem> mergeLocalDataIntoIncoming(const QList<Json> &incoming, const QList<Json> &locals)
{
    return mergeLocalDataIntoMatched(incoming, locals, nullptr);
}

// Returns whether it renumbered anything. With alreadySorted the present sequence of the list
// decides; otherwise the rows are sorted by their orders first.
bool rectifyListOrdersIfNeeded(QList<DeviceItem> &records, bool alreadySorted)
{
    if (records.isEmpty() || !DeviceListOrder::hasDuplicateListOrders(records))
        return false;
    if (!alreadySorted)
        DeviceListOrder::sortByListOrder(records);
    DeviceListOrder::densifyListOrder(records);
    return true;
}

namespace {

struct ReceivedLayout
{
    qint64 deviceId = 0;
    QString text;
};

// Hands each layout to the writer; the devices whose layout it could not store.
QCoro::Task<QList<qint64>> writeReceivedLayouts(ReceivedLayoutWriter writer, QList<ReceivedLayout> layouts)
{
    QList<qint64> failed;
    // By index and by value: nothing refers into the list across a wait.
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        const ReceivedLayout layout = layouts.at(i);
        bool stored = false;
        QString reason;
        // A writer that throws counts the same as one that returns false, and the remaining
        // layouts are still tried; only the exception adds a reason to the log.
        try {
            stored = co_await writer(layout.deviceId, layout.text);
        } catch (const std::exception &e) {
            reason = errorText(e);
        }
        if (!stored) {
            failed.append(layout.deviceId);
            warnSync(QStringLiteral("received layout of device %1 not stored%2")
                         .arg(layout.deviceId)
                         .arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        }
    }
    co_return failed;
}

} // namespace

namespace {

// `replaced` is set once the rows are written and `listed` is the result of reading them back, so
// an exception after the write leaves replaced true and listed false.
struct StoreReplacement
{
    bool replaced = false;
    bool listed = false;
    bool storeUnavailable = false;
    // Rows stored with the layout this installation had: their own could
    // not be stored.
    QList<qint64> layoutsNotStored;
};

QCoro::Task<StoreReplacement> replaceStoredDevices(DeviceData &store, QList<Json> devices, ReceivedLayoutWriter layouts)
{
    StoreReplacement outcome;
    try {
        const QStringList unreadable = syncRowParseFailures(devices);
        // One unreadable row refuses the whole list: a replace removes what is not in it, so
        // leaving that row out would lose its device here.
        if (!unreadable.isEmpty()) {
            warnSync(QStringLiteral("applySyncedConfig: REFUSING replaceAll — %1/%2 incoming rows are unreadable (%3). "
                                    "Local devices left untouched; the pushing device needs a compatible build.")
                         .arg(unreadable.size())
                         .arg(devices.size())
                         .arg(unreadable.mid(0, 5).join(QStringLiteral(", "))));
            co_return outcome;
        }
        // The rows are matched against store.allDevices, so the list has to be loaded first.
        co_await store.getAllDevice();
        if (store.allDevices.isEmpty())
            warnSync(QStringLiteral("applySyncedConfig: the local device list is empty (the store may be running in memory); "
                                    "pairing kept per installation cannot be carried over by this replace"));
        QList<std::optional<qint64>> localIds;
        QList<DeviceItem> rows = mergeLocalDataIntoMatched(devices, mapsOf(store.allDevices), &localIds);
        QSet<qint64> seen;
        for (DeviceItem &row : rows) {
            // A repeated id gets the highest id seen so far plus one. Ids 5, 5, 6 become 5, 6, 7:
            // the second row takes 6, so the third finds its own id used and moves on as well.
            if (seen.contains(row.id.get())) {
                const qint64 fresh = *std::max_element(seen.begin(), seen.end()) + 1;
                logSync(QStringLiteral("applySyncedConfig: duplicate incoming id %1 reassigned to %2").arg(row.id.get()).arg(fresh));
                row.id = fresh;
            }
            seen.insert(row.id.get());
        }
        // The received sequence is taken as the intended one, so shared orders are resolved
        // without sorting.
        rectifyListOrdersIfNeeded(rows, true);
        if (!store.hasDevicesBox()) {
            warnSync(QStringLiteral("applySyncedConfig: the device store is not available; nothing replaced"));
            outcome.storeUnavailable = true;
            co_return outcome;
        }
        // A row keeps its id's place as the same device only when it is the
        // device that id holds here; another device under that id is new.
        QSet<qint64> sameDevices;
        // Runs after the ids are made unique, so it compares the ids that will really be stored.
        // An unmatched row has no local id and never compares equal.
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (localIds.value(i) == rows[i].id.get())
                sameDevices.insert(rows[i].id.get());
        QList<ReceivedLayout> received;
        // A changed layout of a device that stays is held back: its row is stored with the local
        // layout, and the new one goes to the writer after the replace. If the writer fails, the
        // device still has its old layout. Without a writer the received layouts are stored with
        // the rows.
        if (layouts) {
            for (DeviceItem &row : rows) {
                if (!sameDevices.contains(row.id.get()))
                    continue;
                const auto local = std::find_if(store.allDevices.cbegin(), store.allDevices.cend(),
                                                [&row](const DeviceItem &d) { return d.id.get() == row.id.get(); });
                if (local == store.allDevices.cend() || local->layoutData.get() == row.layoutData.get())
                    continue;
                received.append({row.id.get(), row.layoutData.get()});
                row.layoutData = local->layoutData.get();
            }
        }
        store.replaceAllRecords(rows, sameDevices);
        // Set before the next wait, so a failure while reloading still reports that the list was
        // replaced.
        outcome.replaced = true;
        outcome.listed = co_await store.getAllDevice();
        if (!received.isEmpty())
            outcome.layoutsNotStored = co_await writeReceivedLayouts(layouts, received);
    } catch (const std::exception &e) {
        warnSync(QStringLiteral("applySyncedConfig failed: ") + errorText(e));
    }
    co_return outcome;
}

} // namespace

QCoro::Task<bool> applySyncedConfig(DeviceData &store, QList<Json> devices, ReceivedLayoutWriter layouts)
{
    // False does not mean that nothing changed: the list may be replaced while the reload or one
    // of the layouts failed.
    const StoreReplacement outcome = co_await replaceStoredDevices(store, std::move(devices), std::move(layouts));
    co_return outcome.replaced && outcome.listed && outcome.layoutsNotStored.isEmpty();
}

namespace {

// The local list as the merge changes it, keyed by sync identity; an identity
// several local rows share is matched by none. The first `localCount` rows
// are the stored ones; rows added after them are new, under ids below -1 of
// their own until the store gives them ids as they are written.
struct SyncDeviceMerge
{
    QList<DeviceItem> working;
    qsizetype localCount = 0;
    // Positions stay valid during the merge because rows are only appended or overwritten, never
    // removed or moved.
    QHash<QString, qsizetype> index;
    QHash<QString, int> holders;
    qint64 nextNewRowId = -2;
    QSet<qsizetype> touched;
    // Rows counted as updated, by position, and the data each one received.
    QHash<qsizetype, int> updatesOf;
    QHash<qsizetype, QString> receivedData;
    QList<ReceivedLayout> received;
};

SyncDeviceMerge startSyncDeviceMerge(DeviceData &store)
{
    SyncDeviceMerge merge;
    merge.working = store.allDevices;
    merge.localCount = merge.working.size();
    // The first row of a shared identity stays in `index`, so `holders` must be asked before
    // `index` is used.
    for (qsizetype i = 0; i < merge.working.size(); ++i) {
        const QString key = DeviceIdentity::syncIdentityKey(merge.working[i].toMap());
        if (++merge.holders[key] > 1)
            warnSync(QStringLiteral("applySyncedDevices: ambiguous local identity `%1` (%2 rows) — excluded from matching")
                         .arg(key)
                         .arg(merge.holders[key]));
        else
            merge.index.insert(key, i);
    }
    return merge;
}

// Merges one incoming row into the working list and counts what became of it.
void mergeSyncedDeviceRow(SyncDeviceMerge &merge, const Json &incoming, SyncReceiveOperation operation,
                          bool layouts, SyncApplyResult &result)
{
    const Json map = sanitizeDeviceMapForSync(incoming);
    QString error;
    std::optional<DeviceItem> record = tryParseSyncRow(map, &error);
    if (!record) {
        warnSync(QStringLiteral("applySyncedDevices: invalid incoming item: ") + error);
        ++result.failed;
        return;
    }
    // The sender's id is dropped before the identity key is made, as it says nothing about the ids
    // used here.
    record->id = -1;
    const QString key = DeviceIdentity::syncIdentityKey(record->toMap());
    // Choosing one of several local rows could overwrite the wrong device, so the incoming row
    // counts as failed, for insertOnly too.
    if (merge.holders.value(key) > 1) {
        ++result.failed;
        return;
    }
    QList<DeviceItem> &working = merge.working;
    const auto found = merge.index.constFind(key);
    if (found == merge.index.constEnd()) {
        // Each new row gets its own negative id, -2, -3 and so on, so the checks that compare ids
        // can tell unsaved rows apart.
        record->id = merge.nextNewRowId--;
        if (DeviceListOrder::listOrderTaken(working, record->listorder))
            record->listorder = DeviceListOrder::nextListOrder(working);
        working.append(*record);
        // Makes the new row findable: if the same device comes twice in one list, the second row
        // updates or skips this one instead of being inserted again.
        merge.index.insert(key, working.size() - 1);
        merge.holders[key] = 1;
        merge.touched.insert(working.size() - 1);
        ++result.inserted;
        return;
    }
    if (operation == SyncReceiveOperation::insertOnly) {
        ++result.skipped;
        return;
    }
    const qsizetype at = *found;
    // Refers into the working list, so everything needed from the old row has to be read before
    // working[at] is overwritten below.
    const DeviceItem &local = working[at];
    // A row that leaves fields out (a partial record of an import) changes
    // only the fields it gives.
    try {
        record = DeviceItem::fromMap(local.mapWith(map));
    } catch (const std::exception &e) {
        warnSync(QStringLiteral("applySyncedDevices: invalid incoming item: ") + errorText(e));
        ++result.failed;
        return;
    }
    record->id = local.id.get();
    // Kept as it was before the local fields are put back, because syncedRecordsToStore may have
    // to merge it again with newer stored data.
    const QString receivedData = record->data.get();
    record->data = stripSyncFingerprintFromData(mergeLocalData(local.data.get(), receivedData));
    // A row that brings no new content counts as skipped and is not marked as touched, so sending
    // the same list again writes nothing for it.
    if (syncContentFingerprint(record->toMap()) == syncContentFingerprint(local.toMap())) {
        ++result.skipped;
        return;
    }
    // If another row already has the received order, this one stays where it was; the rest of its
    // changes still apply.
    if (DeviceListOrder::listOrderTakenByOther(working, record->listorder, record->id))
        record->listorder = local.listorder.get();
    // A layout of a device here goes through its writer, so that an open
    // layout takes it over; a new row's layout is stored with the row.
    if (layouts && at < merge.localCount && record->layoutData.get() != local.layoutData.get()) {
        merge.received.append({record->id.get(), record->layoutData.get()});
        record->layoutData = local.layoutData.get();
    }
    working[at] = *record;
    merge.touched.insert(at);
    // Two incoming rows can update the same device, and both count in `updated`. The number is
    // kept so that both can be taken back if the record turns out to be gone.
    ++merge.updatesOf[at];
    merge.receivedData.insert(at, receivedData);
    ++result.updated;
}

// Renumbers the working list's orders 0, 1, 2, ... when two share one; the
// rows keep their places in it. A new row comes after the stored rows of its
// order, as its id will be higher than theirs.
void rectifySyncedListOrders(SyncDeviceMerge &merge)
{
    QList<DeviceItem> &working = merge.working;
    if (!DeviceListOrder::hasDuplicateListOrders(working))
        return;
    QList<qsizetype> positions(working.size());
    // Sorts positions and not the rows themselves, because `index`, `touched` and `updatesOf`
    // refer to rows by position.
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    const auto rank = [&](qsizetype i) {
        // New rows rank by numbers just below the largest qint64, rising with their position, so
        // they follow the stored rows of the same order in the sequence they arrived.
        const qint64 id = i < merge.localCount ? working[i].id.get()
                                               : std::numeric_limits<qint64>::max() - working.size() + i;
        return std::pair(working[i].listorder.get(), id);
    };
    std::sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) { return rank(a) < rank(b); });
    // Orders 0, 1, 1, 3 become 0, 1, 2, 3. Rows whose number does not change are marked as well;
    // the comparison in syncedRecordsToStore drops them again.
    for (qsizetype order = 0; order < positions.size(); ++order) {
        working[positions[order]].listorder = order;
        merge.touched.insert(positions[order]);
    }
}

// The rows the merge changed, made against what the store holds now, with
// nothing awaited until they are written: another writer may have changed a
// stored record while the rows were merged, and its changes stay where the
// merge changed nothing. A record deleted or replaced meanwhile is not
// written again; its row counts as failed. New rows get their ids as stored.
QList<DeviceItem> syncedRecordsToStore(const DeviceData &store, SyncDeviceMerge &merge, const QList<DeviceItem> &before,
                                      SyncApplyResult &result)
{
    // Must run before the touched rows are copied, as it can add to them.
    rectifySyncedListOrders(merge);
    QList<qsizetype> rows(merge.touched.cbegin(), merge.touched.cend());
    // The set has no order of its own; sorting hands the records over in list order, with new rows
    // last and in order of arrival.
    std::sort(rows.begin(), rows.end());
    QList<DeviceItem> records;
    for (const qsizetype i : std::as_const(rows)) {
        DeviceItem d = merge.working[i];
        if (i >= merge.localCount) {
            // The temporary negative id was only for the merge; -1 goes to the store as the mark
            // of a record without an id.
            d.id = -1;
            records.append(std::move(d));
            continue;
        }
        const DeviceItem &old = before[i];
        if (d == old)
            continue;
        const std::optional<DeviceItem> now = store.storedRecordOf(old);
        if (!now) {
            // A row touched by the renumbering alone has no updates, so it takes nothing from the
            // counts. One updated twice moves two from updated to failed.
            const int lost = merge.updatesOf.value(i);
            result.updated -= lost;
            result.failed += lost;
            const qint64 id = old.id.get();
            // The layout must go too, or it would be handed to the writer for a device that is no
            // longer this one.
            merge.received.removeIf([id](const ReceivedLayout &layout) { return layout.deviceId == id; });
            warnSync(QStringLiteral("applySyncedDevices: device %1 (%2) was deleted or replaced while the sync ran; "
                                    "its row is not applied")
                         .arg(id)
                         .arg(old.tag.get()));
            continue;
        }
        // Starts from the record as stored now and takes over only what differs between the row
        // before the merge and after it, so fields changed by another writer in between are kept.
        DeviceItem out = *now;
        out.takeChangesOf(d, old);
        // When both the merge and another writer changed the data, neither text can simply win:
        // the received data is merged again, this time with the data stored now.
        if (d.data.get() != old.data.get() && now->data.get() != old.data.get())
            out.data = stripSyncFingerprintFromData(mergeLocalData(now->data.get(), merge.receivedData.value(i)));
        records.append(std::move(out));
    }
    return records;
}

QCoro::Task<SyncApplyResult> replaceAllSyncedDevices(DeviceData &store, const QList<Json> &devices,
                                                     const std::function<bool()> &cancelled,
                                                     ReceivedLayoutWriter layouts)
{
    SyncApplyResult result;
    result.operation = SyncReceiveOperation::replaceAll;
    const int n = int(devices.size());
    // The one point where a replace can be cancelled; once replaceStoredDevices has begun it runs
    // to its end.
    if (cancelled()) {
        result.failed = n;
        result.cancelled = true;
        co_return result;
    }
    QList<Json> clean;
    for (const Json &map : devices)
        clean.append(sanitizeDeviceMapForSync(map));
    const StoreReplacement outcome = co_await replaceStoredDevices(store, clean, layouts);
    // Refused, failed or no store: nothing was replaced, so the whole list counts as failed.
    if (!outcome.replaced) {
        result.failed = n;
        result.storeUnavailable = outcome.storeUnavailable;
        co_return result;
    }
    // The list is replaced: a row whose layout could not be stored is told
    // apart, as it keeps the layout this installation had.
    result.replaced = true;
    result.layoutsKept = outcome.layoutsNotStored;
    result.failed = int(outcome.layoutsNotStored.size());
    result.inserted = n - result.failed;
    co_return result;
}

} // namespace

QCoro::Task<SyncApplyResult> applySyncedDevices(DeviceData &store, QList<Json> devices, SyncReceiveOperation operation,
                                               std::function<void(int, int)> onProgress,
                                               std::function<bool()> getCancelled, ReceivedLayoutWriter layouts)
{
    // Refers to the coroutine's own parameter, which lives as long as the coroutine does. An empty
    // getCancelled means the run cannot be cancelled.
    const std::function<bool()> cancelled = [&getCancelled] { return getCancelled && getCancelled(); };
    if (operation == SyncReceiveOperation::replaceAll)
        co_return co_await replaceAllSyncedDevices(store, devices, cancelled, std::move(layouts));

    SyncApplyResult result;
    result.operation = operation;
    const int n = int(devices.size());
    try {
        // A load in progress empties and refills the list: wait for it, so the
        // work starts from the whole stored list.
        co_await store.getAllDevice();
        if (!store.hasDevicesBox()) {
            warnSync(QStringLiteral("applySyncedDevices: the device store is not available; nothing applied"));
            result.failed = n;
            result.storeUnavailable = true;
            co_return result;
        }
        SyncDeviceMerge merge = startSyncDeviceMerge(store);
        // The rows as they were when the merge began, which syncedRecordsToStore needs to tell
        // this merge's changes from those of others.
        const QList<DeviceItem> before = merge.working;

        // A long list gives the event loop a turn now and then, so the
        // progress shows and a Cancel press is seen while rows are merged.
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        for (int i = 0; i < n; ++i) {
            // The time is checked ahead of the cancel test, so a cancel that arrives during the
            // turn is seen before another row is merged.
            if (sinceTurn.elapsed() >= kApplyTurnMs) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                sinceTurn.restart();
            }
            if (cancelled()) {
                // Nothing has been written yet; the store is as it was.
                result.failed += n - i;
                result.cancelled = true;
                logSync(QStringLiteral("applySyncedDevices: cancelled at row %1 of %2; store left as it was").arg(i).arg(n));
                co_return result;
            }
            // Reports the row about to be merged, counted from 0, so the last call gives n - 1.
            if (onProgress)
                onProgress(i, n);
            mergeSyncedDeviceRow(merge, devices[i], operation, bool(layouts), result);
        }

        QList<DeviceItem> records = syncedRecordsToStore(store, merge, before, result);
        if (!records.isEmpty()) {
            // The list is read again before the version goes up, so whoever reacts to the new
            // version finds the stored rows with their final ids.
            store.storeRecords(records);
            co_await store.getAllDevice();
            store.deviceListVersion.increment();
        }
        // Comes after the records are stored, and layouts of devices found deleted or replaced
        // have been taken out by then.
        if (!merge.received.isEmpty()) {
            result.layoutsKept = co_await writeReceivedLayouts(layouts, merge.received);
            // A device whose layout was refused moves from updated to failed, though its other
            // changes are stored.
            result.updated -= int(result.layoutsKept.size());
            result.failed += int(result.layoutsKept.size());
        }
        co_return result;
    } catch (const std::exception &e) {
        warnSync(QStringLiteral("applySyncedDevices failed: ") + errorText(e));
        // Starts a fresh result, so counts from a half-done merge are not mixed in and the whole
        // list is reported as failed.
        SyncApplyResult failedAll;
        failedAll.operation = operation;
        failedAll.failed = n;
        co_return failedAll;
    }
}

} // namespace kelzo
