#pragma once

// The remote hubs' data over the device records: membership (a remote is in
// one hub at most), the default member, groups, per-kind labels and routes,
// member records made for a hub, and the clean-up when a hub or a remote goes.
// It holds nothing itself; saves go through the device store and report
// whether they were stored.
#include "core/data/device_item.h"
#include "core/remotes/hub/remote_hub_group.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelzo {
class DeviceData;
class McpDeviceLock;
class ProductData;
class SecretStore;
namespace layout {
class LayoutDocuments;
}
namespace kv751 {
struct Ip694EndpointServices;
struct Ip694Source;
} // namespace kv751
} // namespace kelzo

namespace kelzo::hub {

class RemoteControllerPool;

// Refused before anything is written.
class RemoteHubArgumentError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// The device store did not keep a hub record that an operation changed.
class RemoteHubSaveError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// A KV-751 channel as the find-and-add sheet returns it.
struct FoundIp694Decoder
{
    QString channelId;
    QString ip;
    std::optional<QString> name;
};

// What the deletion of a hub rewrites: layouts go through the outside-write
// path under the device's lock, so an open layout page cannot write the hub back.
struct RemoteHubLayoutWriter
{
    DeviceData &devices;
    layout::LayoutDocuments &documents;
    McpDeviceLock &lock;
};

class RemoteHubStore
{
public:
    // The families' own kinds, as their descriptors name them.
    static const QString kHubKind;
    static const QString kIp694Kind;

    // --- kinds and lookup ---
    static bool isHub(const DeviceItem &record);
    static bool isLayout(const DeviceItem &record);
    static bool isRemote(const DeviceItem &record);
    static bool isRemoteKvId(const QString &kvId);
    static QString brandLabel(const DeviceItem &record);
    static QString brandLabelForKvId(const QString &kvId);
    // The route name of the member's own page.
    static std::optional<QString> mainActivityForRemote(const DeviceItem &record);
    static bool requiresPairing(const DeviceItem &record);
    // Kinds whose pairing waits for the user at the set, on the member's own
    // page: the pool never starts one.
    static bool pairsOnOwnPage(const DeviceItem &record);
    static bool hasPairingCredentials(const DeviceItem &record);
    static std::optional<DeviceItem> findById(qint64 id, const QList<DeviceItem> &devices);
    static QList<DeviceItem> hubs(const QList<DeviceItem> &devices);
    static std::optional<DeviceItem> hubOwningRemote(qint64 remoteId, const QList<DeviceItem> &devices);

