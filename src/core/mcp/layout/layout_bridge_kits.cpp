/*
 * Lists, describes and imports layout kits for the MCP layout tools. Each request starts from the
 * catalog index, where a kit's entry names the asset its full definition is loaded from. An import
 * then checks the request against that definition, changes a layout model in memory, and commits
 * it through the edit session unless it is a dry run or the caller supplied the tree. Kit reader
 * errors are turned into tool errors with a code, while refusals raised on the way keep their own.
 * An import awaits between reading and saving the layout, so the stored version is compared again
 * just before the commit.
 */
#include "core/mcp/layout/layout_bridge.h"

#include "core/services/service_provider.h"
#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/document/layout_edit_session.h"
#include "core/layout/kits/layout_kit_errors.h"
#include "core/layout/kits/layout_kit_importer.h"
#include "core/layout/kits/layout_kit_page_seeding.h"
#include "core/layout/kits/layout_kit_provenance.h"
#include "core/layout/model/layout_errors.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_kit_api_view.h"
#include "core/mcp/mcp_protocol.h"

#include <QDebug>
#include <QSet>
#include <algorithm>

namespace kelzo {

// --- layout kits ---

namespace {

// Optional fields the entry lacks are left out of the row rather than written as null, so a reader
// must test for the key.
Json kitIndexRow(const layout::LayoutKitIndexEntry &entry)
{
    Json row = Json::object();
    row["id"] = entry.id;
    row["title"] = entry.title;
    if (entry.description)
        row["description"] = *entry.description;
    row["tags"] = entry.tags;
    row["asset"] = entry.asset;
    // The table holds pointers into the entry, which outlives it here. In the loops below the
    // first star follows the pointer and the second opens the optional, so the test on one star
    // must come first.
    const std::pair<const char *, const std::optional<QString> *> texts[] = {
        {"vendor", &entry.vendor}, {"deviceFamily", &entry.deviceFamily}, {"category", &entry.category}, {"source", &entry.source}};
    for (const auto &[key, value] : texts)
        if (*value)
            row[key] = **value;
    const std::pair<const char *, const std::optional<qint64> *> counts[] = {
        {"commandCount", &entry.commandCount},
        {"sliceCount", &entry.sliceCount},
        {"minimalCommandCount", &entry.minimalCommandCount},
        {"fullCommandCount", &entry.fullCommandCount}};
    for (const auto &[key, value] : counts)
        if (*value)
            row[key] = **value;
    return row;
}

// A config without slice ids yields no "sliceIds" key, which stays distinct from an empty list.
Json kitModeConfigJson(const layout::LayoutKitModeConfig &config)
{
    Json out = Json::object();
    out["enabled"] = config.enabled;
    if (config.sliceIds)
        out["sliceIds"] = *config.sliceIds;
    out["allowSliceSelection"] = config.allowSliceSelection;
    out["allowGridOverrides"] = config.allowGridOverrides;
    out["allowCellTypeOverrides"] = config.allowCellTypeOverrides;
    return out;
}

// Names come out in the order of layoutKitImportModes(), and the result is empty when no mode is
// enabled. The import refusal for a disabled mode shows the same list.
QStringList kitEnabledModes(const layout::LayoutKitSupportedImports &imports)
{
    QStringList out;
    for (const layout::LayoutKitImportMode mode : layout::layoutKitImportModes())
        if (imports.config(mode).enabled)
            out << layout::layoutKitImportModeName(mode);
    return out;
}

// Starts from the catalog row, so the full map holds what the listing shows plus the definition's
// folder, import modes, slices and packs.
Json kitFullMap(const layout::LayoutKitIndexEntry &entry, const layout::LayoutKitDefinition &definition)
{
    Json map = kitIndexRow(entry);
    map["folderName"] = definition.folderName;
    const layout::LayoutKitSupportedImports &imports = definition.supportedImports;
    map["supportedImports"] = Json{{"default", layout::layoutKitImportModeName(imports.defaultMode)},
                                   {"modes", kitEnabledModes(imports)},
                                   {"modeConfigs", Json{{"minimal", kitModeConfigJson(imports.minimal)},
                                                        {"full", kitModeConfigJson(imports.full)},
                                                        {"custom", kitModeConfigJson(imports.custom)}}}};
    Json slices = Json::array();
    for (const layout::LayoutKitSlice &slice : definition.slices) {
        Json ids = Json::array();
        // An empty slot becomes JSON null instead of being dropped, so the remaining ids keep
        // their positions: a, none, b gives ["a", null, "b"].
        for (const std::optional<QString> &id : slice.commandIds)
            ids.push_back(id ? Json(*id) : Json(nullptr));
        Json row{{"id", slice.id}, {"commandIds", ids}};
        if (slice.origin)
            row["origin"] = Json{{"x", slice.origin->x}, {"y", slice.origin->y}};
        slices.push_back(std::move(row));
    }
    map["slices"] = std::move(slices);
    Json packs = Json::array();
    for (const layout::LayoutKitPack &pack : definition.packs) {
        Json row{{"id", pack.id}, {"title", pack.title}};
        if (pack.description)
            row["description"] = *pack.description;
        row["commandIds"] = pack.commandIds;
        packs.push_back(std::move(row));
    }
    map["packs"] = std::move(packs);
    // Must follow kitIndexRow: it overwrites the count the catalog entry may have stated with the
    // number of commands the loaded definition really has.
    map["commandCount"] = qint64(definition.commands.size());
    return map;
}

// The kit errors in the agent's words, under the tool's name; the caller
// rethrows anything else unchanged.
[[noreturn]] void throwKitError(const std::exception_ptr &failure, const char *tool, const QString &kitId)
{
    const QString prefix = QLatin1String(tool) + QStringLiteral(": ");
    try {
        // Rethrown only to sort it by type. A type with no handler below leaves from here
        // unchanged, so the function never returns.
        std::rethrow_exception(failure);
    } catch (const McpToolException &) {
        // Refusals raised inside the callers' own try blocks, such as a disabled mode or a version
        // conflict, pass with their code and data intact.
        throw;
    } catch (const layout::LayoutKitValidationException &error) {
        throw McpToolException(prefix + error.message(), QStringLiteral("kit_validation"), Json{{"kit_id", kitId}});
    } catch (const layout::LayoutFormatError &error) {
        throw McpToolException(prefix + QStringLiteral("invalid kit asset (%1): %2").arg(kitId, error.message()),
                               QStringLiteral("kit_load_error"), Json{{"kit_id", kitId}});
    } catch (const layout::LayoutKitFileError &error) {
        throw McpToolException(prefix + QStringLiteral("failed to load kit \"%1\": %2").arg(kitId, error.message()),
                               QStringLiteral("kit_load_error"), Json{{"kit_id", kitId}});
    }
}

// Compares ids exactly, case included, and the first match wins. The entry is returned as a copy,
// so it does not depend on the index list staying alive.
std::optional<layout::LayoutKitIndexEntry> kitEntryById(const QList<layout::LayoutKitIndexEntry> &index, const QString &kitId)
{
    for (const layout::LayoutKitIndexEntry &entry : index)
        if (entry.id == kitId)
            return entry;
    return std::nullopt;
}

// An exact, case-sensitive match in which every other name, the empty one included, means minimal.
// "full" gives full, but "Full" gives minimal.
layout::LayoutKitImportMode kitImportModeNamed(const QString &name)
{
    using layout::LayoutKitImportMode;
    return name == QLatin1String("full")     ? LayoutKitImportMode::full
           : name == QLatin1String("custom") ? LayoutKitImportMode::custom
                                             : LayoutKitImportMode::minimal;
}

// As with the mode, a name that is not matched exactly falls to the default, here canvas and
// library together.
layout::LayoutKitImportDestination kitImportDestinationNamed(const QString &name)
{
    using layout::LayoutKitImportDestination;
    return name == QLatin1String("libraryOnly")  ? LayoutKitImportDestination::libraryOnly
           : name == QLatin1String("canvasOnly") ? LayoutKitImportDestination::canvasOnly
                                                 : LayoutKitImportDestination::canvasAndLibrary;
}

// Slice ids are for custom imports only, never empty, and all the kit's own.
void refuseUnfitKitSliceIds(const LayoutMcpBridge::KitImportRequest &request, const layout::LayoutKitDefinition &definition,
                            layout::LayoutKitImportMode mode)
{
    // Absent and empty differ: absent leaves the choice to the kit's defaults in any mode, while
    // an empty list is refused below.
    if (!request.sliceIds)
        return;
    if (mode != layout::LayoutKitImportMode::custom)
        throw McpToolException(
            QStringLiteral("import_layout_kit: slice_ids requires mode:custom (got mode:\"%1\")").arg(request.mode),
            QStringLiteral("invalid_slice_ids"));
    if (request.sliceIds->isEmpty())
        throw McpToolException(QStringLiteral("import_layout_kit: custom mode slice_ids must be non-empty when set "
                                              "(omit slice_ids to use the kit custom defaults)"),
                               QStringLiteral("missing_slice_ids"));
    QStringList known;
    for (const layout::LayoutKitSlice &slice : definition.slices)
        known << slice.id;
    // Collects every unknown id before refusing, so the caller can correct them in one go. With
    // known s1 and s2, a request for s2, s9, s7 is refused naming s9 and s7, in the request's
    // order.
    QStringList missing;
    for (const QString &id : *request.sliceIds)
        if (!known.contains(id))
            missing << id;
    if (!missing.isEmpty()) {
        // Sorted only for the error's data; the definition keeps its own slice order.
        std::sort(known.begin(), known.end());
        throw McpToolException(QStringLiteral("import_layout_kit: unknown slice_ids: ") + missing.join(QStringLiteral(", ")),
                               QStringLiteral("unknown_slice_ids"), Json{{"missingIds", missing}, {"knownIds", known}});
    }
}

// A library-only import still records which kit the commands came from.
void writeKitLibraryMembership(layout::LayoutModel &model, const QString &kitId, const layout::LayoutKitIndexEntry &entry,
                               const layout::LayoutKitDefinition &definition, layout::LayoutKitImportMode mode)
{
    layout::LayoutKitMembership membership;
    membership.kitId = kitId;
    membership.kitVersion = entry.kitVersion;
    membership.asset = entry.asset;
    // Sorted, as the pack ids are below, so the same kit and mode store the same lists whatever
    // order the definition has them in.
    membership.selectedTemplateIds = definition.seedTemplateIdsForMode(mode);
    std::sort(membership.selectedTemplateIds.begin(), membership.selectedTemplateIds.end());
    // The mode name is lower-cased but the packs' defaultIn entries are not, so a pack is matched
    // only when its entry is in lower case.
    const QString modeName = layout::layoutKitImportModeName(mode).toLower();
    for (const layout::LayoutKitPack &pack : std::as_const(definition.packs))
        if (pack.defaultIn.contains(modeName))
            membership.selectedPackIds << pack.id;
    std::sort(membership.selectedPackIds.begin(), membership.selectedPackIds.end());
    layout::LayoutKitProvenance::writeMembership(model, membership);
}

// Absent and blank filters both come out empty, which the listing reads as no filter.
QString kitFilter(const std::optional<QString> &value)
{
    return value ? value->trimmed().toLower() : QString();
}

} // namespace

// Reader and file errors both become "kit_catalog_error", and other exceptions pass through. As
// this is a coroutine, they reach the caller at its co_await.
QCoro::Task<QList<layout::LayoutKitIndexEntry>> AppLayoutMcpBridge::loadKitIndex()
{
    try {
        layout::LayoutKitCatalogIndexResult index = co_await m_kits.loadIndex();
        co_return index.entries;
    } catch (const layout::LayoutFormatError &error) {
        throw McpToolException(QStringLiteral("layout kit catalog unreadable: ") + error.message(),
                               QStringLiteral("kit_catalog_error"));
    } catch (const layout::LayoutKitFileError &error) {
        throw McpToolException(QStringLiteral("layout kit catalog unreadable: ") + error.message(),
                               QStringLiteral("kit_catalog_error"));
    }
}

// The filters combine: an entry must pass every one that is not empty, and with none given the
// whole index is returned in its own order.
QCoro::Task<Json> AppLayoutMcpBridge::listLayoutKits(std::optional<QString> query, std::optional<QString> tag,
                                                     std::optional<QString> category)
{
    const QString wantedQuery = kitFilter(query);
    const QString wantedTag = kitFilter(tag);
    const QString wantedCategory = kitFilter(category);
    const QList<layout::LayoutKitIndexEntry> index = co_await loadKitIndex();
    Json rows = Json::array();
    for (const layout::LayoutKitIndexEntry &entry : index) {
        // An entry without a category compares as empty text, so it drops out as soon as a
        // category is asked for.
        if (!wantedCategory.isEmpty() && entry.category.value_or(QString()).toLower() != wantedCategory)
            continue;
        // A tag must match whole, apart from case; part of a tag is enough only for the free-text
        // query below.
        if (!wantedTag.isEmpty()
            && std::none_of(entry.tags.begin(), entry.tags.end(), [&](const QString &t) { return t.toLower() == wantedTag; }))
            continue;
        if (!wantedQuery.isEmpty()) {
            // The fields are searched as one text joined by spaces, so a query may run across two
            // of them: id "amp" and title "Zone Mixer" give "amp zone mixer", which "amp zone"
            // matches.
            QStringList parts{entry.id,
                              entry.title,
                              entry.description.value_or(QString()),
                              entry.vendor.value_or(QString()),
                              entry.deviceFamily.value_or(QString()),
                              entry.category.value_or(QString())};
            parts << entry.tags;
            if (!parts.join(QLatin1Char(' ')).toLower().contains(wantedQuery))
                continue;
        }
        rows.push_back(kitIndexRow(entry));
    }
    co_return rows;
}

QCoro::Task<std::optional<Json>> AppLayoutMcpBridge::getLayoutKit(QString kitId, std::optional<QString> query, QString view)
{
    const QList<layout::LayoutKitIndexEntry> index = co_await loadKitIndex();
    const std::optional<layout::LayoutKitIndexEntry> entry = kitEntryById(index, kitId);
    // An unknown id is an answer here, not an error, whereas importLayoutKit refuses one.
    if (!entry)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        const layout::LayoutKitDefinition definition = co_await m_kits.loadKit(entry->asset);
        // The query matters only to this view; the full map ignores it, and any view name other
        // than "api" gets the full map.
        if (view == QLatin1String("api"))
            co_return layoutKitApiSurface(definition, query);
        co_return kitFullMap(*entry, definition);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only with a failure in hand, since both successful paths return inside the try. As
    // throwKitError never returns, the coroutine cannot run off its end without a value.
    throwKitError(failure, "get_layout_kit", kitId);
}

QCoro::Task<Json> AppLayoutMcpBridge::importLayoutKit(KitImportRequest request)
{
    using layout::LayoutKitImportDestination;
    using layout::LayoutKitImportMode;
    // Checked before the catalog is read, and held by value so the record lasts across the awaits
    // below.
    const DeviceItem record = requireDevice(request.deviceId);
    const QList<layout::LayoutKitIndexEntry> index = co_await loadKitIndex();
    const std::optional<layout::LayoutKitIndexEntry> found = kitEntryById(index, request.kitId);
    if (!found)
        throw McpToolException(QStringLiteral("Unknown layout kit \"%1\"").arg(request.kitId));
    const layout::LayoutKitIndexEntry entry = *found;
    const LayoutKitImportMode mode = kitImportModeNamed(request.mode);
    const LayoutKitImportDestination destination = kitImportDestinationNamed(request.destination);
    std::exception_ptr failure;
    try {
        layout::LayoutKitDefinition definition = co_await m_kits.loadKit(entry.asset);
        // Comes before the slice checks, so a disabled custom mode is reported as such even when
        // its slice ids are wrong too.
        if (!definition.supportedImports.config(mode).enabled)
            throw McpToolException(QStringLiteral("import_layout_kit: mode \"%1\" is not enabled for kit \"%2\"")
                                       .arg(request.mode, request.kitId),
                                   QStringLiteral("mode_not_enabled"),
                                   Json{{"kit_id", request.kitId},
                                        {"mode", request.mode},
                                        {"enabledModes", kitEnabledModes(definition.supportedImports)}});
        refuseUnfitKitSliceIds(request, definition, mode);
        // Checked for every destination, even a library-only import that places nothing. The
        // normalized word is what the result reports, so " Replace" comes back as "replace".
        const QString placeMode = request.placeMode.trimmed().toLower();
        if (placeMode != QLatin1String("add") && placeMode != QLatin1String("replace"))
            throw McpToolException(
                QStringLiteral("import_layout_kit: place_mode must be add|replace (got \"%1\")").arg(request.placeMode),
                QStringLiteral("invalid_place_mode"));
        // From here on the preflight's definition replaces the loaded one, so seeding,
        // fingerprints and membership all work from the same ids. The slice ids were checked
        // against the definition as loaded.
        const layout::LayoutKitPreflightOutcome preflight = layout::LayoutKitImporter::preflight(definition);
        definition = preflight.definition;

        // A given base layout is only answered with; the stored one is read
        // once into the draft the save commits.
        std::optional<layout::LayoutModel> given;
        // Set exactly when no base layout was given. The code that saves relies on this and uses
        // the session without testing it.
        std::unique_ptr<layout::LayoutEditSession> session;
        if (request.baseLayout)
            given.emplace(layout::LayoutModel::fromJson(*request.baseLayout));
        else
            session = beginLayoutEdit(request.deviceId);
        // Refers to the session's draft or to the given tree, and the import changes it in place.
        // A dry run works on the same draft and simply never commits it.
        layout::LayoutModel &model = session ? session->draft() : *given;
        // Read before the import touches the model, because it is the version the conflict checks
        // and the dry-run answer are measured against.
        const qint64 loadedEpoch = model.lastModifiedEpochMs;
        // A library-only import puts nothing on a page, so its page id may be anything.
        if (destination != LayoutKitImportDestination::libraryOnly && !model.getPageById(request.pageId))
            throw McpToolException(
                QStringLiteral("import_layout_kit: unknown page \"%1\" on device %2").arg(request.pageId, request.deviceId));
        // An early refusal that spares the import work when the caller's version is already stale.
        // A dry run skips it, as it overwrites nothing.
        if (!request.dryRun && request.expectedVersion && *request.expectedVersion != loadedEpoch)
            throw layoutConflictRefusal(request.expectedVersion, loadedEpoch);

        const QString address = record.ipaddr.get();
        // Taken before the import so that libraryReused can tell whether the library grew.
        const qsizetype commandsBefore = model.commands.size();
        layout::LayoutKitImportOutcome outcome;
        // Canvas with library goes through the page seeding, which asks a callback what to do with
        // controls already there. The other two destinations call the importer directly and handle
        // existing commands themselves.
        if (destination == LayoutKitImportDestination::canvasAndLibrary) {
            layout::LayoutKitSeedRequest seed;
            seed.asset = entry.asset;
            seed.deviceAddress = address;
            seed.definition = definition;
            seed.kitVersion = entry.kitVersion;
            seed.mode = mode;
            seed.pageId = request.pageId;
            seed.options.customSliceIds = request.sliceIds;
            // Answered at once: nobody is asked while an agent imports.
            if (placeMode == QLatin1String("replace"))
                seed.options.resolveExistingKitControls = [](qint64) -> QCoro::Task<layout::KitPlaceDecision> {
                    co_return layout::KitPlaceDecision::replace;
                };
            else
                seed.options.resolveExistingKitControls = [](qint64) -> QCoro::Task<layout::KitPlaceDecision> {
                    co_return layout::KitPlaceDecision::add;
                };
            // The seed is moved in and must not be used afterwards; the model is changed in place.
            // When nothing comes back, the outcome keeps its default values.
            const std::optional<layout::LayoutKitImportOutcome> seeded = co_await layout::seedKitOntoPage(std::move(seed), model);
            if (seeded)
                outcome = *seeded;
        } else {
            // Built for this device's address, so that the loop can classify the layout's commands
            // against the kit as it would look on this device.
            const layout::LayoutKitFingerprints fingerprints =
                layout::LayoutKitProvenance::referenceFingerprints(definition, address);
            layout::LayoutKitRenames renames;
            QSet<QString> renamed;
            QSet<QString> managed;
            for (const layout::LayoutCommand &command : std::as_const(model.commands)) {
                if (layout::LayoutKitProvenance::classify(command, request.kitId, fingerprints)
                        != layout::LayoutKitCommandRelation::managed
                    || !command.layoutKitTemplateId || command.layoutKitTemplateId->isEmpty())
                    continue;
                // The first command found for a template becomes its rename target, while every
                // managed one goes into the set. With c1 and c2 both from template t, the renames
                // hold only t to c1, and managed holds c1 and c2.
                if (!renamed.contains(*command.layoutKitTemplateId)) {
                    renamed.insert(*command.layoutKitTemplateId);
                    renames.append({*command.layoutKitTemplateId, command.id});
                }
                managed.insert(command.id);
            }
            // Must run before the import, or it could remove the components just placed. It needs
            // the managed ids from the loop above to know which commands belong to the kit.
            if (destination == LayoutKitImportDestination::canvasOnly && placeMode == QLatin1String("replace"))
                layout::removeKitComponentsFromPage(model, request.pageId, managed);
            outcome = layout::LayoutKitImporter::importAtomically(
                request.sliceIds, destination, address, definition, model, mode, request.pageId,
                renames.isEmpty() ? std::nullopt : std::optional<layout::LayoutKitRenames>(renames));
            if (destination == LayoutKitImportDestination::libraryOnly) {
                writeKitLibraryMembership(model, request.kitId, entry, definition, mode);
            }
        }

        // With a base layout nothing is stored even when it is not a dry run, because the caller
        // commits the returned tree.
        const bool saving = !request.dryRun && !request.baseLayout;
        // True only when the library did not grow and the importer counted no commands: 12 before,
        // 12 after and a count of 0 gives true, while 12 to 15 gives false. A canvas-only import
        // always reports false.
        const bool libraryReused = destination != LayoutKitImportDestination::canvasOnly
                                   && model.commands.size() <= commandsBefore && outcome.commandCount == 0;
        QString saveWarning;
        Json tree;
        if (saving) {
            // The load and this save are both awaited: an editor save in
            // between must not be overwritten, given version or not.
            const qint64 current = session->currentEpochMs();
            // When the caller gave a version, the earlier check has already shown it equals the
            // loaded one, so both cases compare against what the draft was built from. Loaded at
            // 500 and now at 520, the save is refused.
            const qint64 expected = request.expectedVersion.value_or(loadedEpoch);
            if (current != expected || session->storeMoved())
                throw layoutConflictRefusal(expected, current);
            // Stamped before the tree is made, so the text handed to the commit carries the same
            // stamp as the one passed beside it.
            model.lastModifiedEpochMs = layoutNextStamp(expected);
            tree = model.toJson();
            // The importer places a whole kit: an open layout finds out what
            // it changed against its own contents.
            session->noteUntold();
            // Passes false for replacing an unreadable layout, so a kit import never overwrites
            // stored text that no reader accepts.
            co_await commitLayoutEdit(*session, model.lastModifiedEpochMs, false, toJsonText(tree));
        } else {
            tree = model.toJson();
            // Puts the loaded version back, so the preview shows the version it was based on. A
            // caller can pass that number as the expected version of the real import, which is
            // refused if the layout has moved since.
            if (request.dryRun)
                tree["lastModifiedEpochMs"] = loadedEpoch;
        }

        Json result = Json::object();
        result["kit_id"] = request.kitId;
        result["page_id"] = request.pageId;
        result["mode"] = request.mode;
        result["destination"] = request.destination;
        result["place_mode"] = placeMode;
        result["libraryReused"] = libraryReused;
        result["dry_run"] = request.dryRun;
        result["saved"] = !request.dryRun;
        result["commandCount"] = outcome.commandCount;
        result["componentCount"] = outcome.componentCount;
        result["groupCount"] = outcome.groupCount;
        result["folderName"] = outcome.folderName;
        result["hadAutoRename"] = preflight.hadAutoRename;
        // Taken from the tree, so it agrees with layoutJson: the new stamp after a save, the
        // loaded one after a dry run.
        result["lastModifiedEpochMs"] = tree["lastModifiedEpochMs"];
        result["layoutJson"] = toJsonText(tree);
        if (saving && !saveWarning.isEmpty())
            result["saveWarning"] = saveWarning;
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    throwKitError(failure, "import_layout_kit", request.kitId);
}

} // namespace kelzo
