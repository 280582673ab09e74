/*
 * Reads and rewrites the membership, default member and groups that a hub record keeps as JSON in
 * its data text, and looks up hubs and remotes in lists of device records. Writers parse the text
 * afresh, replace their own keys and encode it again, so other keys survive. claimRemotes(),
 * removeMembers() and setDefaultMember() each build one MembershipEdit for editMembership(), which
 * works on the list in memory or on the stored records. On either path all writes are started
 * before the first is awaited.
 */
#include "core/remotes/hub/remote_hub_store.h"

#include "core/data/device_data.h"
#include "core/devices/kv751/family.h"
#include "core/devices/framework/family_descriptor.h"
#include "core/remotes/hub/family.h"
#include "core/remotes/remote_brand.h"
#include "core/data/remote_pair_store.h"

#include <vector>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace kelzo::hub {

// The hub:: qualifier is needed: within this initializer the plain name would mean the static
// member being defined, not the namespace constant.
const QString RemoteHubStore::kHubKind = QString(hub::kHubKind);
const QString RemoteHubStore::kIp694Kind = QString::fromLatin1(kv751::kKv751);

namespace {

QString kindOf(const DeviceItem &record)
{
    return record.kvId.isSet() ? record.kvId.get() : QString();
}

// An unset id reads as -1. Negative ids mean "not stored" to the code below: they are neither
// claimed nor saved.
qint64 idOf(const DeviceItem &record)
{
    return record.id.isSet() ? record.id.get() : -1;
}

QString dataOf(const DeviceItem &record)
{
    return record.data.isSet() ? record.data.get() : QString();
}

Json idArray(const QList<qint64> &ids)
{
    Json array = Json::array();
    for (const qint64 id : ids)
        array.push_back(id);
    return array;
}

// Keeps the first occurrence of each id in the order given: 4, -1, 4, 2 becomes 4, 2.
QList<qint64> uniqueNonNegative(const QList<qint64> &ids)
{
    QList<qint64> kept;
    for (const qint64 id : ids)
        if (id >= 0 && !kept.contains(id))
            kept << id;
    return kept;
}

// Gives a pointer into the list itself, so a change through it reaches the list, unlike the copy
// from findById(). It is valid only until the list is next restructured.
DeviceItem *findIn(QList<DeviceItem> &devices, qint64 id)
{
    for (DeviceItem &record : devices)
        if (idOf(record) == id)
            return &record;
    return nullptr;
}

} // namespace

// The membership is read again for each id, so two remotes leaving the same hub add up instead of
// the second write undoing the first. The search for an id ends at the first hub that lists it.
QList<qint64> RemoteHubStore::releaseFromOtherHubs(qint64 hubId, const QList<qint64> &remoteIds,
                                                   QList<DeviceItem> &devices)
{
    QList<qint64> touched;
    for (const qint64 id : remoteIds) {
        for (DeviceItem &owner : devices) {
            if (!isHub(owner) || !memberIdsOf(owner).contains(id))
                continue;
            if (idOf(owner) != hubId) {
                QList<qint64> ids = memberIdsOf(owner);
                ids.removeOne(id);
                // A hub that loses its default falls back to its first remaining member: members
                // 3, 5, 8 with default 3 become 5, 8 with default 5. Without members left the
                // default is cleared.
                std::optional<qint64> defaultId = defaultMemberIdOf(owner);
                if (defaultId == id)
                    defaultId = ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first());
                writeMembership(owner, defaultId, ids);
                if (!touched.contains(idOf(owner)))
                    touched << idOf(owner);
            }
            break;
        }
    }
    return touched;
}

bool RemoteHubStore::isHub(const DeviceItem &record)
{
    return kindOf(record) == kHubKind;
}

bool RemoteHubStore::isLayout(const DeviceItem &record)
{
    return kindOffers(kindOf(record), FamilyOffer::layout);
}

bool RemoteHubStore::isRemoteKvId(const QString &kvId)
{
    return remoteKindOf(kvId) != nullptr;
}

bool RemoteHubStore::isRemote(const DeviceItem &record)
{
    return isRemoteKvId(kindOf(record));
}