    // --- hub data ---
    // Never fails: an empty, unreadable or non-object text reads as {}.
    static Json parseData(const QString &text);
    static QString encode(const Json &object);
    static QList<qint64> memberIdsOf(const DeviceItem &hub);
    static std::optional<qint64> defaultMemberIdOf(const DeviceItem &hub);
    // Existing remote records of the member ids, in the hub's order.
    static QList<DeviceItem> membersOf(const DeviceItem &hub, const QList<DeviceItem> &devices);
    // The members of the demo's hub: the remotes among the demo's samples, in
    // their order. They live in memory only, at the demo address.
    static QList<DeviceItem> demoMembersOf(const QList<DeviceItem> &demoSamples);
    static void writeMembership(DeviceItem &hub, std::optional<qint64> defaultMemberId, const QList<qint64> &memberIds);
    // False when the store did not keep it; records with a negative id are
    // not saved and count as kept. The writer's record is written before the
    // first wait and takes the answer, so the writer keeps it (a group put
    // back later is a change), and is not used after.
    static QCoro::Task<bool> persistHub(DeviceData &store, DeviceItem &record);
    // One change of the hub (a group added, changed or removed) made on the
    // record as stored at the write (DeviceData::editDevice), which `hub`
    // takes; in memory only for a record the store does not keep. False when
    // the store refused or failed it: `hub` is then as it was.
    static QCoro::Task<bool> editHub(DeviceData &store, DeviceItem &hub, std::function<void(DeviceItem &stored)> edit);
    // The memberships one writer changed, made on the hubs as stored at the
    // write with no wait before it (DeviceData::editDevice): each claimed
    // remote is taken out of the hub that holds it then and appended, the
    // removed ones go, and the default follows `rule`. A claimed id that
    // names no stored remote (deleted meanwhile) is left out. Memberships
    // the writer did not change stay as another hub, a peer's sync or an
    // agent stored them. `hub` takes the hub as stored.
    struct MembershipEdit {
        QList<qint64> claimed;
        QList<qint64> removed;
        enum class Default {
            kept,          // as stored; a removed default moves to the first member left
            firstWhenNone, // as stored, or the first member when there is none
            chosen,        // `chosen` (none clears it) while it is a member; else as stored
        } rule = Default::kept;
        std::optional<qint64> chosen;
    };
    struct MembershipSaved {
        bool saved = true;
        QList<qint64> notStored; // claimed ids without a stored remote
    };
    static QCoro::Task<MembershipSaved> editMembership(DeviceData &store, DeviceItem &hub, MembershipEdit edit);
    // Throws RemoteHubArgumentError for an id that is not a member.
    static QCoro::Task<bool> setDefaultMember(DeviceData &store, DeviceItem &hub, std::optional<qint64> memberId);
    static QCoro::Task<bool> claimRemotes(DeviceData &store, DeviceItem &hub, QList<qint64> remoteIds);
    static QCoro::Task<bool> removeMembers(DeviceData &store, DeviceItem &hub, QList<qint64> remoteIds);
    static void applyClaimRemotesInMemory(DeviceItem &hub, const QList<qint64> &remoteIds, QList<DeviceItem> &devices);
    static void applyRemoveMembersInMemory(DeviceItem &hub, const QList<qint64> &remoteIds);
    // In discovery order, without repeats.
    static QList<qint64> claimedRemoteIds(const QList<DeviceItem> &devices);
    static QList<DeviceItem> unclaimedRemotes(const QList<DeviceItem> &devices);

    // --- groups ---
    static QList<RemoteHubGroup> groupsOf(const DeviceItem &hub);
    static void writeGroups(DeviceItem &hub, const QList<RemoteHubGroup> &groups);
    static QList<qint64> liveMemberIds(const RemoteHubGroup &group, const DeviceItem &hub);
    static QList<RemoteHubGroup> visibleGroupsOf(const DeviceItem &hub);
    // Whether the stored groups changed; the caller saves.
    static bool pruneGroupsToMembers(DeviceItem &hub);

    // --- deletion and layout hub references ---
    static QCoro::Task<void> beforeDeviceDeleted(RemoteHubLayoutWriter writer, RemoteControllerPool &pool,
                                                 DeviceItem record);
    static QCoro::Task<void> onRemoteDeleted(DeviceData &store, qint64 remoteId);
    static QCoro::Task<void> onHubDeleted(RemoteHubLayoutWriter writer, qint64 hubId);
    static std::optional<qint64> readLayoutRemoteHubId(const DeviceItem &record);
    // Removes "layout"."remoteHubId"; in memory only.
    static void writeLayoutRemoteHubId(DeviceItem &record);
    static bool scrubHubIdFromLayoutBlob(DeviceItem &record, qint64 hubId);
    static bool scrubHubIdFromMacroSteps(Json &steps, qint64 hubId);
    static bool scrubHubIdFromParametersMap(Json &entry, qint64 hubId);
    static bool parametersHubIdEquals(const Json &parameters, qint64 hubId);

