#pragma once

// How a device list received from another instance is merged into the
// device store: the clean-up every sent and received record passes through,
// the rules that keep this installation's own pairing data, the content
// fingerprint that leaves unchanged rows alone, and the apply result.
#include "core/common/json.h"
#include "core/services/sync/sync_payload.h"

#include <QString>

namespace kelzo {

struct SyncApplyResult {
    SyncReceiveOperation operation = SyncReceiveOperation::upsertKeepOthers;
    int inserted = 0;
    int updated = 0;
    int skipped = 0;
    int failed = 0;
    bool cancelled = false;

    QString toUserMessage() const;
};

inline const QString kSyncFingerprintKey = QStringLiteral("__syncFingerprint");

// Drops the fingerprint key from a data text that is a JSON object holding it.
QString stripSyncFingerprintFromData(const QString &data);
// A copy of a device map whose "data" text has lost the fingerprint key.
Json sanitizeDeviceMapForSync(const Json &map);
// The incoming data text with this installation's pairing and routing
// settings carried over from the local one.
QString mergeLocalData(const QString &localData, const QString &incomingData);
// SHA-256 (hex) of the record's content without its id, keys sorted, so rows
// that differ only in id, key order or fingerprint compare equal.
QString syncContentFingerprint(const Json &deviceMap);

} // namespace kelzo
