/*
 * Puts a kit's controls on one page of a layout in two phases around an awaited question. Planning
 * fills in the slices of custom mode, finds the layout's commands that still equal their kit
 * templates and counts the page's controls bound to them. After the answer, preparation builds a
 * changed copy holding any removal, the import and the membership, and the commit then brings it
 * into the live layout. The count and the removal share one search for bound controls, so both go
 * by the same rule.
 */
#include "core/layout/kits/layout_kit_page_seeding.h"

#include "core/layout/document/layout_document.h"

namespace kelzo::layout {

namespace {

// A string is taken without its quotes, which dump would keep; other values compare by their JSON
// text, so the number 7 becomes "7".
QString jsonTextOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// The commands that still equal their template: ids holds all of them, renames one pair of
// template id and command id per template, for the import to reuse.
struct ManagedCommands
{
    QSet<QString> ids;
    LayoutKitRenames renames;
};

ManagedCommands managedCommandsOf(const LayoutModel &model, const LayoutKitSeedRequest &request)
{
    const LayoutKitFingerprints fingerprints =
        LayoutKitProvenance::referenceFingerprints(request.definition, request.deviceAddress);
    ManagedCommands managed;
    for (const LayoutCommand &command : model.commands) {
        if (LayoutKitProvenance::classify(command, request.definition.id, fingerprints) != LayoutKitCommandRelation::managed
            || !command.layoutKitTemplateId || command.layoutKitTemplateId->isEmpty())
            continue;
        const QString &templateId = *command.layoutKitTemplateId;
        // The first command of a template wins. With commands a and b both made from template t,
        // renames gets (t, a) alone while ids gets a and b, so a control bound to either one
        // counts as the kit's.
        if (std::none_of(managed.renames.begin(), managed.renames.end(),
                         [&templateId](const auto &r) { return r.first == templateId; }))
            managed.renames.append({templateId, command.id});
        managed.ids.insert(command.id);
    }
    return managed;
}

QStringList sortedIds(QStringList ids)
{
    ids.sort();
    return ids;
}

LayoutKitMembership membershipOf(const LayoutKitSeedRequest &request)
{
    LayoutKitMembership membership;
    membership.kitId = request.definition.id;
    membership.kitVersion = request.kitVersion;
    membership.asset = request.asset;
    // An unset selection falls back to the templates the mode seeds by default; a selection that
    // is set but empty is recorded as empty. The packs below follow the same rule.
    membership.selectedTemplateIds = sortedIds(request.options.selectedTemplateIds.value_or(
        request.definition.seedTemplateIdsForMode(request.mode)));
    if (request.options.selectedPackIds) {
        membership.selectedPackIds = sortedIds(*request.options.selectedPackIds);
    } else {
        const QString modeName = layoutKitImportModeName(request.mode);
        // A pack lists the modes it is on by default in as text, so the mode is compared by its
        // name.
        for (const LayoutKitPack &pack : request.definition.packs)
            if (pack.defaultIn.contains(modeName))
                membership.selectedPackIds.append(pack.id);
        membership.selectedPackIds = sortedIds(membership.selectedPackIds);
    }
    return membership;
}

// The seeding up to the question, and after it the copy that holds the
// removal, the import and the membership.
struct SeedPlan
{
    ManagedCommands managed;
    qint64 onPage = 0;
};

SeedPlan planOf(LayoutKitSeedRequest &request, const LayoutModel &model)
{
    // Custom mode alone works from slices. A missing or empty list is filled into the request
    // itself, because the preparation reads it from there after the question.
    if (request.mode == LayoutKitImportMode::custom
        && (!request.options.customSliceIds || request.options.customSliceIds->isEmpty()))
        request.options.customSliceIds =
            resolveCustomSliceIds(request.definition, request.options.selectedPackIds.value_or(QStringList()),
                                  request.options.selectedTemplateIds.value_or(QStringList()));
    SeedPlan plan;
    plan.managed = managedCommandsOf(model, request);
    plan.onPage = countKitBoundComponentsOnPage(model, request.pageId, plan.managed.ids);
    return plan;
}

LayoutKitPreparedImport preparedSeed(const LayoutKitSeedRequest &request, const SeedPlan &plan,
                                     KitPlaceDecision decision, const LayoutModel &model)
{
    // Slice ids given together with another mode are ignored.
    const std::optional<QStringList> slices =
        request.mode == LayoutKitImportMode::custom ? request.options.customSliceIds : std::nullopt;
    const std::optional<LayoutKitRenames> renames =
        plan.managed.renames.isEmpty() ? std::nullopt : std::optional<LayoutKitRenames>(plan.managed.renames);
    LayoutKitPreparedImport prepared;
    if (decision == KitPlaceDecision::replace) {
        // The removal works on a clone made through JSON, so an import that throws afterwards
        // leaves the live page with its old controls. Adding needs no clone here, since the model
        // is passed on as const.
        LayoutModel cleared = LayoutModel::fromJson(model.toJson(), model.idSource());
        removeKitComponentsFromPage(cleared, request.pageId, plan.managed.ids);
        prepared = LayoutKitImporter::prepare(slices, LayoutKitImportDestination::canvasAndLibrary,
                                              request.deviceAddress, request.definition, cleared, request.mode,
                                              request.pageId, renames);
    } else {
        prepared = LayoutKitImporter::prepare(slices, LayoutKitImportDestination::canvasAndLibrary,
                                              request.deviceAddress, request.definition, model, request.mode,
                                              request.pageId, renames);
    }
    // Written into the prepared copy, so the membership arrives in the same commit as the commands
    // and controls.
    LayoutKitProvenance::writeMembership(*prepared.copy, membershipOf(request));
    return prepared;
}

QCoro::Task<KitPlaceDecision> decisionFor(const LayoutKitSeedRequest &request, qint64 onPage)
{
    // There is nothing to ask when the page shows none of the kit's controls, and nobody to ask
    // without a callback; in both cases the kit is added to what the page holds.
    if (onPage <= 0 || !request.options.resolveExistingKitControls)
        co_return KitPlaceDecision::add;
    const KitPlaceDecision decision = co_await request.options.resolveExistingKitControls(onPage);
    co_return decision;
}

} // namespace

// Plans, asks, prepares and commits, in that order. The request is taken by value so that it lives
// in the coroutine across the await; a reference to a caller's temporary could dangle by the time
// the answer comes.
QCoro::Task<std::optional<LayoutKitImportOutcome>> seedKitOntoPage(LayoutKitSeedRequest request, LayoutModel &model)
{
    const SeedPlan plan = planOf(request, model);
    const KitPlaceDecision decision = co_await decisionFor(request, plan.onPage);
    if (decision == KitPlaceDecision::cancel)
        co_return std::nullopt;
    // Called after the answer and before the preparation: a cancelled seeding never reaches it,
    // but an import that fails has already made the call.
    if (request.options.onWillMutate)
        request.options.onWillMutate();
    LayoutKitPreparedImport prepared = preparedSeed(request, plan, decision, model);
    LayoutKitImporter::commit(model, std::move(prepared));
    co_return prepared.outcome;
}

// The shared pointer held by the coroutine keeps the document alive while the question is open.
QCoro::Task<std::optional<LayoutKitImportOutcome>> seedKitOntoDocument(LayoutKitSeedRequest request,
                                                                       std::shared_ptr<LayoutDocument> document)
{
    const SeedPlan plan = planOf(request, *document->model());
    const KitPlaceDecision decision = co_await decisionFor(request, plan.onPage);
    if (decision == KitPlaceDecision::cancel)
        co_return std::nullopt;
    if (request.options.onWillMutate)
        request.options.onWillMutate();
    // Prepared outside the edit, so an import that throws does so before the document begins a
    // change; the edit itself holds nothing but the commit.
    LayoutKitPreparedImport prepared = preparedSeed(request, plan, decision, *document->model());
    document->edit(LayoutChange::replacement(),
                   [&prepared](LayoutModel &live) { LayoutKitImporter::commit(live, std::move(prepared)); });
    co_return prepared.outcome;
}

// Looks at the control's JSON rather than its type, so one test serves all kinds of control. Two
// keys hold a single id and the third a list; null values never match.
bool _componentUsesKitCommand(const Json &json, const QSet<QString> &commandIds)
{
    for (const char *key : {"commandId", "overrideCommandId"})
        if (const auto it = json.find(key); it != json.end() && !it->is_null() && commandIds.contains(jsonTextOf(*it)))
            return true;
    if (const auto it = json.find("commandIdsOnEdge"); it != json.end() && it->is_array())
        for (const Json &entry : *it)
            if (!entry.is_null() && commandIds.contains(jsonTextOf(entry)))
                return true;
    return false;
}

// A control is bound through its own JSON or through a group whose shared command is one of the
// ids. Group members are checked against the given controls, because a group can name ids that are
// not among them. Being a set, the result holds a control once even when both ways find it.
QSet<QString> _kitBoundComponentIds(const LayoutModel &model, const QList<ComponentPtr> &controls,
                                    const QSet<QString> &commandIds)
{
    QSet<QString> given;
    for (const ComponentPtr &control : controls)
        given.insert(control->id);
    QSet<QString> found;
    for (const ButtonGroup &group : model.buttonGroups)
        if (group.sharedCommandId && commandIds.contains(*group.sharedCommandId))
            for (const QString &member : group.componentIds)
                if (given.contains(member))
                    found.insert(member);
    for (const ComponentPtr &control : controls)
        if (_componentUsesKitCommand(control->toJson(), commandIds))
            found.insert(control->id);
    return found;
}

qint64 countKitBoundComponentsOnPage(const LayoutModel &model, const QString &pageId, const QSet<QString> &commandIds)
{
    if (commandIds.isEmpty())
        return 0;
    const PagePtr page = model.getPageById(pageId);
    // A missing page counts as zero, which makes the seeding skip its question.
    return page ? _kitBoundComponentIds(model, page->components, commandIds).size() : 0;
}

// Takes the bound controls off the page, then their ids out of the groups. It returns early when
// nothing matches, so the modification epoch moves only when controls were removed.
void removeKitComponentsFromPage(LayoutModel &model, const QString &pageId, const QSet<QString> &commandIds)
{
    if (commandIds.isEmpty())
        return;
    const PagePtr page = model.getPageById(pageId);
    if (!page)
        return;
    const QSet<QString> found = _kitBoundComponentIds(model, page->components, commandIds);
    if (found.isEmpty())
        return;
    page->components.removeIf([&found](const ComponentPtr &control) { return found.contains(control->id); });
    // The loop runs over a copy because removeGroup changes the model's own list; the group to
    // edit is therefore looked up again by its id.
    const QList<ButtonGroup> groups = model.buttonGroups;
    for (const ButtonGroup &group : groups) {
        ButtonGroup *live = model.getGroupById(group.id);
        if (!live)
            continue;
        live->componentIds.removeIf([&found](const QString &id) { return found.contains(id); });
        if (live->componentIds.isEmpty())
            model.removeGroup(group.id);
        model.invalidateComponentGroupIndex();
    }
    model.bumpModificationEpoch();
}

// Packs come first: with slices a and b, the packs a and x give just a, whatever templates are
// selected. When no pack id is a slice id, an empty template selection gives the slices of custom
// mode, and otherwise each slice with at least one selected template is taken, in the definition's
// order.
QStringList resolveCustomSliceIds(const LayoutKitDefinition &definition, const QStringList &selectedPackIds,
                                  const QStringList &selectedTemplateIds)
{
    QSet<QString> sliceIds;
    for (const LayoutKitSlice &slice : definition.slices)
        sliceIds.insert(slice.id);
    QStringList fromPacks;
    for (const QString &packId : selectedPackIds)
        if (sliceIds.contains(packId))
            fromPacks.append(packId);
    if (!fromPacks.isEmpty())
        return fromPacks;
    QStringList ids;
    if (selectedTemplateIds.isEmpty()) {
        for (const LayoutKitSlice &slice : definition.slicesForMode(LayoutKitImportMode::custom))
            ids.append(slice.id);
        return ids;
    }
    const QSet<QString> selected(selectedTemplateIds.begin(), selectedTemplateIds.end());
    for (const LayoutKitSlice &slice : definition.slices)
        for (const QString &templateId : slice.presentCommandIds())
            if (selected.contains(templateId)) {
                // One match is enough; without the break a slice would be listed once for each
                // selected template in it.
                ids.append(slice.id);
                break;
            }
    return ids;
}

LayoutKitSelectionSyncResult syncResultFromPageSeed(const LayoutKitImportOutcome &outcome)
{
    // The removal, fork and still-used fields keep their defaults, since the outcome is read here
    // for additions alone.
    LayoutKitSelectionSyncResult result;
    result.addedCommands = outcome.commandCount;
    result.folderName = outcome.folderName;
    result.placedComponents = outcome.componentCount;
    result.placedOnPage = true;
    return result;
}

} // namespace kelzo::layout
