/*
 * Turns the outcome of a device sync into sentences for a person. Counts arrive as four numbers,
 * as reply text that a pattern takes apart, or in a result struct, and all three routes end in the
 * same counting function. When a received sync left layouts in place, a second sentence about them
 * follows the first.
 */
#include "ui/settings/sync_result_text.h"

#include "core/sync/sync_merge.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo {

QString syncResultSentence(int inserted, int updated, int skipped, int failed)
{
    QStringList parts;
    if (inserted > 0)
        parts << (inserted == 1 ? QStringLiteral("1 device added") : QStringLiteral("%1 devices added").arg(inserted));
    // Only the first part names the noun, so later ones stay short: 0, 1, 0, 2 gives "1 device
    // updated, 2 failed". Zero counts add nothing.
    const auto count = [&parts](int n, const QString &what) {
        if (n > 0)
            parts << (parts.isEmpty() ? QStringLiteral("%1 %2 %3").arg(n).arg(n == 1 ? QStringLiteral("device")
                                                                                      : QStringLiteral("devices"),
                                                                           what)
                                      : QStringLiteral("%1 %2").arg(n).arg(what));
    };
    count(updated, QStringLiteral("updated"));
    count(skipped, QStringLiteral("skipped"));
    count(failed, QStringLiteral("failed"));
    if (parts.isEmpty())
        return QStringLiteral("No devices changed");
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> syncResultSentence(const QString &replyText)
{
    // Compiled once and kept for later calls. The pattern is not anchored, so text may stand
    // around the counts, but their order and separators must match exactly.
    static const QRegularExpression counts(
        QStringLiteral("inserted=(\\d+), updated=(\\d+), skipped=(\\d+), failed=(\\d+)"));
    const QRegularExpressionMatch match = counts.match(replyText);
    if (!match.hasMatch())
        return std::nullopt;
    return syncResultSentence(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                              match.captured(4).toInt());
}

QString keptLayoutsSentence(const SyncApplyResult &result)
{
    const QString kept = result.layoutsKeptText();
    // Empty stays empty, without a lone full stop, because appliedSyncText tests for that.
    return kept.isEmpty() ? kept : kept.left(1).toUpper() + kept.mid(1) + u'.';
}

QString appliedSyncText(const SyncApplyResult &result)
{
    const QString kept = keptLayoutsSentence(result);
    if (kept.isEmpty())
        return QStringLiteral("Sync applied: %1.")
            .arg(syncResultSentence(result.inserted, result.updated, result.skipped, result.failed));
    // A replaced list also holds the devices whose layouts were kept, so 5 inserted and 2 kept
    // read as 7 devices.
    const QString done = result.replaced
                             ? QStringLiteral("the device list was replaced with %1 devices")
                                   .arg(result.inserted + result.layoutsKept.size())
                             : syncResultSentence(result.inserted, result.updated, result.skipped, result.failed);
    // Both texts go in with one call, so a percent mark inside the first is not taken for a
    // placeholder.
    return QStringLiteral("Sync applied: %1. %2").arg(done, kept);
}

} // namespace kelzo