QString RemoteHubStore::brandLabelForKvId(const QString &kvId)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kvId);
    return descriptor ? descriptor->hub.brandLabel : QStringLiteral("Remote");
}

QString RemoteHubStore::brandLabel(const DeviceItem &record)
{
    return brandLabelForKvId(kindOf(record));
}

// Empty for a record that is not a remote, so a caller must check before it navigates.
std::optional<QString> RemoteHubStore::mainActivityForRemote(const DeviceItem &record)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kindOf(record));
    if (!descriptor)
        return std::nullopt;
    return descriptor->hub.route;
}

bool RemoteHubStore::requiresPairing(const DeviceItem &record)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kindOf(record));
    return descriptor && descriptor->pairing.boundToAddress;
}

bool RemoteHubStore::pairsOnOwnPage(const DeviceItem &record)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kindOf(record));
    return descriptor && descriptor->pairing.onOwnPage;
}

// One kind of credential is enough; which kind the record's brand would need is not checked here.
bool RemoteHubStore::hasPairingCredentials(const DeviceItem &record)
{
    if (!record.data.isSet())
        return false;
    return RemotePairStore::readPairToken(record) || RemotePairStore::readClientKey(record)
           || RemotePairStore::hasTclSession(record) || RemotePairStore::readAppleTvCredentials(record);
}

// Returns a copy, so changing it does not change the list.
std::optional<DeviceItem> RemoteHubStore::findById(qint64 id, const QList<DeviceItem> &devices)
{
    for (const DeviceItem &record : devices)
        if (idOf(record) == id)
            return record;
    return std::nullopt;
}

QList<DeviceItem> RemoteHubStore::hubs(const QList<DeviceItem> &devices)
{
    QList<DeviceItem> found;
    for (const DeviceItem &record : devices)
        if (isHub(record))
            found << record;
    return found;
}

// With a remote listed in several hubs, the first in list order counts as the owner;
// editMembership() relies on this to pick the hub that gives it up.
std::optional<DeviceItem> RemoteHubStore::hubOwningRemote(qint64 remoteId, const QList<DeviceItem> &devices)
{
    for (const DeviceItem &record : devices)
        if (isHub(record) && memberIdsOf(record).contains(remoteId))
            return record;
    return std::nullopt;
}

