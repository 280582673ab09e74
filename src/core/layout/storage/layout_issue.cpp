/*
 * Gives issue categories and severities their text names, builds issues and derives the key by
 * which equal issues are recognised. The names come from tables indexed by the enum value, so each
 * table must keep the order of its enum.
 */
#include "core/layout/storage/layout_issue.h"

#include <QDateTime>
#include <array>

namespace kelzo::layout {

namespace {

constexpr std::array categoryNames{
    "parseError",
    "unknownComponentType",
    "skippedModelEntry",
    "missingCommand",
    "missingMacro",
    "missingVariable",
    "invalidCommandFolder",
    "buttonGroupStaleComponentIds",
    "buttonGroupMissingSharedCommand",
    "orphanGroupMembership",
    "commandOrderStaleEntry",
    "reauthCommandMissing",
    "missingPage",
    "designCanvasOverflow",
    "designSmallTouchTargets",
    "designMarginViolations",
    "designSparseCanvas",
    "designOffPaletteColors",
    "designTargetMismatch",
};
// Compares sizes only: the last category has value 18, so 19 names are needed. Swapped names pass
// unnoticed, and a category added at the end must also be named here.
static_assert(categoryNames.size() == size_t(LayoutIssueCategory::designTargetMismatch) + 1);

constexpr std::array severityNames{"error", "warning", "info"};

} // namespace

QString layoutIssueCategoryName(LayoutIssueCategory category)
{
    // A value outside the table makes at() throw instead of reading past the end.
    return QString::fromLatin1(categoryNames.at(size_t(category)));
}

QString layoutIssueSeverityName(LayoutIssueSeverity severity)
{
    return QString::fromLatin1(severityNames.at(size_t(severity)));
}

QString layoutIssueCategoryFullName(LayoutIssueCategory category)
{
    return QStringLiteral("LayoutIssueCategory.") + layoutIssueCategoryName(category);
}

QString layoutIssueSeverityFullName(LayoutIssueSeverity severity)
{
    return QStringLiteral("LayoutIssueSeverity.") + layoutIssueSeverityName(severity);
}

LayoutIssue LayoutIssue::parse(LayoutIds &ids, LayoutIssueCategory category, const QString &message,
                               LayoutIssueRefs refs, LayoutIssueSeverity severity)
{
    LayoutIssue issue;
    // Fills the reference fields, which sit in the base part, in one move; the issue's own fields
    // follow.
    static_cast<LayoutIssueRefs &>(issue) = std::move(refs);
    // The serial keeps apart issues made within the same millisecond.
    const qint64 serial = ids.nextSerial();
    issue.id = QStringLiteral("issue_%1_%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(serial);
    issue.category = category;
    issue.severity = severity;
    issue.message = message;
    return issue;
}

QString LayoutIssue::batchSelectionKey() const
{
    // Unset fields stay as empty places, so a value cannot slide into its neighbour's position: a
    // missing command c1 on page p1 gives "missingCommand|c1|||||||p1|". An unset field and an
    // empty one give the same key. The id, severity and message are left out.
    const QStringList parts{layoutIssueCategoryName(category),
                            commandId.value_or(QString()),
                            componentId.value_or(QString()),
                            groupId.value_or(QString()),
                            commandOrderEntry.value_or(QString()),
                            folderId.value_or(QString()),
                            macroId.value_or(QString()),
                            variableId.value_or(QString()),
                            pageId.value_or(QString()),
                            detail.value_or(QString())};
    return parts.join(QLatin1Char('|'));
}

} // namespace kelzo::layout
