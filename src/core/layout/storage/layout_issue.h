#pragma once

// One finding about a layout: a part of the stored text that could not be read
// as it stood, or a reference inside the layout that leads nowhere. Issues are
// plain values, made anew by every load and every analysis, never stored.
#include "core/layout/model/layout_ids.h"

#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

enum class LayoutIssueCategory {
    parseError,
    unknownComponentType,
    skippedModelEntry,
    missingCommand,
    missingMacro,
    missingVariable,
    invalidCommandFolder,
    buttonGroupStaleComponentIds,
    buttonGroupMissingSharedCommand,
    orphanGroupMembership,
    commandOrderStaleEntry,
    reauthCommandMissing,
    missingPage,
    // Findings of the design review; nothing makes them here, the recovery
    // screen keeps a heading for each.
    designCanvasOverflow,
    designSmallTouchTargets,
    designMarginViolations,
    designSparseCanvas,
    designOffPaletteColors,
    designTargetMismatch,
};

enum class LayoutIssueSeverity { error, warning, info };

QString layoutIssueCategoryName(LayoutIssueCategory category);
QString layoutIssueSeverityName(LayoutIssueSeverity severity);
// "LayoutIssueCategory.<name>" and "LayoutIssueSeverity.<name>".
QString layoutIssueCategoryFullName(LayoutIssueCategory category);
QString layoutIssueSeverityFullName(LayoutIssueSeverity severity);

// Where an issue points. Which field holds the missing id depends on where
// the reference sits: a macro step's missing macro is in detail (macroId names
// the calling macro), its missing page in pageId; elsewhere a missing page is
// in detail. The recovery fixes rely on these places.
struct LayoutIssueRefs
{
    std::optional<QString> pageId{};
    std::optional<QString> componentId{};
    std::optional<QString> commandId{};
    std::optional<QString> macroId{};
    std::optional<QString> variableId{};
    std::optional<QString> folderId{};
    std::optional<QString> groupId{};
    std::optional<QString> commandOrderEntry{}; // a whole entry, prefix included
    std::optional<QString> detail{};

    bool operator==(const LayoutIssueRefs &other) const = default;
};

struct LayoutIssue : LayoutIssueRefs
{
    QString id;
    LayoutIssueCategory category = LayoutIssueCategory::parseError;
    LayoutIssueSeverity severity = LayoutIssueSeverity::warning;
    QString message;

    // Every issue is made here: the id is "issue_", the epoch in ms, "_" and
    // the next serial of the id source, so ids never repeat within a source.
    static LayoutIssue parse(LayoutIds &ids, LayoutIssueCategory category, const QString &message,
                             LayoutIssueRefs refs = {}, LayoutIssueSeverity severity = LayoutIssueSeverity::warning);

    // The category and the nine reference fields joined by "|": the same for
    // two issues of equal content, so a selection survives re-analysis.
    QString batchSelectionKey() const;
};

using LayoutIssues = QList<LayoutIssue>;

} // namespace kelzo::layout
