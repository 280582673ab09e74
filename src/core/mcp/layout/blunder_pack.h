#pragma once

// The binding blunder scan: a static check of a layout tree for wiring that
// makes controls send the wrong command, none, or one with unfilled
// placeholders. Tools attach a summary of the findings to their result and
// refuse to store a layout with blocking ones.
#include "core/common/json.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

struct BlunderHit {
    QString code;
    bool blocking = false;
    QString subjectId;  // the command, component, group or variable
    QString message;
};

struct BlunderPack {
    QList<BlunderHit> hits;  // in the order the scans found them

    bool hasBlocking() const;
    QList<BlunderHit> blockingHits() const;
    QList<BlunderHit> warningHits() const;
    bool isEmpty() const { return hits.isEmpty(); }
};

// Commands and shared variables are checked over the whole layout; buttons
// and groups only on the page when one is given. With onlyCodes (not empty)
// only those codes remain.
BlunderPack collectBlunders(const Json &tree, const std::optional<QString> &pageId = std::nullopt,
                            const QSet<QString> &onlyCodes = {});
// {"blunders": {...}, "before_done"?}, or null for an empty pack.
Json blundersAttachment(const BlunderPack &pack, const QString &deviceId, const std::optional<QString> &pageId);
// The result with the attachment's keys added, or the result itself.
Json attachBlunders(const Json &result, const Json &tree, const QString &deviceId,
                    const std::optional<QString> &pageId = std::nullopt);
// Throws McpToolException "binding_blunders" carrying the attachment when a
// hit blocks or has one of the extra codes; a dry run is never refused.
void refuseBlockingBlunders(const Json &tree, const QString &deviceId, bool dryRun, const QSet<QString> &alsoRefuseCodes = {},
                            const std::optional<QString> &pageId = std::nullopt);

// One entry per code, sorted by code: code, n, sampleIds (up to 5) and, when
// the code's first hit blocks, its message cut to 80 characters as hint.
Json compactBlunderEntries(const QList<BlunderHit> &hits);
// One entry per code, sorted by code: code, n, blocking, message, ids
// (sorted, up to 40), idsTruncated, suggestedTools.
Json detailedBlunderEntries(const QList<BlunderHit> &hits);
QStringList suggestedToolsForBlunder(const QString &code);

// The text a command sends: payloadString, else httpAdvancedRequest, else
// its hexadecimal payload read as characters; empty when none.
QString commandTemplateText(const Json &command);
std::optional<QString> hexPayloadToText(const QString &hex);
// Index mappings, then custom values, then rowIndex/colIndex/index filled in.
QString cheapResolvePlaceholders(const QString &text, const Json &customValues, const Json &indexMappings,
                                 const Json &indexValues);
// The trimmed names inside {{…}}, each once, in order of first appearance.
QStringList blunderPlaceholderNames(const QString &text);

} // namespace kelzo
