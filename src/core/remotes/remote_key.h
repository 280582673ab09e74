#pragma once

// The logical keys of every TV and streamer remote. Their names are stored in
// layout commands ("remoteKey"), so names and order do not change.
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

namespace kelzo {

enum class RemoteKey {
    up, down, left, right, select, back, home, playPause, rev, fwd,
    volUp, volDown, mute, powerOn, powerOff, info, instantReplay
};

inline constexpr int kRemoteKeyCount = 17;

inline size_t qHash(RemoteKey key, size_t seed = 0) noexcept
{
    return ::qHash(int(key), seed);
}

QString remoteKeyName(RemoteKey key);
// Exact, case-sensitive names only.
std::optional<RemoteKey> parseRemoteKey(const QString &text);
// The 17 keys in their order.
const QList<RemoteKey> &allRemoteKeys();

} // namespace kelzo
