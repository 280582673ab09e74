#pragma once

// A sync's counts as a sentence a person reads ("5 devices added, 1 updated"),
// from the counts or from the receiver's reply text that carries them.
#include <QString>
#include <optional>

namespace kelzo {

struct SyncApplyResult;

QString syncResultSentence(int inserted, int updated, int skipped, int failed);
// The sentence for a reply such as "Sync applied (...): inserted=5, updated=1,
// skipped=0, failed=0"; nothing when the text carries no counts.
std::optional<QString> syncResultSentence(const QString &replyText);
// What a received sync applied, as the receiving page tells it: the counts,
// or that the list was replaced, and the devices that kept their layouts.
QString appliedSyncText(const SyncApplyResult &result);
// "Devices 3, 4 kept the layouts stored here: ..." as a sentence; empty when
// every layout was stored.
QString keptLayoutsSentence(const SyncApplyResult &result);

} // namespace kelzo
