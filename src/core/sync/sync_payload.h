#pragma once

// What travels between instances during configuration sync: the apply modes,
// the sync request and its verdict, discovered receivers, the token and the
// fixed ports, caps and time-outs on both sides.
#include "core/common/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace kelzo {

enum class SyncReceiveOperation { replaceAll, upsertKeepOthers, insertOnly };

QString wireName(SyncReceiveOperation operation);
// Exact wire names; anything else is an upsert.
SyncReceiveOperation syncOperationFromWire(const QString &name);

enum class SyncPayloadFormat { modern, legacyCompatible };

struct SyncRequestPayload {
    int version = 1;
    SyncReceiveOperation operation = SyncReceiveOperation::upsertKeepOthers;
    QList<Json> devices;  // device maps (objects)
    std::optional<QString> senderName;
    std::optional<QString> sentAt;
    std::optional<Json> imageAssets;  // an object

    Json toMap() const;
    // Reads a decoded request body; throws KelzoException with the reason.
    static SyncRequestPayload fromUnknownJson(const Json &value);
};

struct SyncReceiveOutcome {
    bool expired = false;
    bool applied = false;
    QString message;
};

struct SyncRecipient {
    QString host;
    int port = 0;
    QString toString() const { return host + QLatin1Char(':') + QString::number(port); }
    bool operator==(const SyncRecipient &) const = default;
};

namespace sync {

constexpr quint16 kReceivePort = 8081;
constexpr quint16 kDiscoveryPort = 8082;
inline constexpr char kDiscoverRequest[] = "KELZO_SYNC_DISCOVER";
inline constexpr char kDiscoverReplyPrefix[] = "KELZO_SYNC_RECEIVE\t";
inline constexpr char kTokenHeader[] = "x-kelzo-sync-token";
constexpr qint64 kMaxBodyBytes = 17825792;  // 17 MiB, both routes
constexpr std::chrono::seconds kBodyReadTimeout{300};
constexpr std::chrono::seconds kDrainTimeout{5};
constexpr std::chrono::seconds kSyncSendTimeout{120};
constexpr std::chrono::seconds kSyncReceiveTimeout{180};
constexpr std::chrono::seconds kLayoutTimeout{300};

// A person reads the token off one screen and types it on another: 32
// characters (160 bits from the system's secure source) of an alphabet
// without look-alikes: digits and capitals less I, L, O and U. Every one of
// them is a base64url character, as peers expect of a token.
inline constexpr char kSyncTokenAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kSyncTokenLength = 32;
QString makeSyncToken();
// A token as typed, in the form it was made: blanks and hyphens between the
// groups dropped, letters in capitals, and the look-alikes a person may type
// read as what the alphabet holds (O as 0, I and L as 1).
QString normalizeSyncToken(const QString &typed);
// The token in groups of four for reading, joined by hyphens.
QString groupedSyncToken(const QString &token);
// Compares UTF-8 bytes in time that depends only on the two lengths.
bool constantTimeEquals(const QString &a, const QString &b);
// The local time as ISO 8601 with milliseconds and no zone.
QString sentAtNow();

QByteArray discoveryRequestDatagram();
bool isDiscoveryRequest(const QByteArray &datagram);
QByteArray discoveryReplyDatagram(const QString &host, int port);
// The announced receiver, or nothing when the datagram is not a reply.
std::optional<SyncRecipient> parseDiscoveryReply(const QByteArray &datagram);

} // namespace sync
} // namespace kelzo