    // --- member records, pairing reset, KV-751 library ---
    // New records carry no login: the user enters one on the member's page.
    // Throws RemoteHubSaveError when the records were stored but the hub was not.
    // The hub is claimed for as the store holds it; the caller's record is
    // left as it was: it reads the hub from the store again.
    // Both leave out an address the list holds at the write (another window
    // or agent stored it since the caller checked, or another find stored the
    // same decoder; for the decoders, an address a stored KV-751 record
    // holds, as the find sheet hides them) and say which. Throws
    // KvStoreError when nothing could be written.
    struct NewRemotes {
        QList<DeviceItem> stored;
        QStringList storedMeanwhile;
    };
    static QCoro::Task<NewRemotes> createRemotesForHub(DeviceData &store, const ProductData &catalog, DeviceItem hub,
                                                       QStringList addresses, QString kvId);
    static QCoro::Task<NewRemotes> createIp694RemotesForHub(DeviceData &store, const ProductData &catalog,
                                                            DeviceItem hub, QList<FoundIp694Decoder> found);
    static QCoro::Task<bool> clearPairingFor(DeviceData &store, RemoteControllerPool &pool, QList<qint64> memberIds);
    static void persistTlsCertFpBestEffort(DeviceData &store, DeviceItem &record, const QString &fingerprint);
    // The hub library as the record keeps it (stream URLs without passwords,
    // except in a record written before they moved to the secret store).
    static QList<kv751::Ip694Source> ip694SourcesOf(DeviceItem &hub);
    // Stored without stream passwords: store them first with
    // storeIp694SourcePasswords. In memory only.
    static void writeIp694Sources(DeviceItem &hub, const QList<kv751::Ip694Source> &sources);
    // The library edited on a page from `read` to `edited` (as the page
    // holds them, stream passwords and all), applied to the library the hub
    // holds: the sources the page added, changed or removed are so in the
    // hub, stored without their passwords (store those first with
    // storeIp694SourcePasswords); every other source stays as the hub holds
    // it. In memory only; an edit of the hub as stored is made with editHub.
    static void changeIp694Sources(DeviceItem &hub, const QList<kv751::Ip694Source> &read,
                                   const QList<kv751::Ip694Source> &edited);
    // The passwords of these sources, now in the secret store, taken out of
    // the hub's library where it still holds them as they are there. In
    // memory only.
    static void dropIp694SourcePasswords(DeviceItem &hub, const QList<kv751::Ip694Source> &stored);
    static bool ip694SourcesHoldPasswords(DeviceItem &hub);
    // The hub library with its stream passwords back in the URLs.
    static QCoro::Task<QList<kv751::Ip694Source>> ip694SourcesWithPasswords(SecretStore *secrets, DeviceItem hub);
    // Keeps the passwords of the sources' URLs in the secret store under the
    // hub; false when a write failed. Nothing to do for a hub not stored.
    static QCoro::Task<bool> storeIp694SourcePasswords(SecretStore *secrets, qint64 hubId,
                                                       QList<kv751::Ip694Source> sources);
    static QString ip694LayoutTemplateOf(const DeviceItem &hub);
    static void writeIp694LayoutTemplate(DeviceItem &hub, const QString &templateId);
    // Merges the sources into every KV-751 record of the list, one saved after
    // the other (stream passwords go to the secret store); the number saved.
    static QCoro::Task<int> provisionIp694SourcesToMembers(kv751::Ip694EndpointServices &services,
                                                           QList<DeviceItem> members,
                                                           QList<kv751::Ip694Source> sources);

private:
    static bool storedInBox(const DeviceData &store, const DeviceItem &hub);
    static void applyMembershipEdit(DeviceItem &hub, const MembershipEdit &edit, const QList<qint64> &claimed);
    // Takes the remotes out of the first hub of `devices` other than hubId
    // that holds each; the ids of the hubs changed.
    static QList<qint64> releaseFromOtherHubs(qint64 hubId, const QList<qint64> &remoteIds, QList<DeviceItem> &devices);
    static void writeIp694SourcesJson(DeviceItem &hub, const QList<kv751::Ip694Source> &sources, bool stripPasswords);
};

} // namespace kelzo::hub