// Parsing runs with exceptions off, and the result is checked for the discarded state instead.
// Callers get an object in every case and can look up or set keys without testing its type.
Json RemoteHubStore::parseData(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Json::object();
    Json parsed = Json::parse(trimmed.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return Json::object();
    return parsed;
}

QString RemoteHubStore::encode(const Json &object)
{
    return toJsonText(object);
}

QList<qint64> RemoteHubStore::memberIdsOf(const DeviceItem &hub)
{
    QList<qint64> ids;
    const Json data = parseData(dataOf(hub));
    const auto it = data.find("memberIds");
    if (it == data.end() || !it->is_array())
        return ids;
    for (const Json &element : *it) {
        // Other elements go through their text: " 12 " as a string yields 12, while 7.0 and null
        // dump to texts that toLongLong() refuses. Refused elements are skipped and the rest of
        // the list still counts.
        if (element.is_number_integer()) {
            ids << element.get<qint64>();
            continue;
        }
        // Reals and nulls do not name a member; texts holding an integer do.
        bool ok = false;
        const QString text = element.is_string() ? QString::fromStdString(element.get<std::string>())
                                                 : QString::fromStdString(element.dump());
        const qint64 id = text.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

// The id is returned as stored, without a check that it is still a member; code that depends on
// membership has to test it.
std::optional<qint64> RemoteHubStore::defaultMemberIdOf(const DeviceItem &hub)
{
    const Json data = parseData(dataOf(hub));
    const auto it = data.find("defaultMemberId");
    if (it == data.end())
        return std::nullopt;
    return readLenientId(*it);
}

// Ids whose record is gone or is not a remote are passed over, but stay in the hub's data. The
// result can therefore be shorter than memberIdsOf().
QList<DeviceItem> RemoteHubStore::membersOf(const DeviceItem &hub, const QList<DeviceItem> &devices)
{
    QList<DeviceItem> members;
    for (const qint64 id : memberIdsOf(hub)) {
        const auto record = findById(id, devices);
        if (record && isRemote(*record))
            members << *record;
    }
    return members;
}

QList<DeviceItem> RemoteHubStore::demoMembersOf(const QList<DeviceItem> &demoSamples)
{
    QList<DeviceItem> members;
    for (const DeviceItem &sample : demoSamples)
        if (sample.isDemo() && isRemote(sample))
            members << sample;
    return members;
}

// Changes the record in memory only. An empty default removes the key instead of writing null, and
// groups are left as they are.
void RemoteHubStore::writeMembership(DeviceItem &hub, std::optional<qint64> defaultMemberId,
                                     const QList<qint64> &memberIds)
{
    Json data = parseData(dataOf(hub));
    data["memberIds"] = idArray(memberIds);
    if (defaultMemberId)
        data["defaultMemberId"] = *defaultMemberId;
    else
        data.erase("defaultMemberId");
    hub.data = encode(data);
}

QCoro::Task<bool> RemoteHubStore::persistHub(DeviceData &store, DeviceItem &record)
{
    if (idOf(record) < 0 || record.isDemo())
        co_return true;
    co_return co_await store.updateDevice(record);
}

// For a record the store does not keep, the edit runs directly on the caller's object and counts
// as saved. Otherwise the store decides which record the edit gets, so the edit must work on its
// argument and not on a captured hub.
QCoro::Task<bool> RemoteHubStore::editHub(DeviceData &store, DeviceItem &hub, std::function<void(DeviceItem &stored)> edit)
{
    if (idOf(hub) < 0 || hub.isDemo()) {
        edit(hub);
        co_return true;
    }
    co_return co_await store.editDevice(hub, std::move(edit));
}

// An empty memberId clears the default and passes both checks. The first check uses the caller's
// record, which may be older than the store, hence the second one below. As this is a coroutine,
// the exception reaches the caller when the task is awaited.
QCoro::Task<bool> RemoteHubStore::setDefaultMember(DeviceData &store, DeviceItem &hub, std::optional<qint64> memberId)
{
    const QList<qint64> members = memberIdsOf(hub);
    if (memberId && !members.contains(*memberId))
        throw RemoteHubArgumentError(QStringLiteral("defaultMemberId must be a hub member"));
    MembershipEdit edit;
    edit.rule = MembershipEdit::Default::chosen;
    edit.chosen = memberId;
    if (storedInBox(store, hub)) {
        // Checked on the hub as stored, with no wait before the write.
        const QList<DeviceItem> stored = store.storedRecords();
        const auto current = findById(idOf(hub), stored);
        if (memberId && current && !memberIdsOf(*current).contains(*memberId))
            throw RemoteHubArgumentError(QStringLiteral("defaultMemberId must be a hub member"));
    }
    co_return (co_await editMembership(store, hub, std::move(edit))).saved;
}

void RemoteHubStore::applyClaimRemotesInMemory(DeviceItem &hub, const QList<qint64> &remoteIds,
                                               QList<DeviceItem> &devices)
{
    const QList<qint64> claimed = uniqueNonNegative(remoteIds);
    if (claimed.isEmpty())
        return;
    // The remotes leave their former hubs before this hub lists them, which keeps each in one hub
    // at most.
    releaseFromOtherHubs(idOf(hub), claimed, devices);
    QList<qint64> ids = memberIdsOf(hub);
    for (const qint64 id : claimed)
        if (!ids.contains(id))
            ids << id;
    // An existing default is kept; only a hub without one gets its first member. Members 4 with no
    // default, claiming 9, become 4, 9 with default 4.
    std::optional<qint64> defaultId = defaultMemberIdOf(hub);
    if (!defaultId && !ids.isEmpty())
        defaultId = ids.first();
    writeMembership(hub, defaultId, ids);
}

QCoro::Task<bool> RemoteHubStore::claimRemotes(DeviceData &store, DeviceItem &hub, QList<qint64> remoteIds)
{
    if (remoteIds.isEmpty())
        co_return true;
    MembershipEdit edit;
    edit.claimed = std::move(remoteIds);
    edit.rule = MembershipEdit::Default::firstWhenNone;
    co_return (co_await editMembership(store, hub, std::move(edit))).saved;
}

// Removing 5 from members 2, 5, 9 with default 5 leaves 2, 9 with default 2. The groups are pruned
// last because pruning reads the membership back from the hub's data, so it must already be
// written.
void RemoteHubStore::applyRemoveMembersInMemory(DeviceItem &hub, const QList<qint64> &remoteIds)
{
    QList<qint64> ids = memberIdsOf(hub);
    ids.removeIf([&remoteIds](qint64 id) { return remoteIds.contains(id); });
    std::optional<qint64> defaultId = defaultMemberIdOf(hub);
    if (defaultId && remoteIds.contains(*defaultId))
        defaultId = ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first());
    writeMembership(hub, defaultId, ids);
    pruneGroupsToMembers(hub);
}

QCoro::Task<bool> RemoteHubStore::removeMembers(DeviceData &store, DeviceItem &hub, QList<qint64> remoteIds)
{
    if (remoteIds.isEmpty())
        co_return true;
    MembershipEdit edit;
    edit.removed = std::move(remoteIds);
    co_return (co_await editMembership(store, hub, std::move(edit))).saved;
}

// Decides which path editMembership() takes. All three conditions must hold; a valid id alone is
// not enough when the store has no devices box.
bool RemoteHubStore::storedInBox(const DeviceData &store, const DeviceItem &hub)
{
    return idOf(hub) >= 0 && !hub.isDemo() && store.hasDevicesBox();
}

// Removals come before claims, so an id in both lists ends up as a member, moved to the end. The
// default is settled last, against the final list, so a hub that was empty can take a newly
// claimed remote as its default.
void RemoteHubStore::applyMembershipEdit(DeviceItem &hub, const MembershipEdit &edit, const QList<qint64> &claimed)
{
    if (!edit.removed.isEmpty())
        applyRemoveMembersInMemory(hub, edit.removed);
    QList<qint64> ids = memberIdsOf(hub);
    for (const qint64 id : claimed)
        if (!ids.contains(id))
            ids << id;
    std::optional<qint64> defaultId = defaultMemberIdOf(hub);
    const auto firstWhenNone = [&ids](std::optional<qint64> id) {
        return !id && !ids.isEmpty() ? std::optional<qint64>(ids.first()) : id;
    };
    switch (edit.rule) {
    // Nothing to do: if the default was among the removed ids, applyRemoveMembersInMemory() has
    // already moved it.
    case MembershipEdit::Default::kept:
        break;
    case MembershipEdit::Default::firstWhenNone:
        defaultId = firstWhenNone(defaultId);
        break;
    // With members 3, 7 and a chosen 9, a stored default of 3 stays, while a stored default of 8
    // is replaced by 3. An empty choice clears the default.
    case MembershipEdit::Default::chosen:
        // A default no longer a member (another hub took it meanwhile) is
        // not stored: the hub keeps its own, or gets its first member.
        if (!edit.chosen || ids.contains(*edit.chosen))
            defaultId = edit.chosen;
        else
            defaultId = firstWhenNone(defaultId && ids.contains(*defaultId) ? defaultId : std::nullopt);
        break;
    }
    writeMembership(hub, defaultId, ids);
}

// The caller's hub must outlive the writes this starts, since it is held by reference. The result
// is saved only if every write succeeded, and a failure of one does not undo the others.
QCoro::Task<RemoteHubStore::MembershipSaved> RemoteHubStore::editMembership(DeviceData &store, DeviceItem &hub,
                                                                            MembershipEdit edit)
{
    MembershipSaved result;
    const QList<qint64> wanted = uniqueNonNegative(edit.claimed);
    if (!storedInBox(store, hub)) {
        // Not stored (a new hub in the store's in-memory mode, the demo's
        // hub): the list in memory is all there is.
        QList<DeviceItem> &devices = store.allDevices;
        // The caller may hold a copy of the hub. The change is made on the list's own record when
        // there is one, and its data is then copied back so both agree.
        DeviceItem *live = findIn(devices, idOf(hub));
        DeviceItem &target = live ? *live : hub;
        const QList<qint64> touched = releaseFromOtherHubs(idOf(target), wanted, devices);
        applyMembershipEdit(target, edit, wanted);
        if (&target != &hub)
            hub.data = target.data;
        // persistHub() takes its record by reference, so this list is complete before the first
        // task is made and is declared ahead of the tasks. Growing it in the loop below could
        // leave a task with a dangling reference.
        QList<DeviceItem> records;
        for (const qint64 ownerId : touched)
            if (const auto owner = findById(ownerId, devices))
                records << *owner;
        records << target;
        std::vector<QCoro::Task<bool>> saving;
        for (DeviceItem &record : records)
            saving.push_back(persistHub(store, record));
        // The await stands left of && on purpose: with the operands swapped, one failed save would
        // short-circuit and leave the remaining tasks unawaited.
        for (QCoro::Task<bool> &task : saving)
            result.saved = co_await std::move(task) && result.saved;
        co_return result;
    }

    // Everything is read from the records as stored now and written before
    // the first wait: a remote another hub claimed or a peer's sync moved
    // meanwhile is taken only when this edit claims it, and one deleted
    // meanwhile is not claimed.
    const QList<DeviceItem> stored = store.storedRecords();
    // Only ids of stored remotes go on from here. The others are reported in notStored, which by
    // itself does not make saved false.
    QList<qint64> claimed;
    for (const qint64 id : wanted) {
        const auto record = findById(id, stored);
        if (record && isRemote(*record))
            claimed << id;
        else
            result.notStored << id;
    }
    std::vector<QCoro::Task<bool>> saving;
    QList<DeviceItem> owners;
    // A hub deleted or replaced since its read takes nothing from another:
    // its own write below is refused and says why.
    const bool hubStored = store.storedRecordOf(hub).has_value();
    for (const DeviceItem &owner : stored) {
        if (!hubStored || !isHub(owner) || idOf(owner) == idOf(hub))
            continue;
        // Gathers each other hub that lists at least one claimed remote. The loop after this one
        // then decides per remote which of them gives it up.
        const QList<qint64> held = memberIdsOf(owner);
        if (std::any_of(claimed.cbegin(), claimed.cend(), [&held](qint64 id) { return held.contains(id); }))
            owners << owner;
    }
    for (DeviceItem &owner : owners) {
        // Each remote is in the first hub that holds it only.
        QList<qint64> givenUp;
        for (const qint64 id : std::as_const(claimed)) {
            const auto first = hubOwningRemote(id, stored);
            if (first && idOf(*first) == idOf(owner))
                givenUp << id;
        }
        if (givenUp.isEmpty())
            continue;
        // The list is captured by value because givenUp ends with this pass of the loop, while the
        // task is awaited further down.
        const DeviceData::DeviceEdit giveUp = [givenUp](DeviceItem &current) {
            QList<qint64> ids = memberIdsOf(current);
            std::optional<qint64> defaultId = defaultMemberIdOf(current);
            // The default is checked after each removal, so it can move more than once: members 5,
            // 6, 7 with default 5, giving up 5 and 6, go to default 6 and then 7.
            for (const qint64 id : givenUp) {
                ids.removeOne(id);
                if (defaultId == id)
                    defaultId = ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first());
            }
            writeMembership(current, defaultId, ids);
        };
        saving.push_back(store.editDevice(owner, giveUp));
    }
    const DeviceData::DeviceEdit change = [edit, claimed](DeviceItem &current) {
        applyMembershipEdit(current, edit, claimed);
    };
    // The claiming hub last; the caller's record takes what was stored
    // before anything waits, so it is not used after.
    saving.push_back(store.editDevice(hub, change));
    // QCoro tasks start running when they are created, so this loop only collects the answers.
    // Each one is awaited even after a failure.
    for (QCoro::Task<bool> &task : saving)
        result.saved = co_await std::move(task) && result.saved;
    co_return result;
}

QList<qint64> RemoteHubStore::claimedRemoteIds(const QList<DeviceItem> &devices)
{
    // The remotes are collected first so that a member id naming no remote in the list is not
    // reported as claimed. Hubs listing 4, 2 and 2, 9 give 4, 2, 9 when all three are remotes.
    QSet<qint64> remotes;
    for (const DeviceItem &record : devices)
        if (isRemote(record))
            remotes.insert(idOf(record));
    QList<qint64> claimed;
    for (const DeviceItem &record : devices) {
        if (!isHub(record))
            continue;
        for (const qint64 id : memberIdsOf(record))
            if (remotes.contains(id) && !claimed.contains(id))
                claimed << id;
    }
    return claimed;
}

// Remotes with a negative id are left out, as they could not be claimed anyway.
QList<DeviceItem> RemoteHubStore::unclaimedRemotes(const QList<DeviceItem> &devices)
{
    const QList<qint64> claimed = claimedRemoteIds(devices);
    QList<DeviceItem> free;
    for (const DeviceItem &record : devices)
        if (isRemote(record) && idOf(record) >= 0 && !claimed.contains(idOf(record)))
            free << record;
    return free;
}

// An entry that does not parse as a group is skipped, and the rest are still returned.
QList<RemoteHubGroup> RemoteHubStore::groupsOf(const DeviceItem &hub)
{
    QList<RemoteHubGroup> groups;
    const Json data = parseData(dataOf(hub));
    const auto it = data.find("groups");
    if (it == data.end() || !it->is_array())
        return groups;
    for (const Json &element : *it)
        if (auto group = RemoteHubGroup::tryParse(element))
            groups << *group;
    return groups;
}

// An empty list removes the key, so a hub without groups does not carry an empty array.
void RemoteHubStore::writeGroups(DeviceItem &hub, const QList<RemoteHubGroup> &groups)
{
    Json data = parseData(dataOf(hub));
    if (groups.isEmpty()) {
        data.erase("groups");
    } else {
        Json array = Json::array();
        for (const RemoteHubGroup &group : groups)
            array.push_back(group.toJson());
        data["groups"] = std::move(array);
    }
    hub.data = encode(data);
}

// The order is the group's own, not the hub's: group 9, 2, 5 in a hub with members 2, 9 gives 9,
// 2.
QList<qint64> RemoteHubStore::liveMemberIds(const RemoteHubGroup &group, const DeviceItem &hub)
{
    const QList<qint64> members = memberIdsOf(hub);
    QList<qint64> live;
    for (const qint64 id : group.memberIds)
        if (members.contains(id))
            live << id;
    return live;
}

// A group whose remotes have all moved to another hub is hidden but stays in the data, because
// giving up a remote does not prune groups. It shows again if one of them returns.
QList<RemoteHubGroup> RemoteHubStore::visibleGroupsOf(const DeviceItem &hub)
{
    QList<RemoteHubGroup> visible;
    for (const RemoteHubGroup &group : groupsOf(hub))
        if (!liveMemberIds(group, hub).isEmpty())
            visible << group;
    return visible;
}

// With members 2, 9, a group of 2, 5 shrinks to 2 and a group of 5 alone is dropped.
bool RemoteHubStore::pruneGroupsToMembers(DeviceItem &hub)
{
    const QList<RemoteHubGroup> groups = groupsOf(hub);
    QList<RemoteHubGroup> kept;
    for (const RemoteHubGroup &group : groups) {
        const QList<qint64> live = liveMemberIds(group, hub);
        if (!live.isEmpty())
            kept << group.copyWith(live);
    }
    const auto asJson = [](const QList<RemoteHubGroup> &list) {
        Json array = Json::array();
        for (const RemoteHubGroup &group : list)
            array.push_back(group.toJson());
        return toJsonText(Json{{"g", std::move(array)}});
    };
    // Comparing the JSON text covers everything a group writes out. When nothing changed, the
    // hub's data text is left untouched, and the false result tells the caller that pruning gave
    // nothing to save.
    if (asJson(groups) == asJson(kept))
        return false;
    writeGroups(hub, kept);
    return true;
}

} // namespace kelzo::hub
