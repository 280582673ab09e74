/*
 * Keeps the ticks of one kit and derives from them, the search, the scope and the live layout what
 * the manage page shows. refresh sorts the layout's kit commands into managed and forked ids, and
 * start calls it before choosing the first ticks. Ticks live in two sets, selected for commands
 * and selectedPacks for packs; the toggles change them and end in syncPacksFromCommands, which
 * makes the packs follow the commands. The search key is trimmed and lower-cased once by queryKey
 * and then compared through holds.
 */
#include "ui/layout/kits/layout_kit_manage_state.h"

#include <algorithm>

namespace kelzo::layout {

namespace {

// The limit is inclusive: a regular pack of 16 commands opens on its own, one of 17 does not.
constexpr qsizetype kOpenCardLimit = 16;

// Only the text is lower-cased here, so the key must already be lower case, as queryKey returns
// it. An empty key is found in any text.
bool holds(const QString &text, const QString &key)
{
    return text.toLower().contains(key);
}

} // namespace

// The labels serve as chip texts and as parts of object names. The switch has no default, which
// lets compilers warn when a new scope lacks a label; the empty string is for values outside the
// enum.
QString manageCommandScopeLabel(ManageCommandScope scope)
{
    switch (scope) {
    case ManageCommandScope::all:
        return QStringLiteral("All");
    case ManageCommandScope::selected:
        return QStringLiteral("Selected");
    case ManageCommandScope::available:
        return QStringLiteral("Available");
    case ManageCommandScope::inLayout:
        return QStringLiteral("In layout");
    case ManageCommandScope::forks:
        return QStringLiteral("Forks");
    }
    return {};
}

// Members are initialised in the order the class declares them. m_address therefore has to stand
// before m_fingerprints, which reads the member because deviceAddress has been moved from by then.
LayoutKitManageState::LayoutKitManageState(const LayoutKitDefinition &kit, const LayoutKitIndexEntry &entry,
                                           QString deviceAddress)
    : m_kit(kit), m_entry(entry), m_address(std::move(deviceAddress)), m_buckets(kit.selectionBuckets()),
      m_fingerprints(LayoutKitProvenance::referenceFingerprints(kit, m_address))
{
    // When an id occurs twice in the kit, the first name is kept.
    for (const LayoutKitCommand &command : kit.commands)
        if (!m_names.contains(command.id))
            m_names.insert(command.id, command.name);
}

// Rebuilds the three layout-derived members and leaves the ticks alone. An id can end up in both
// sets if the layout holds one unchanged and one edited command of that template.
void LayoutKitManageState::refresh(const LayoutModel &model)
{
    m_managed.clear();
    m_forks.clear();
    for (const LayoutCommand &command : model.commands) {
        if (!command.layoutKitTemplateId)
            continue;
        switch (LayoutKitProvenance::classify(command, m_kit.id, m_fingerprints)) {
        case LayoutKitCommandRelation::managed:
            m_managed.insert(*command.layoutKitTemplateId);
            break;
        case LayoutKitCommandRelation::forked:
            m_forks.insert(*command.layoutKitTemplateId);
            break;
        // A template id alone does not make a command part of this kit; one classified as
        // hand-rolled enters neither set.
        case LayoutKitCommandRelation::handRolled:
            break;
        }
    }
    m_membership = LayoutKitProvenance::membershipFor(model, m_kit.id);
}

// Picks the first ticks from the best source there is: the stored membership joined with the
// managed ids, else the managed ids alone, else the minimal seed. With membership {a} and managed
// {a, b}, both a and b are ticked. Forks are not added on their own.
void LayoutKitManageState::start(const LayoutModel &model)
{
    refresh(model);
    if (!m_membership || m_membership->selectedTemplateIds.isEmpty()) {
        if (m_managed.isEmpty()) {
            selected = seedOf(LayoutKitImportMode::minimal);
            selectedPacks = seedPacksOf(LayoutKitImportMode::minimal);
            // Leaves before the sync, so the seed's packs stay as the kit names them even if the
            // seed does not tick all their commands.
            return;
        }
        selected = m_managed;
        selectedPacks.clear();
    } else {
        selected = QSet<QString>(m_membership->selectedTemplateIds.begin(), m_membership->selectedTemplateIds.end());
        selected.unite(m_managed);
        selectedPacks = QSet<QString>(m_membership->selectedPackIds.begin(), m_membership->selectedPackIds.end());
    }
    syncPacksFromCommands();
}

QString LayoutKitManageState::templateName(const QString &id) const
{
    return m_names.value(id, id);
}

bool LayoutKitManageState::isExpansion(const LayoutKitSelectionBucket &bucket)
{
    // The id alone decides, in any letter case; title and description are not looked at.
    return bucket.id.toLower().contains(QStringLiteral("balloon"));
}

bool LayoutKitManageState::bucketMatchesQuery(const LayoutKitSelectionBucket &bucket, const QString &key) const
{
    if (key.isEmpty())
        return true;
    if (holds(bucket.id, key) || holds(bucket.title, key) || holds(bucket.description.value_or(QString()), key))
        return true;
    // One matching command is enough to keep the whole pack visible.
    return std::any_of(bucket.commandIds.begin(), bucket.commandIds.end(), [&](const QString &id) {
        return holds(id, key) || (m_names.contains(id) && holds(m_names.value(id), key));
    });
}

// Filters the view and not the ticks: a hidden pack keeps its selected commands, and they still
// count in the footer. The kit's order is kept.
QList<LayoutKitSelectionBucket> LayoutKitManageState::visibleBuckets() const
{
    const QString key = queryKey();
    QList<LayoutKitSelectionBucket> shown;
    for (const LayoutKitSelectionBucket &bucket : m_buckets)
        if (!(hideExpansions && isExpansion(bucket)) && bucketMatchesQuery(bucket, key))
            shown.append(bucket);
    return shown;
}

// The scopes overlap and do not divide the commands into groups. A managed command that was
// unticked appears under inLayout but not under available, which wants ids that are neither ticked
// nor in the layout as managed or forked.
bool LayoutKitManageState::matchesScope(const QString &id) const
{
    switch (scope) {
    case ManageCommandScope::all:
        return true;
    case ManageCommandScope::selected:
        return selected.contains(id);
    case ManageCommandScope::available:
        return !selected.contains(id) && !m_managed.contains(id) && !m_forks.contains(id);
    case ManageCommandScope::inLayout:
        return m_managed.contains(id);
    case ManageCommandScope::forks:
        return m_forks.contains(id);
    }
    return false;
}

bool LayoutKitManageState::opensOnItsOwn(const LayoutKitSelectionBucket &bucket) const
{
    // Large packs and expansions fall through to the search test, so they open by themselves only
    // while a non-empty key matches them.
    if (!isExpansion(bucket) && bucket.commandIds.size() <= kOpenCardLimit)
        return true;
    const QString key = queryKey();
    return !key.isEmpty() && bucketMatchesQuery(bucket, key);
}

QStringList LayoutKitManageState::cardRows(const LayoutKitSelectionBucket &bucket) const
{
    const QString key = queryKey();
    QStringList rows;
    for (const QString &id : bucket.commandIds)
        if (matchesScope(id) && (key.isEmpty() || holds(id, key) || (m_names.contains(id) && holds(m_names.value(id), key))))
            rows.append(id);
    return rows;
}

QStringList LayoutKitManageState::flatRows(const LayoutKitSelectionBucket &bucket) const
{
    const QString key = queryKey();
    QStringList rows;
    for (const QString &id : bucket.commandIds)
        if (matchesScope(id)
            && (key.isEmpty() || holds(id, key) || (m_names.contains(id) && holds(m_names.value(id), key))
                || holds(bucket.title, key)))
            rows.append(id);
    return rows;
}

// Counts list entries, so an id listed twice counts twice here and in commandIds.size() as well,
// and the comparisons with the size still hold.
qsizetype LayoutKitManageState::tickedIn(const LayoutKitSelectionBucket &bucket) const
{
    return std::count_if(bucket.commandIds.begin(), bucket.commandIds.end(),
                         [this](const QString &id) { return selected.contains(id); });
}

Qt::CheckState LayoutKitManageState::packState(const LayoutKitSelectionBucket &bucket) const
{
    const qsizetype ticked = tickedIn(bucket);
    // The test for an empty pack comes first because 0 of 0 would otherwise pass as fully ticked
    // below. For five commands, 0 gives Unchecked, 3 PartiallyChecked and 5 Checked.
    if (bucket.commandIds.isEmpty() || ticked == 0)
        return Qt::Unchecked;
    return ticked == bucket.commandIds.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void LayoutKitManageState::syncPacksFromCommands()
{
    for (const LayoutKitSelectionBucket &bucket : m_buckets) {
        // A pack without commands has nothing to be judged by, so its entry in selectedPacks is
        // left as it was.
        if (bucket.commandIds.isEmpty())
            continue;
        if (tickedIn(bucket) == bucket.commandIds.size())
            selectedPacks.insert(bucket.id);
        else
            selectedPacks.remove(bucket.id);
    }
}

// A command may belong to several packs, so one tick can complete or break more than one of them;
// the sync goes through them all.
void LayoutKitManageState::toggleCommand(const QString &id, bool on)
{
    if (on)
        selected.insert(id);
    else
        selected.remove(id);
    syncPacksFromCommands();
}

void LayoutKitManageState::togglePack(const LayoutKitSelectionBucket &bucket, bool on)
{
    if (on) {
        selectedPacks.insert(bucket.id);
        for (const QString &id : bucket.commandIds)
            selected.insert(id);
    } else {
        // Must go before the loop below, or the pack would count as holding its own commands and
        // nothing would be unticked.
        selectedPacks.remove(bucket.id);
        // Commands that another selected pack contains stay ticked. With A {1, 2} and B {2, 3}
        // both selected, turning A off removes 1 and keeps 2, so B stays whole. A pack that is
        // merely partly ticked is not in selectedPacks and protects nothing.
        QSet<QString> stillHeld;
        for (const LayoutKitSelectionBucket &other : m_buckets)
            if (selectedPacks.contains(other.id))
                for (const QString &id : other.commandIds)
                    stillHeld.insert(id);
        for (const QString &id : bucket.commandIds)
            if (!stillHeld.contains(id))
                selected.remove(id);
    }
    syncPacksFromCommands();
}

// Stricter than togglePack: commands shared with a regular pack are unticked too, and the sync
// then drops that pack from selectedPacks.
void LayoutKitManageState::clearExpansionSelection()
{
    for (const LayoutKitSelectionBucket &bucket : m_buckets) {
        if (!isExpansion(bucket))
            continue;
        selectedPacks.remove(bucket.id);
        for (const QString &id : bucket.commandIds)
            selected.remove(id);
    }
    syncPacksFromCommands();
}

QSet<QString> LayoutKitManageState::seedOf(LayoutKitImportMode seedMode) const
{
    const QStringList ids = m_kit.seedTemplateIdsForMode(seedMode);
    return QSet<QString>(ids.begin(), ids.end());
}

QSet<QString> LayoutKitManageState::seedPacksOf(LayoutKitImportMode seedMode) const
{
    // defaultIn is searched for the lower-case mode name, and the comparison is case-sensitive.
    const QString name = layoutKitImportModeName(seedMode).toLower();
    QSet<QString> packs;
    for (const LayoutKitPack &pack : m_kit.packs)
        if (pack.defaultIn.contains(name))
            packs.insert(pack.id);
    return packs;
}

bool LayoutKitManageState::seedAsks(LayoutKitImportMode seedMode) const
{
    // With nothing ticked there is nothing to lose, so no question is due. A difference in the
    // packs alone is enough to ask.
    return (selected != seedOf(seedMode) || selectedPacks != seedPacksOf(seedMode)) && !selected.isEmpty();
}

// Does not sync the packs, so both sets equal what seedOf and seedPacksOf return and seedAsks is
// false for this mode right afterwards.
void LayoutKitManageState::applySeed(LayoutKitImportMode seedMode)
{
    mode = seedMode;
    selected = seedOf(seedMode);
    selectedPacks = seedPacksOf(seedMode);
}

// Index values that are absent drop out of the line, while the pack count comes from the kit
// itself and is left out at zero.
QString LayoutKitManageState::factsLine() const
{
    QStringList facts;
    if (m_entry.commandCount)
        facts << QStringLiteral("%1 cmds").arg(*m_entry.commandCount);
    if (m_entry.minimalCommandCount)
        facts << QStringLiteral("min %1").arg(*m_entry.minimalCommandCount);
    if (m_entry.sliceCount)
        facts << QStringLiteral("%1 slices").arg(*m_entry.sliceCount);
    if (!m_kit.packs.isEmpty())
        facts << QStringLiteral("%1 packs").arg(m_kit.packs.size());
    if (m_entry.kitVersion)
        facts << QStringLiteral("v%1").arg(*m_entry.kitVersion);
    return facts.join(QStringLiteral(" · "));
}

std::optional<QString> LayoutKitManageState::versionBanner() const
{
    // Both versions must be known, and any difference counts, whether the catalog is ahead or
    // behind. Before the first refresh there is no membership and so no banner.
    if (!m_membership || !m_membership->kitVersion || !m_entry.kitVersion
        || *m_membership->kitVersion == *m_entry.kitVersion)
        return std::nullopt;
    return QStringLiteral("Kit updated (layout had v%1, catalog is v%2). Wire changes may show as custom forks until "
                          "you re-check them.")
        .arg(*m_membership->kitVersion)
        .arg(*m_entry.kitVersion);
}

QString LayoutKitManageState::footerLine(const LayoutModel &model) const
{
    // Computed afresh from the model passed in, and the fork count comes from this preview too,
    // not from m_forks.
    const LayoutKitSelectionPreview preview = LayoutKitProvenance::previewDelta(m_kit, model, selected, m_address);
    QStringList parts{QStringLiteral("%1 selected").arg(selected.size())};
    // Zero counts are left out, and "no library change" appears when both are zero. Five ticks
    // with two to add and one fork read "5 selected · +2 add · 1 forks · hand-rolled never
    // removed".
    if (preview.wouldAdd >= 1)
        parts << QStringLiteral("+%1 add").arg(preview.wouldAdd);
    if (preview.wouldRemove >= 1)
        parts << QStringLiteral("\u2212%1 remove").arg(preview.wouldRemove);
    if (preview.wouldAdd == 0 && preview.wouldRemove == 0)
        parts << QStringLiteral("no library change");
    parts << QStringLiteral("%1 forks").arg(preview.forks);
    parts << QStringLiteral("hand-rolled never removed");
    return parts.join(QStringLiteral(" · "));
}

} // namespace kelzo::layout
