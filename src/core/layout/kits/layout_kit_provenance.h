#pragma once

// What a layout remembers of the kits it holds: one membership per kit in its
// metadata, and in every command made from a kit template the kit, the
// template and a fingerprint, so that a command the user changed afterwards
// can be told apart from one that still equals its template.
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_membership.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/layout_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kelzo::layout {

enum class LayoutKitCommandRelation { managed, forked, handRolled };

struct LayoutKitSelectionPreview
{
    qint64 forks = 0;
    qint64 managed = 0;
    qint64 wouldAdd = 0;
    qint64 wouldRemove = 0;
    bool operator==(const LayoutKitSelectionPreview &other) const = default;
};

// What a kit change reports to the layout page.
struct LayoutKitSelectionSyncResult
{
    qint64 addedCommands = 0;
    qint64 removedCommands = 0;
    qint64 forksKept = 0;
    QStringList stillUsed;
    QString folderName;
    qint64 placedComponents = 0;
    bool placedOnPage = false;
    bool operator==(const LayoutKitSelectionSyncResult &other) const = default;
};

// Template id -> fingerprint of its expansion.
using LayoutKitFingerprints = QHash<QString, QString>;

class LayoutKitProvenance
{
public:
    static constexpr const char *membershipsKey = "layoutKitMemberships";

    // Lower-case hexadecimal SHA-1 of the command's transport fields as JSON,
    // taken of the command in the form a saved layout reads back.
    static QString fingerprintCommand(const LayoutCommand &command);
    // Each template expanded with the kit's defaults, id "fp" and the
    // address; a later template of an id overwrites an earlier one.
    static LayoutKitFingerprints referenceFingerprints(const LayoutKitDefinition &definition, const QString &target);

    // Records the membership, or replaces the kit's where it stands.
    static void writeMembership(LayoutModel &model, const LayoutKitMembership &membership);
    // The same on a metadata object alone: the metadata with the membership written.
    static Json metadataWithMembership(const std::optional<Json> &metadata, const LayoutKitMembership &membership);
    static QList<LayoutKitMembership> readMemberships(const LayoutModel &model);
    static QList<LayoutKitMembership> readMemberships(const std::optional<Json> &metadata);
    static std::optional<LayoutKitMembership> membershipFor(const LayoutModel &model, const QString &kitId);

    static LayoutKitCommandRelation classify(const LayoutCommand &command, const QString &kitId,
                                             const LayoutKitFingerprints &fingerprints);
    static LayoutKitSelectionPreview previewDelta(const LayoutKitDefinition &definition, const LayoutModel &model,
                                                  const QSet<QString> &selectedTemplateIds, const QString &target);
    // Every command id a control, a group or a macro step (at any depth) uses.
    static QSet<QString> collectReferencedCommandIds(const LayoutModel &model);
};

} // namespace kelzo::layout
