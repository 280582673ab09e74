// The checks and selection queries of LayoutKitDefinition. Ids compare
// exactly (case and blanks count); only the emptiness tests trim.
#include "core/layout/kits/layout_kit_definition.h"

#include "core/layout/kits/layout_kit_errors.h"

#include <QHash>
#include <QSet>

namespace kelzo::layout {

namespace {

// Does not return. Callers depend on that: slicesForMode dereferences its slice pointer right
// after the call that covers the null case.
void fail(const QString &message)
{
    throw LayoutKitValidationException(message);
}

// Keeps the order of first appearance, which the set alone would lose. The same set must accompany
// the same list through a whole run of calls.
void appendOnce(QStringList &list, QSet<QString> &seen, const QString &value)
{
    if (!seen.contains(value)) {
        seen.insert(value);
        list.append(value);
    }
}

} // namespace

// The order of the sections matters: the template ids are gathered first, because slices and packs
// are checked against them, and the slice ids before the import modes that name them.
void LayoutKitDefinition::validateOrThrow() const
{
    if (id.trimmed().isEmpty())
        fail(QStringLiteral("Kit \"id\" is required."));
    if (title.trimmed().isEmpty())
        fail(QStringLiteral("Kit \"title\" is required."));
    if (commands.isEmpty())
        fail(QStringLiteral("Kit must contain at least one command."));
    if (slices.isEmpty())
        fail(QStringLiteral("Kit must contain at least one slice."));

    QSet<QString> templateIds;
    QStringList repeated;
    QSet<QString> repeatedSeen;
    for (const LayoutKitCommand &command : commands) {
        if (command.id.trimmed().isEmpty())
            fail(QStringLiteral("Each command requires a non-empty \"id\"."));
        if (command.name.trimmed().isEmpty())
            fail(QStringLiteral("Command \"%1\" requires a non-empty \"name\".").arg(command.id));
        // Tested before the insert, as every id would otherwise count as its own repeat. Repeats
        // are gathered and reported together, each once: a, b, a, b, a is reported as "a, b".
        if (templateIds.contains(command.id))
            appendOnce(repeated, repeatedSeen, command.id);
        templateIds.insert(command.id);
    }
    // Also catches a rename that meets an existing id: a, a, a__dup2 becomes a, a__dup2, a__dup2
    // in autoRenameTemplateCommandIds, and the kit is refused here.
    if (!repeated.isEmpty())
        fail(QStringLiteral("Duplicate command ids detected: ") + repeated.join(QStringLiteral(", ")));

    QSet<QString> sliceIds;
    QStringList repeatedSlices;
    QSet<QString> repeatedSlicesSeen;
    for (const LayoutKitSlice &slice : slices) {
        if (sliceIds.contains(slice.id))
            appendOnce(repeatedSlices, repeatedSlicesSeen, slice.id);
        sliceIds.insert(slice.id);
        const bool toggle = slice.cell == LayoutKitCellType::toggle;
        for (const std::optional<QString> &entry : slice.commandIds) {
            // In a toggle a null stands for a state that sends nothing; in the other cell types
            // there is no state it could belong to.
            if (!entry) {
                if (!toggle)
                    fail(QStringLiteral("Slice \"%1\" has a null commandId. Only toggle edges may be null.")
                             .arg(slice.id));
            } else if (!templateIds.contains(*entry)) {
                fail(QStringLiteral("Slice \"%1\" references unknown command id \"%2\".").arg(slice.id, *entry));
            }
        }
        if (toggle) {
            const qsizetype states = slice.stateLabels.size();
            // The three lists are parallel, one position for each state, so null commands count
            // towards the length. Labels Off and On need two values and two command entries.
            if (states < 2 || slice.stateValues.size() != states || slice.commandIds.size() != states)
                fail(QStringLiteral("Toggle slice \"%1\" needs stateLabels, stateValues, and commandIds of the same "
                                    "length (at least 2).")
                         .arg(slice.id));
        }
        if (slice.expandSingleCommandToGrid) {
            const qsizetype present = slice.presentCommandIds().size();
            if (toggle && present < 1)
                fail(QStringLiteral("Toggle slice \"%1\" with expandSingleCommandToGrid needs at least one command.")
                         .arg(slice.id));
            // The importer repeats one command over all cells of such a slice, so more than one
            // entry would leave the choice open.
            if (!toggle && (slice.commandIds.size() != 1 || present != 1))
                fail(QStringLiteral("Slice \"%1\" with expandSingleCommandToGrid requires exactly one commandId.")
                         .arg(slice.id));
            // Rows times columns gives the number of cells to fill, so an expanding slice needs a
            // row count.
            if (!slice.grid.rows || *slice.grid.rows < 1)
                fail(QStringLiteral("Slice \"%1\" with expandSingleCommandToGrid requires grid.rows >= 1.")
                         .arg(slice.id));
        }
    }
    if (!repeatedSlices.isEmpty())
        fail(QStringLiteral("Duplicate slice ids detected: ") + repeatedSlices.join(QStringLiteral(", ")));

    QSet<QString> packIds;
    for (const LayoutKitPack &pack : packs) {
        if (pack.id.trimmed().isEmpty())
            fail(QStringLiteral("Each pack requires a non-empty \"id\"."));
        // Fails on the first repeat, whereas repeated command and slice ids are listed together.
        if (packIds.contains(pack.id))
            fail(QStringLiteral("Duplicate pack id \"%1\".").arg(pack.id));
        packIds.insert(pack.id);
        for (const QString &entry : pack.commandIds)
            if (!templateIds.contains(entry))
                fail(QStringLiteral("Pack \"%1\" references unknown command id \"%2\".").arg(pack.id, entry));
    }

    for (const LayoutKitImportMode mode : layoutKitImportModes()) {
        const LayoutKitModeConfig &config = supportedImports.config(mode);
        // No list means that the mode takes all slices, so there is nothing to check. An empty
        // list passes as well, and slicesForMode reads it the same way.
        if (!config.sliceIds)
            continue;
        for (const QString &entry : *config.sliceIds)
            if (!sliceIds.contains(entry))
                fail(QStringLiteral("supportedImports.modes.%1 references unknown slice id \"%2\".")
                         .arg(layoutKitImportModeName(mode), entry));
    }
}

QList<LayoutKitPreflightConflict> LayoutKitDefinition::detectTemplateCommandIdConflicts() const
{
    QHash<QString, int> counts;
    // The hash has no stable order, so this list keeps the order of first appearance: ids a, b, a,
    // c, b report a, then b.
    QStringList order;
    for (const LayoutKitCommand &command : commands) {
        if (!counts.contains(command.id))
            order.append(command.id);
        ++counts[command.id];
    }
    QList<LayoutKitPreflightConflict> conflicts;
    for (const QString &commandId : order)
        if (counts.value(commandId) > 1)
            conflicts.append({commandId});
    return conflicts;
}

LayoutKitDefinition LayoutKitDefinition::autoRenameTemplateCommandIds() const
{
    QHash<QString, int> seen;
    QHash<QString, QString> renamed; // id "#" k -> the k-th template's id now
    QList<LayoutKitCommand> newCommands;
    newCommands.reserve(commands.size());
    for (const LayoutKitCommand &command : commands) {
        // The first bearer of an id keeps it and later ones get a suffix: a, a, a become a,
        // a__dup2, a__dup3. Since the plain id survives, packs that name it still find a template.
        const int k = ++seen[command.id];
        LayoutKitCommand copy = command;
        if (k > 1)
            copy.id = command.id + QStringLiteral("__dup") + QString::number(k);
        renamed.insert(command.id + u'#' + QString::number(k), copy.id);
        newCommands.append(copy);
    }
    QList<LayoutKitSlice> newSlices;
    newSlices.reserve(slices.size());
    for (const LayoutKitSlice &slice : slices) {
        // Counting starts afresh in each slice, so the k-th mention within a slice means the k-th
        // template with that id. With two templates a, the slice entries a, a become a, a__dup2,
        // while another slice's single a stays a.
        QHash<QString, int> inSlice;
        QList<std::optional<QString>> ids;
        ids.reserve(slice.commandIds.size());
        for (const std::optional<QString> &entry : slice.commandIds) {
            if (!entry) {
                // Kept in place, because a toggle matches its commands to its states by position.
                ids.append(std::nullopt);
                continue;
            }
            const int k = ++inSlice[*entry];
            // A mention beyond the number of templates keeps its id: a third a in a slice with
            // only two templates stays a. An unknown id also stays as it is, for validateOrThrow
            // to report.
            ids.append(renamed.value(*entry + u'#' + QString::number(k), *entry));
        }
        newSlices.append(slice.copyWith(ids));
    }
    return copyWith(newCommands, newSlices);
}

QList<LayoutKitSlice> LayoutKitDefinition::slicesForMode(LayoutKitImportMode mode) const
{
    const LayoutKitModeConfig &config = supportedImports.config(mode);
    if (!config.sliceIds || config.sliceIds->isEmpty())
        return slices;
    QList<LayoutKitSlice> result;
    QSet<QString> taken;
    // The result follows the order of the mode's list, not that of the kit, and a repeated id is
    // taken once.
    for (const QString &sliceId : *config.sliceIds) {
        if (taken.contains(sliceId))
            continue;
        taken.insert(sliceId);
        const LayoutKitSlice *named = nullptr;
        for (const LayoutKitSlice &slice : slices)
            if (slice.id == sliceId)
                named = &slice; // the last of several with this id
        if (!named)
            fail(QStringLiteral("unknown slice id \"%1\" in %2 import list").arg(sliceId, layoutKitImportModeName(mode)));
        result.append(*named);
    }
    return result;
}

QStringList LayoutKitDefinition::seedTemplateIdsForMode(LayoutKitImportMode mode) const
{
    QStringList ids;
    QSet<QString> seen;
    const QString modeName = layoutKitImportModeName(mode);
    for (const LayoutKitPack &pack : packs)
        if (pack.defaultIn.contains(modeName))
            for (const QString &templateId : pack.commandIds)
                appendOnce(ids, seen, templateId);
    // Packs marked for the mode take precedence over slices. The slices are used when no pack
    // names the mode, and also when those that do hold no template ids.
    if (!ids.isEmpty())
        return ids;
    for (const LayoutKitSlice &slice : slicesForMode(mode))
        for (const QString &templateId : slice.presentCommandIds())
            appendOnce(ids, seen, templateId);
    return ids;
}

QList<LayoutKitSelectionBucket> LayoutKitDefinition::selectionBuckets() const
{
    QList<LayoutKitSelectionBucket> buckets;
    if (!packs.isEmpty()) {
        for (const LayoutKitPack &pack : packs)
            buckets.append({pack.id, pack.title, pack.description, pack.commandIds});
        return buckets;
    }
    // A slice has no title of its own here, so its id serves with underscores turned into blanks:
    // "main_audio" reads "main audio".
    for (const LayoutKitSlice &slice : slices)
        buckets.append({slice.id, QString(slice.id).replace(u'_', u' '), std::nullopt, slice.presentCommandIds()});
    return buckets;
}

} // namespace kelzo::layout
