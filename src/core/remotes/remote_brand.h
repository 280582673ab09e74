#pragma once

// What the program knows of one brand of remote-controlled sets, kind by
// kind: the controller a remote hub sends its keys through, how the kind
// pairs, how discovery finds and recognises a set, what the add page shows
// and how the hub shows and reaches a member. A brand declares its kinds in
// its own folder ("remote_brand.cpp", a function `remoteBrand()` in the
// brand's namespace); the build collects them, so a brand is registered by
// its folder alone and no other code writes out its kind ids.
#include "core/remotes/remote_key.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelzo {

class DeviceData;
class RemoteController;
class SecretStore;
struct DeviceItem;

namespace discovery {
struct DiscoveryState;
struct RemoteDiscoveredHost;
}

// Makes the controller a hub drives a member with.
using RemoteControllerFactory = std::unique_ptr<RemoteController> (*)(const DeviceItem &record, DeviceData *devices);
// Asks one host that answered a search what it is; never throws.
using RemoteProbe = QCoro::Task<discovery::RemoteDiscoveredHost> (*)(std::shared_ptr<discovery::DiscoveryState> state,
                                                                    discovery::RemoteDiscoveredHost host);
// Finds the sets of a kind its own way (not with SSDP): `known` are the hosts
// found before, `extraProbeIps` addresses the user asks to be tried too; each
// host is told to `onFound` as it turns up, and the result is remembered.
using RemoteSweep = QCoro::Task<QList<discovery::RemoteDiscoveredHost>> (*)(
    std::shared_ptr<discovery::DiscoveryState> state, QList<discovery::RemoteDiscoveredHost> known,
    QStringList extraProbeIps, std::function<void(const discovery::RemoteDiscoveredHost &)> onFound);

struct RemotePairingRules
{
    // The pairing is bound to the set's address: a new address drops it, and
    // a hub member of the kind needs it before keys go out.
    bool boundToAddress = false;
    // The pairing waits for the user at the set, on its own page: a hub never starts one.
    bool onOwnPage = false;
    // The set's certificate is pinned with the pairing.
    bool pinsCertificate = false;
};

// Which port a found host is controlled on.
enum class RemoteControlPort {
    // The port of the reply.
    reply,
    // The port of the reply, or the kind's default when the reply has none.
    replyOrDefault,
    // Always the kind's default.
    kindDefault,
};

struct RemoteDiscoveryRules
{
    // The find button looks for sets of the kind on the LAN.
    bool find = false;
    // What a search looks for ("LG TVs").
    QString label{};
    int defaultPort = 80;
    RemoteControlPort controlPort = RemoteControlPort::reply;
    // SSDP search targets; empty: every service.
    QStringList searchTargets{};
    // Words one of which an SSDP reply must carry; empty: every reply is taken.
    QStringList ssdpWords{};
    // The kind's own way of finding its sets; nullptr: an SSDP search, then
    // a probe of each host that answered.
    RemoteSweep sweep = nullptr;
    // nullptr: a found host is not asked further.
    RemoteProbe probe = nullptr;
    // The set can be woken with a Wake-on-LAN packet to its MAC.
    bool wakeOnLan = false;
};

// The decoder channel a kind's record keeps (the IP694 decoders'), as the add page edits it.
struct RemoteChannelRules
{
    // The field's text for a stored channel or MAC.
    QString (*format)(const QString &text) = nullptr;
    // The field's text after an edit, and where the caret goes.
    std::pair<QString, int> (*editUpdate)(const QString &oldText, const QString &newText) = nullptr;
    // The channel the field's text stands for; empty: none.
    QString (*commit)(const QString &text) = nullptr;
    // The MAC that wakes the decoder of a channel.
    std::optional<QString> (*wakeMac)(const QString &channel) = nullptr;
    QString (*read)(const DeviceItem &record) = nullptr;
    void (*write)(DeviceItem &record, const QString &channel) = nullptr;
    bool (*same)(const QString &a, const QString &b) = nullptr;
};

// A login password the kind keeps in the secret store, never in the record.
struct RemoteLoginSecret
{
    QCoro::Task<std::optional<QString>> (*read)(SecretStore &secrets, qint64 recordId) = nullptr;
    QCoro::Task<bool> (*keep)(SecretStore &secrets, qint64 recordId, QString password) = nullptr;
};

struct RemoteAddSection
{
    // ARGB of the kind's accent on the add page.
    quint32 accent = 0;
    // The page title; empty: the catalog's model name.
    QString title{};
    // The setup panel's steps; empty: no panel.
    QStringList setupSteps{};
    // A stream decoder model: the page offers the decoder models to choose from.
    bool decoderModel = false;
    // Set: the form has the decoder channel, and the find section is the endpoint scan's.
    RemoteChannelRules channel{};
    RemoteLoginSecret loginSecret{};
};

struct RemoteHubRules
{
    // What the hub calls a member of the kind ("LG").
    QString brandLabel{};
    // The route of a member's own page.
    QString route{};
    // What the hub's kind picker names the kind ("Vizio SmartCast").
    QString pickerLabel{};
    // ARGB of the member's avatar.
    quint32 accent = 0;
    // TCP ports a reachability probe tries, in order.
    QList<quint16> probePorts{};
    // The keys a member of the kind takes.
    QSet<RemoteKey> keys{};
};

struct RemoteKindDescriptor
{
    QString kvId{};
    // Where the kind stands when the kinds are listed.
    int listOrder = 0;
    // The placeholder name of a page opened without a record ("Roku Remote").
    QString pageTitle{};
    RemoteControllerFactory controller = nullptr;
    RemotePairingRules pairing{};
    RemoteDiscoveryRules discovery{};
    RemoteAddSection addPage{};
    RemoteHubRules hub{};
    // A control port the record keeps because the set moves it (the Apple
    // TV's Companion port): read, tried before the kind's own ports, and
    // written when the set is found again or forgotten with the address.
    std::optional<int> (*storedPort)(const DeviceItem &record) = nullptr;
    void (*keepStoredPort)(DeviceItem &record, std::optional<int> port) = nullptr;
};

struct RemoteBrandDescriptor
{
    // For log lines.
    QString name{};
    QList<RemoteKindDescriptor> kinds{};
};

// Every remote kind of this build, in the order pickers list them.
const QList<const RemoteKindDescriptor *> &remoteKinds();
// The descriptor of a remote kind; nullptr when the kind is not one.
const RemoteKindDescriptor *remoteKindOf(const QString &kvId);
// The kind ids of remoteKinds(), in the same order.
QStringList remoteKindIds();
// Every key there is, for a kind that maps them all.
QSet<RemoteKey> everyRemoteKey();

} // namespace kelzo
