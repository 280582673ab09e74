/*
 * Brings a kit's commands in a layout into line with a new selection of templates. It classifies
 * the layout's commands, drops unchanged ones that are deselected or surplus unless something
 * still uses them, adds the missing ones to the kit's folder and prunes kit folders left empty.
 * The work is done on a copy of the command library, which the model takes over at the end
 * together with the new membership, so a failure on the way leaves the commands, folders and
 * metadata as they were. Forked commands are counted but not removed.
 */
#include "core/layout/kits/layout_kit_selection_sync.h"

#include "core/layout/commands/insert_generated_commands.h"
#include "core/layout/kits/layout_kit_importer.h"

#include <QHash>
#include <algorithm>
#include <chrono>

namespace kelzo::layout {

namespace {

// Accepts the numbered variants of a duplicate name too: for "Lamp", both "Lamp" and "Lamp (2)"
// match, but "Lamps" does not.
bool isKitFolderName(const QString &name, const QString &folderName)
{
    return name == folderName || name.startsWith(folderName + QStringLiteral(" ("));
}

QStringList sortedUnique(QStringList ids)
{
    // Sorting must come first, as std::unique drops only neighbouring duplicates.
    ids.sort();
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace

// The serial keeps ids apart that are made within the same microsecond: time 1000 and serial 5
// give "kit_1000_5".
QString LayoutKitSelectionSync::_nextId(LayoutModel &model)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    return QStringLiteral("kit_%1_%2").arg(micros).arg(model.ids().nextSerial());
}

// A folder goes only when it bears the kit's name and holds no command at all, so one of the
// user's own commands is enough to keep it. Its "f:" entry leaves the order along with it, or the
// order would name a folder that is gone.
void LayoutKitSelectionSync::_pruneEmptyKitFolders(LayoutCommandLibrary &library, const LayoutKitDefinition &definition)
{
    QSet<QString> used;
    for (const LayoutCommand &command : std::as_const(library.commands))
        if (command.folderId)
            used.insert(*command.folderId);
    QList<CommandFolder> kept;
    for (const CommandFolder &folder : std::as_const(library.commandFolders)) {
        if (isKitFolderName(folder.name, definition.folderName) && !used.contains(folder.id))
            library.commandOrder.removeAll(QStringLiteral("f:") + folder.id);
        else
            kept.append(folder);
    }
    library.commandFolders = kept;
}

LayoutKitSelectionSyncResult LayoutKitSelectionSync::apply(const QString &asset, const QString &deviceAddress,
                                                           const LayoutKitDefinition &definition,
                                                           std::optional<qint64> kitVersion, LayoutModel &model,
                                                           const QStringList &selectedPackIds,
                                                           const QStringList &selectedTemplateIds)
{
    // Holds pointers into the definition, which stays unchanged during the call. A later template
    // of the same id overwrites an earlier one, as in the reference fingerprints, so template and
    // fingerprint belong together.
    QHash<QString, const LayoutKitCommand *> templates;
    for (const LayoutKitCommand &kitCommand : definition.commands)
        templates.insert(kitCommand.id, &kitCommand);
    const LayoutKitFingerprints fingerprints = LayoutKitProvenance::referenceFingerprints(definition, deviceAddress);

    // The copy that every step changes; the live layout takes it over at the end.
    LayoutCommandLibrary library;
    library.version = model.version;
    library.commands = model.commands;
    library.commandFolders = model.commandFolders;
    library.commandOrder = model.commandOrder;

    // The list keeps the order in which templates are first met, which a QHash does not, so the
    // still-used report follows the layout's order. The command pointers refer to the live model,
    // whose commands must not change while they are in use.
    QStringList managedOrder;
    QHash<QString, QList<const LayoutCommand *>> managed;
    QSet<QString> forkedTemplates;
    qint64 forks = 0;
    for (const LayoutCommand &command : std::as_const(model.commands)) {
        switch (LayoutKitProvenance::classify(command, definition.id, fingerprints)) {
        case LayoutKitCommandRelation::managed:
            if (!managed.contains(*command.layoutKitTemplateId))
                managedOrder.append(*command.layoutKitTemplateId);
            managed[*command.layoutKitTemplateId].append(&command);
            break;
        case LayoutKitCommandRelation::forked:
            ++forks;
            forkedTemplates.insert(*command.layoutKitTemplateId);
            break;
        case LayoutKitCommandRelation::handRolled: break;
        }
    }
    const QSet<QString> referenced = LayoutKitProvenance::collectReferencedCommandIds(model);
    const QSet<QString> selected(selectedTemplateIds.begin(), selectedTemplateIds.end());

    LayoutKitSelectionSyncResult result;
    QSet<QString> removed;
    QStringList kept;
    for (const QString &templateId : std::as_const(managedOrder)) {
        const QList<const LayoutCommand *> &commands = managed[templateId];
        const bool isSelected = selected.contains(templateId);
        for (qsizetype i = 0; i < commands.size(); ++i) {
            const LayoutCommand &command = *commands[i];
            // A selected template keeps its first command, used or not; further ones go unless
            // referenced. With commands a, b and c of which c is used, a and c stay and b is
            // removed.
            if (isSelected && i == 0)
                continue;
            if (!referenced.contains(command.id)) {
                removed.insert(command.id);
                continue;
            }
            // A deselected command that is still used stays, and its template remains in the
            // recorded selection so that the membership matches what the layout holds.
            if (!isSelected) {
                kept.append(templateId);
                result.stillUsed.append(QStringLiteral("%1 (%2)").arg(command.name, templateId));
            }
        }
    }
    result.removedCommands = removed.size();
    if (!removed.isEmpty()) {
        library.commands.removeIf([&removed](const LayoutCommand &c) { return removed.contains(c.id); });
        // Order entries for commands are "c:" followed by the id, so the prefix is tested and cut
        // off before the lookup.
        library.commandOrder.removeIf([&removed](const QString &entry) {
            return entry.startsWith(QLatin1String("c:")) && removed.contains(entry.mid(2));
        });
    }

    QStringList toAdd;
    // The managed map dates from before the removal, yet it is right to test here: a selected
    // template in it has kept its first command. A forked template counts as present, so no second
    // command appears beside the edited one.
    for (const QString &templateId : selectedTemplateIds)
        if (!managed.contains(templateId) && !forkedTemplates.contains(templateId) && templates.contains(templateId)
            && !toAdd.contains(templateId))
            toAdd.append(templateId);

    // Sees the copy after the removals, so a folder whose last command of this kit was just
    // removed no longer qualifies here, though its name may still match below.
    const auto folderHoldingKit = [&library, &definition]() -> const CommandFolder * {
        for (const CommandFolder &folder : std::as_const(library.commandFolders))
            for (const LayoutCommand &command : std::as_const(library.commands))
                if (command.folderId == folder.id && command.layoutKitId == definition.id)
                    return &folder;
        return nullptr;
    };
    if (!toAdd.isEmpty()) {
        // A folder that already holds commands of the kit comes first, even if the user renamed
        // it, then one with the kit's name, then a new one. It is copied by value because
        // appending to the list could invalidate a pointer into it.
        CommandFolder folder;
        if (const CommandFolder *holding = folderHoldingKit()) {
            folder = *holding;
        } else {
            const auto named = std::find_if(library.commandFolders.cbegin(), library.commandFolders.cend(),
                                            [&definition](const CommandFolder &f) {
                                                return isKitFolderName(f.name, definition.folderName);
                                            });
            if (named != library.commandFolders.cend()) {
                folder = *named;
            } else {
                folder = {_nextId(model), LayoutKitImporter::_suggestDuplicateFolderName(library, definition.folderName)};
                library.commandFolders.append(folder);
                if (!library.commandOrder.contains(QStringLiteral("f:") + folder.id))
                    library.commandOrder.append(QStringLiteral("f:") + folder.id);
            }
        }
        QList<LayoutCommand> added;
        for (const QString &templateId : std::as_const(toAdd)) {
            LayoutCommand command =
                templates.value(templateId)->expand(definition.commandDefaults, _nextId(model), deviceAddress);
            command.folderId = folder.id;
            // The kit and template ids are what classify goes by; without them the next sync would
            // take the command for a hand-rolled one.
            command.layoutKitId = definition.id;
            command.layoutKitTemplateId = templateId;
            command.layoutKitFingerprint = fingerprints.value(templateId);
            added.append(command);
        }
        insertGeneratedCommandsInOrder(library, folder.id, added);
        result.addedCommands = added.size();
        result.folderName = folder.name;
    } else {
        const CommandFolder *holding = folderHoldingKit();
        result.folderName = holding ? holding->name : definition.folderName;
    }
    // Has to follow the insertion: an empty kit folder chosen above would otherwise be pruned
    // before its new commands arrive.
    _pruneEmptyKitFolders(library, definition);

    LayoutKitMembership membership;
    membership.kitId = definition.id;
    membership.kitVersion = kitVersion;
    membership.asset = asset;
    membership.selectedTemplateIds = sortedUnique(selectedTemplateIds + kept);
    membership.selectedPackIds = sortedUnique(selectedPackIds);
    // Built before the first write to the model, so that a failure here still leaves the layout
    // untouched.
    const Json metadata = LayoutKitProvenance::metadataWithMembership(model.metadata, membership);

    // Every step succeeded: the live layout takes the copy over.
    model.commands = std::move(library.commands);
    model.commandFolders = std::move(library.commandFolders);
    model.commandOrder = std::move(library.commandOrder);
    model.metadata = metadata;
    result.forksKept = forks;
    result.placedComponents = 0;
    result.placedOnPage = false;
    return result;
}

} // namespace kelzo::layout
