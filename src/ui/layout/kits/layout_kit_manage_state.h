#pragma once

// What the kit manage page shows and keeps, apart from its widgets: the
// ticked templates and packs, the mode of the last seed, the search, the
// list flags and the scope, and what follows from them for one kit against
// the live layout.
#include "core/layout/kits/layout_kit_definition.h"
#include "core/layout/kits/layout_kit_index_entry.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/kits/layout_kit_supported_imports.h"
#include "core/layout/model/layout_model.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace kelzo::layout {

enum class ManageCommandScope { all, selected, available, inLayout, forks };
QString manageCommandScopeLabel(ManageCommandScope scope);

class LayoutKitManageState
{
public:
    LayoutKitManageState(const LayoutKitDefinition &kit, const LayoutKitIndexEntry &entry, QString deviceAddress);

    // The starting ticks from the layout's membership and its unchanged kit commands.
    void start(const LayoutModel &model);
    // Reads the layout again: managed ids, forks, membership.
    void refresh(const LayoutModel &model);

    QSet<QString> selected;
    QSet<QString> selectedPacks;
    LayoutKitImportMode mode = LayoutKitImportMode::minimal;
    QString query;
    bool flatList = false;
    bool hideExpansions = true;
    ManageCommandScope scope = ManageCommandScope::all;

    const QList<LayoutKitSelectionBucket> &buckets() const { return m_buckets; }
    const QSet<QString> &managedIds() const { return m_managed; }
    const QSet<QString> &forkIds() const { return m_forks; }
    const std::optional<LayoutKitMembership> &membership() const { return m_membership; }
    QString templateName(const QString &id) const;
    QString queryKey() const { return query.trimmed().toLower(); }
    bool showsFlatList() const { return flatList || !queryKey().isEmpty(); }
    QList<LayoutKitSelectionBucket> visibleBuckets() const;
    static bool isExpansion(const LayoutKitSelectionBucket &bucket);
    bool bucketMatchesQuery(const LayoutKitSelectionBucket &bucket, const QString &key) const;
    bool matchesScope(const QString &id) const;
    // The card opens on its own.
    bool opensOnItsOwn(const LayoutKitSelectionBucket &bucket) const;
    // The rows of a card: in scope, and id or name holds the key.
    QStringList cardRows(const LayoutKitSelectionBucket &bucket) const;
    // The rows of the flat list under a bucket: also its title may hold the key.
    QStringList flatRows(const LayoutKitSelectionBucket &bucket) const;
    Qt::CheckState packState(const LayoutKitSelectionBucket &bucket) const;
    qsizetype tickedIn(const LayoutKitSelectionBucket &bucket) const;

    void toggleCommand(const QString &id, bool on);
    void togglePack(const LayoutKitSelectionBucket &bucket, bool on);
    void clearExpansionSelection();
    // The seed of a mode and its packs.
    QSet<QString> seedOf(LayoutKitImportMode mode) const;
    QSet<QString> seedPacksOf(LayoutKitImportMode mode) const;
    // A question is due before the seed replaces the ticks.
    bool seedAsks(LayoutKitImportMode mode) const;
    void applySeed(LayoutKitImportMode mode);
    void syncPacksFromCommands();

    QString factsLine() const;
    std::optional<QString> versionBanner() const;
    QString footerLine(const LayoutModel &model) const;

private:
    LayoutKitDefinition m_kit;
    LayoutKitIndexEntry m_entry;
    QString m_address;
    QList<LayoutKitSelectionBucket> m_buckets;
    QHash<QString, QString> m_names;
    LayoutKitFingerprints m_fingerprints;
    QSet<QString> m_managed;
    QSet<QString> m_forks;
    std::optional<LayoutKitMembership> m_membership;
};

} // namespace kelzo::layout
