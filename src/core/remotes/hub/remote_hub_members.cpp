/*
 * Creates remotes for a hub, forgets pairings, and keeps the hub's library of IP694 stream
 * sources, which it can also copy to decoder members. The library lives as JSON in the hub
 * record's data text; a change parses that text, replaces the library and encodes it again, so
 * other keys survive. Functions taking the hub by reference change only that record in memory, and
 * saving it is up to the caller. The coroutines work through the device store, the secret store or
 * the members' save chain. Stream passwords must reach the secret store before the hub's copy is
 * stripped.
 */
#include "core/remotes/hub/remote_hub_store.h"

#include "core/common/detach.h"
#include "core/data/device_data.h"
#include "core/data/product_data.h"
#include "core/devices/ip694/ip694_allocate.h"
#include "core/devices/kv751/endpoint_controller.h"
#include "core/devices/kv751/scene_model.h"
#include "core/devices/kv751/scene_persistence.h"
#include "core/devices/kv751/source.h"
#include "core/remotes/hub/remote_controller_pool.h"
#include "core/data/remote_pair_store.h"

#include <QDebug>
#include <QSet>
#include <algorithm>

namespace kelzo::hub {

namespace {

std::optional<ProductItem> productFor(const ProductData &catalog, const QString &kvId)
{
    for (const ProductItem &product : catalog.allProducts)
        if (product.kvId == kvId)
            return product;
    return std::nullopt;
}

// A record not yet stored. It carries no login: the factory password of the
// partner decoders is not copied into records; the member's page asks for one.
DeviceItem newMemberRecord(const ProductItem &product, const QString &tag, const QString &address)
{
    DeviceItem record;
    // A negative id marks a record that is not stored yet; the checks for an id of 0 or more in
    // this file rest on that.
    record.id = -1;
    record.listorder = 0;
    record.tag = tag;
    record.kvId = product.kvId;
    record.kvIdAlt = product.kvIdAlt;
    record.displayName = product.displayName;
    record.modelid = product.id;
    record.ipaddr = address;
    record.username = QString();
    record.password = QString();
    record.modenamelist = QString();
    record.portnamelist = QString();
    record.savemodelist = QString();
    record.data = QString();
    record.layoutData = QString();
    return record;
}

// A new record whose address the list holds already is left out: checked
// where the store writes, with no wait between the check and the write, so
// an address another window or agent stored since the caller looked is not
// stored a second time. On its own copy of the hub: the page that asked may
// go while the reload waits, and the claim writes onto the hub as the store
// holds it either way.
QCoro::Task<RemoteHubStore::NewRemotes> insertAndClaim(DeviceData &store, DeviceItem hub, QList<DeviceItem> records,
                                                       DeviceData::AddressKinds kinds = DeviceData::AddressKinds::any)
{
    // The kinds argument decides which stored devices block an address: any device, or only one of
    // the same kind.
    const DeviceData::BatchInsert written =
        store.insertDevicesSkippingStoredAddresses(std::move(records), DeviceData::StoredTag::allow, kinds);
    const QList<DeviceItem> &inserted = written.stored;
    QList<qint64> ids;
    // Only records that came back with a real id can be claimed for the hub.
    for (const DeviceItem &record : inserted)
        if (record.id.isSet() && record.id.get() >= 0)
            ids << record.id.get();
    // With nothing inserted the hub is not touched. A failed claim does not undo the insert: the
    // records stay in the store, which is why the message sends the user to add them as existing
    // devices.
    if (!ids.isEmpty() && !co_await RemoteHubStore::claimRemotes(store, hub, ids))
        throw RemoteHubSaveError(QStringLiteral("the new remotes were stored, but the hub could not be saved — add "
                                                "them with \u201cAdd existing\u201d"));
    RemoteHubStore::NewRemotes made{written.stored, {}};
    // Reported back so the caller can tell addresses that were skipped from those that became new
    // remotes.
    for (const DeviceItem &record : written.skipped)
        made.storedMeanwhile << record.ipaddr.get();
    co_return made;
}

void removeDataKey(DeviceItem &record, const char *key)
{
    // Without the key the record's text stays exactly as it was. Removing the last key leaves an
    // empty text, not an empty JSON object: a record holding just tlsCertFp ends with no data at
    // all.
    Json data = RemoteHubStore::parseData(record.data.isSet() ? record.data.get() : QString());
    if (!data.contains(key))
        return;
    data.erase(key);
    record.data = data.empty() ? QString() : RemoteHubStore::encode(data);
}

} // namespace

QCoro::Task<RemoteHubStore::NewRemotes> RemoteHubStore::createRemotesForHub(DeviceData &store,
                                                                           const ProductData &catalog, DeviceItem hub,
                                                                           QStringList addresses, QString kvId)
{
    if (addresses.isEmpty())
        co_return {};
    // A kind the catalog does not list gives an empty result, not an error, just as an empty
    // address list does.
    const std::optional<ProductItem> product = productFor(catalog, kvId);
    if (!product)
        co_return {};
    QList<DeviceItem> records;
    // The tag is the brand label, a space and the address, so several new sets of one brand stay
    // distinguishable.
    for (const QString &address : std::as_const(addresses))
        records << newMemberRecord(*product, brandLabelForKvId(kvId) + QLatin1Char(' ') + address, address);
    // Uses the default address check, so an address held by a device of any kind is skipped.
    co_return co_await insertAndClaim(store, std::move(hub), std::move(records));
}

QCoro::Task<RemoteHubStore::NewRemotes> RemoteHubStore::createIp694RemotesForHub(DeviceData &store,
                                                                                const ProductData &catalog,
                                                                                DeviceItem hub,
                                                                                QList<FoundIp694Decoder> found)
{
    if (found.isEmpty())
        co_return {};
    const std::optional<ProductItem> product = productFor(catalog, kIp694Kind);
    if (!product)
        co_return {};
    QList<DeviceItem> records;
    for (const FoundIp694Decoder &entry : std::as_const(found)) {
        // A found decoder without an address cannot be stored as a member and is passed over; the
        // others are still added.
        const QString address = entry.ip.trimmed();
        if (address.isEmpty())
            continue;
        const QString trimmedChannel = entry.channelId.trimmed();
        // A blank channel stays empty and is never normalized, so the check below leaves the
        // record without channel data.
        const QString channel =
            trimmedChannel.isEmpty() ? QString() : ip694::Ip694Allocate::normalizeChannelId(trimmedChannel);
        QString tag = entry.name.value_or(QString()).trimmed();
        if (tag.isEmpty())
            tag = QStringLiteral("KV-IP694TR ") + address;
        DeviceItem record = newMemberRecord(*product, tag, address);
        // The channel is kept in two roles: as decoderChannel in the record's data, and as the MAC
        // address used for waking the decoder. Where no Ethernet MAC can be derived from it, the
        // channel itself is written as the MAC.
        if (!channel.isEmpty()) {
            Json data = kv751::Ip694ScenePersistence::parseData(record);
            data["decoderChannel"] = channel;
            kv751::Ip694ScenePersistence::writeData(record, data);
            RemotePairStore::writeMacAddress(record, kv751::Ip694ChannelInput::ethMacForWol(channel).value_or(channel));
        }
        records << record;
    }
    // Every entry may have had a blank address, so the list can be empty here although something
    // was found.
    if (records.isEmpty())
        co_return {};
    // As the find sheet offers them: a decoder at the address of a device of
    // another kind is added, one a decoder record has is not.
    co_return co_await insertAndClaim(store, std::move(hub), std::move(records), DeviceData::AddressKinds::same);
}

QCoro::Task<bool> RemoteHubStore::clearPairingFor(DeviceData &store, RemoteControllerPool &pool, QList<qint64> memberIds)
{
    // This snapshot serves only to find the records; the change itself is applied by editDevice to
    // the record as stored.
    const QList<DeviceItem> devices = store.allDevices;
    bool saved = true;
    for (const qint64 id : std::as_const(memberIds)) {
        // Released before the edit, so that no pooled controller goes on with the pairing that is
        // being cleared. This also happens for ids that are then skipped.
        co_await pool.release(id);
        std::optional<DeviceItem> record = findById(id, devices);
        // Unknown, unstored and demo records have nothing to save, and skipping them does not
        // count as a failure.
        if (!record || !record->id.isSet() || record->id.get() < 0 || record->isDemo())
            continue;
        // On the record as stored at the write: another writer's keys of
        // `data` saved meanwhile stay.
        const DeviceData::DeviceEdit forget = [](DeviceItem &stored) {
            RemotePairStore::clearPairing(stored);
            removeDataKey(stored, "tlsCertFp");
            // Parsed only now, because removeDataKey has just rewritten the text; a copy parsed
            // earlier would bring tlsCertFp back when it is encoded.
            Json data = parseData(stored.data.isSet() ? stored.data.get() : QString());
            data["pairingForgotten"] = true;
            stored.data = encode(data);
        };
        const bool stored = co_await store.editDevice(*record, forget);
        // One failed save makes the result false for good, but the remaining members are still
        // processed.
        saved = stored && saved;
    }
    co_return saved;
}

void RemoteHubStore::persistTlsCertFpBestEffort(DeviceData &store, DeviceItem &record, const QString &fingerprint)
{
    // The caller's record gets the fingerprint at once, also when it is a demo or unstored and the
    // function stops below.
    RemotePairStore::writeTlsCertFp(record, fingerprint);
    if (record.isDemo() || !record.id.isSet() || record.id.get() < 0)
        return;
    // Written at once onto the record as stored, which the record takes.
    detach(
        [](QCoro::Task<bool> saving, qint64 id) -> QCoro::Task<> {
            // The task and the id arrive as parameters, which live in the coroutine's own frame.
            // Captures would go away with the temporary lambda while the save is still pending. A
            // failed save is only logged, since no caller waits for it.
            const bool saved = co_await std::move(saving);
            if (!saved)
                qWarning().noquote() << QStringLiteral("[hub] the pinned certificate of device %1 was not saved").arg(id);
        }(store.editDevice(record, [fingerprint](DeviceItem &stored) { RemotePairStore::writeTlsCertFp(stored, fingerprint); }),
          record.id.get()),
        QStringLiteral("[hub] saving a pinned certificate"));
}

// A read that may also write: when ensureStreamCids changes the library, the result goes back into
// the hub record so that later reads see the same values. That is why the hub is not const.
QList<kv751::Ip694Source> RemoteHubStore::ip694SourcesOf(DeviceItem &hub)
{
    QList<kv751::Ip694Source> parsed;
    const Json data = parseData(hub.data.isSet() ? hub.data.get() : QString());
    const auto it = data.find("ip694Sources");
    // A missing or malformed list reads as an empty library, and elements that do not parse are
    // left out of the result.
    if (it != data.end() && it->is_array())
        for (const Json &element : *it)
            if (auto source = kv751::Ip694Source::tryParse(element))
                parsed << *source;
    const QList<kv751::Ip694Source> ensured = kv751::Ip694Source::ensureStreamCids(parsed);
    // A password an older record still holds stays until it has been moved
    // to the secret store (moveOutIp694SourcePasswords).
    if (!kv751::Ip694Source::sameLibrary(parsed, ensured))
        writeIp694SourcesJson(hub, ensured, false);
    return ensured;
}

// Strips the password from every source, so passwords that are to be kept must be in the secret
// store before this call.
void RemoteHubStore::writeIp694Sources(DeviceItem &hub, const QList<kv751::Ip694Source> &sources)
{
    writeIp694SourcesJson(hub, sources, true);
}

void RemoteHubStore::writeIp694SourcesJson(DeviceItem &hub, const QList<kv751::Ip694Source> &sources,
                                           bool stripPasswords)
{
    Json data = parseData(hub.data.isSet() ? hub.data.get() : QString());
    Json array = Json::array();
    // Works on copies, so stripping a password here does not alter the caller's list.
    for (kv751::Ip694Source source : kv751::Ip694Source::ensureStreamCids(sources)) {
        if (stripPasswords)
            source.rtspUrl = kv751::Ip694Source::withoutPassword(source.rtspUrl);
        array.push_back(source.toJson());
    }
    data["ip694Sources"] = std::move(array);
    hub.data = encode(data);
}

// Merges an edit into the hub's current library, with read as the state the edit started from. If
// read is A, B, edited is a changed A and a new C, and the hub now holds A, B, D, the result is
// the changed A, D, C: B was deleted by the edit, and D, added meanwhile, stays.
void RemoteHubStore::changeIp694Sources(DeviceItem &hub, const QList<kv751::Ip694Source> &read,
                                        const QList<kv751::Ip694Source> &edited)
{
    using kv751::Ip694Source;
    const auto byId = [](const QList<Ip694Source> &list, const QString &id) -> const Ip694Source * {
        const auto it = std::find_if(list.begin(), list.end(), [&id](const Ip694Source &s) { return s.id == id; });
        // Points into the list passed in, so it is valid only while that list is unchanged.
        return it == list.end() ? nullptr : &*it;
    };
    QList<Ip694Source> library = ip694SourcesOf(hub);
    // Only sources the editor had seen can count as deleted; one that is merely absent from both
    // lists is kept.
    for (const Ip694Source &was : read)
        if (!byId(edited, was.id))
            library.removeIf([&was](const Ip694Source &s) { return s.id == was.id; });
    QSet<QString> written;
    for (const Ip694Source &source : edited) {
        const Ip694Source *was = byId(read, source.id);
        // An untouched source is not written, so a change made to it on the hub in the meantime
        // wins over the old copy.
        if (was && *was == source)
            continue;
        written.insert(source.id);
        // A changed source replaces the hub's version in place; a new one, or one removed from the
        // hub meanwhile, goes to the end.
        const auto it = std::find_if(library.begin(), library.end(), [&source](const Ip694Source &s) { return s.id == source.id; });
        if (it == library.end())
            library.append(source);
        else
            *it = source;
    }
    Json data = parseData(hub.data.isSet() ? hub.data.get() : QString());
    Json array = Json::array();
    for (Ip694Source source : Ip694Source::ensureStreamCids(library)) {
        // The others as the hub holds them: a password an older record still
        // keeps there leaves only once it is in the secret store.
        if (written.contains(source.id))
            source.rtspUrl = Ip694Source::withoutPassword(source.rtspUrl);
        array.push_back(source.toJson());
    }
    data["ip694Sources"] = std::move(array);
    hub.data = encode(data);
}

// Here stored is the list whose passwords have reached the secret store, with the passwords still
// in its URLs, because the match below compares whole URLs.
void RemoteHubStore::dropIp694SourcePasswords(DeviceItem &hub, const QList<kv751::Ip694Source> &stored)
{
    using kv751::Ip694Source;
    Json data = parseData(hub.data.isSet() ? hub.data.get() : QString());
    const auto list = data.find("ip694Sources");
    if (list == data.end() || !list->is_array())
        return;
    bool changed = false;
    for (Json &element : *list) {
        std::optional<Ip694Source> source = Ip694Source::tryParse(element);
        // The list is edited in place, so an element that does not parse stays in the data as it
        // is.
        if (!source)
            continue;
        // Id and URL must both match. If the hub's URL was changed after the passwords were
        // stored, its new password is not in the secret store yet and therefore stays here.
        const bool moved = std::any_of(stored.begin(), stored.end(), [&source](const Ip694Source &s) {
            return s.id == source->id && s.rtspUrl == source->rtspUrl;
        });
        const QString without = Ip694Source::withoutPassword(source->rtspUrl);
        if (!moved || without == source->rtspUrl)
            continue;
        source->rtspUrl = without;
        element = source->toJson();
        changed = true;
    }
    // Without a change the data text is not encoded again.
    if (changed)
        hub.data = encode(data);
}

bool RemoteHubStore::ip694SourcesHoldPasswords(DeviceItem &hub)
{
    const QList<kv751::Ip694Source> sources = ip694SourcesOf(hub);
    // A URL holds a password exactly when stripping it gives a different text.
    return std::any_of(sources.begin(), sources.end(), [](const kv751::Ip694Source &source) {
        return kv751::Ip694Source::withoutPassword(source.rtspUrl) != source.rtspUrl;
    });
}

QCoro::Task<QList<kv751::Ip694Source>> RemoteHubStore::ip694SourcesWithPasswords(SecretStore *secrets,
                                                                                 DeviceItem hub)
{
    // The hub is this coroutine's own copy, so anything ip694SourcesOf writes back does not reach
    // the caller's record.
    const QList<kv751::Ip694Source> sources = ip694SourcesOf(hub);
    const qint64 hubId = hub.id.isSet() ? hub.id.get() : -1;
    // Without a secret store or a stored hub to look passwords up by, the sources are returned as
    // the record holds them.
    if (!secrets || hubId < 0)
        co_return sources;
    QCoro::Task<QList<kv751::Ip694Source>> reading = kv751::Ip694SourceSecrets::withPasswords(*secrets, hubId, sources);
    const QList<kv751::Ip694Source> full = co_await std::move(reading);
    co_return full;
}

// The result is also true when there is no secret store or no stored hub, in which case nothing is
// written.
QCoro::Task<bool> RemoteHubStore::storeIp694SourcePasswords(SecretStore *secrets, qint64 hubId,
                                                            QList<kv751::Ip694Source> sources)
{
    // A hub that is not stored keeps its library (and passwords) in memory only.
    if (!secrets || hubId < 0)
        co_return true;
    QCoro::Task<bool> storing = kv751::Ip694SourceSecrets::storePasswords(*secrets, hubId, sources);
    const bool stored = co_await std::move(storing);
    co_return stored;
}

QString RemoteHubStore::ip694LayoutTemplateOf(const DeviceItem &hub)
{
    const Json data = parseData(hub.data.isSet() ? hub.data.get() : QString());
    const QString stored = jsonText(data, "ip694LayoutTemplate").trimmed();
    // An id the catalog does not know is treated like a missing one, so the caller gets a usable
    // layout: the 2x2 grid.
    if (!stored.isEmpty() && kv751::Ip694LayoutCatalog::byId(stored))
        return stored;
    return kv751::Ip694LayoutCatalog::grid2x2().id;
}

void RemoteHubStore::writeIp694LayoutTemplate(DeviceItem &hub, const QString &templateId)
{
    const QString id = templateId.trimmed();
    // A blank id keeps the current choice. Other ids are stored without a catalog check; an
    // unknown one reads back as the 2x2 grid.
    if (id.isEmpty())
        return;
    Json data = parseData(hub.data.isSet() ? hub.data.get() : QString());
    data["ip694LayoutTemplate"] = id;
    hub.data = encode(data);
}

// Returns how many decoder members were saved. Members of other kinds are skipped, and a failure
// at one member does not stop the rest.
QCoro::Task<int> RemoteHubStore::provisionIp694SourcesToMembers(kv751::Ip694EndpointServices &services,
                                                                QList<DeviceItem> members,
                                                                QList<kv751::Ip694Source> sources)
{
    if (sources.isEmpty())
        co_return 0;
    int saved = 0;
    for (DeviceItem &member : members) {
        if (!member.kvId.isSet() || member.kvId.get() != kIp694Kind)
            continue;
        // Only the passwords of the hub's sources: the member's own sources
        // keep the ones the secret store holds for them.
        if (services.secrets && member.id.isSet() && member.id.get() >= 0
            && !co_await kv751::Ip694SourceSecrets::storePasswords(*services.secrets, member.id.get(), sources)) {
            // Passwords come before sources: if they cannot be stored, this member's library is
            // not changed and it is not counted, so it does not gain sources whose passwords
            // failed to save.
            qWarning().noquote() << QStringLiteral("[hub] stream passwords of device %1 were not stored; its sources are left as they were")
                                        .arg(member.id.get());
            continue;
        }
        // Merged into the library as stored at the write, so what the
        // member's page or another writer stored meanwhile stays.
        const kv751::Ip694SaveChain::Edit merge = [sources](DeviceItem &stored) {
            // The edit holds its own copy of the sources, so it does not depend on when the save
            // chain runs it.
            kv751::Ip694ScenePersistence::addSources(stored, sources);
        };
        if (co_await services.saves.edit(member, merge))
            ++saved;
        else
            qWarning().noquote() << QStringLiteral("[hub] the sources of device %1 were not saved").arg(member.id.get());
    }
    co_return saved;
}

} // namespace kelzo::hub
