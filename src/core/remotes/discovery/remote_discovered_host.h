#pragma once

// One TV, streamer or IP694 decoder channel found on the LAN, as every LAN
// search returns it and the add/edit pages and the hub's find sheet list it.
#include "core/common/json.h"

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <optional>

namespace kelzo::discovery {

// Where a record's knowledge came from. `ssdp` also covers answers to the TCL
// LAN discovery.
enum class RemoteDiscoverySource : quint8 {
    ssdp = 0x01,
    mdns = 0x02,
    zuze = 0x04,
    probed = 0x08,
    cached = 0x10,
    saved = 0x20,
};
Q_DECLARE_FLAGS(RemoteDiscoverySources, RemoteDiscoverySource)

// What copyWith replaces besides the reachability; unset keeps the old value.
struct RemoteDiscoveredHostChanges
{
    std::optional<int> port = std::nullopt;
    std::optional<QString> name = std::nullopt;
    std::optional<QString> model = std::nullopt;
    std::optional<QString> serial = std::nullopt;
    std::optional<RemoteDiscoverySources> sources = std::nullopt;
};

struct RemoteDiscoveredHost
{
    using Changes = RemoteDiscoveredHostChanges;

    QString kvId;
    QString ip;
    std::optional<int> port;
    std::optional<QString> name;
    std::optional<QString> model;
    // A serial number or hardware id; for IP694 decoders the channel id.
    std::optional<QString> serial;
    // The tag under which the host is already in the device list ("saved"
    // when that record has none); unset when it is not in the list.
    std::optional<QString> addedTag;
    // Unset: not determined yet.
    std::optional<bool> reachable;
    RemoteDiscoverySources sources;
    // Only on records read from the cache.
    std::optional<QDateTime> lastSeen;

    QString displayLabel() const;
    bool isAlreadyAdded() const;
    QString subtitle() const;
    // The reachability is always replaced, also by unset.
    RemoteDiscoveredHost copyWith(std::optional<bool> newReachable, const Changes &changes = {}) const;

    // One cache object; throws KelzoException when one of "ip", "port",
    // "name", "model", "serial" has another JSON type. An unreadable
    // "lastSeen" only leaves lastSeen unset.
    static RemoteDiscoveredHost fromCacheJson(const Json &map, const QString &kind);
    Json toCacheJson(const QDateTime &seenUtc) const;

    bool operator==(const RemoteDiscoveredHost &) const = default;
};

// Beside the type, so that argument lookup finds them wherever they are used.
Q_DECLARE_OPERATORS_FOR_FLAGS(RemoteDiscoverySources)

} // namespace kelzo::discovery
