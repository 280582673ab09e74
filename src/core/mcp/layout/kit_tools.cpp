// The layout kits for agents: the catalogue, one kit in its catalogue or
// command-surface view, and importing a kit into a device's layout (a preview
// unless dry_run is false). The kit work itself is the bridge's.
#include "core/mcp/layout/kv2_tools.h"

#include "core/layout/document/layout_edit_session.h"
#include "core/layout/model/layout_model.h"
#include "core/mcp/layout/blunder_pack.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_bridge.h"
#include "core/mcp/layout/layout_overview.h"
#include "core/mcp/mcp_server.h"
#include "platform/kelzo_exception.h"

namespace kelzo {

namespace {

// Gives none for a null value and the value's text for anything else. Empty text is not turned
// into none here, so a default applied with value_or stands in only for a null argument, not for
// an empty one.
std::optional<QString> kitTextArg(const Json &args, const char *key)
{
    const Json value = layoutValueAt(args, key);
    if (value.is_null())
        return std::nullopt;
    return layoutValueText(value);
}

// Shared by the get and import schemas, so both describe the kit id in the same words.
Json kitIdProperty()
{
    return Json{{"type", "string"}, {"description", "Kit id from kv2_list_layout_kits."}};
}

// The handler keeps the raw bridge pointer, so the bridge has to live as long as the server can
// still call the tool. The same holds for the other two tools registered here.
void kitRegisterList(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{{"query", Json{{"type", "string"}, {"description", "Substring match on id/title/tags/vendor."}}},
                     {"tag", Json{{"type", "string"}, {"description", "Exact tag match (e.g. 4x4, 8x8, remote)."}}},
                     {"category", Json{{"type", "string"}, {"description", "Catalog category (matrix, remote, demo, …)."}}}};
    McpTool tool = layoutTool("kv2_list_layout_kits",
                              "Lists layout kits (vendor/device command packs). Geometry chrome is kv2_list_component_presets — "
                              "kits wire commands onto a page. Filter with query/tag/category.",
                              false, false, layoutInputSchema(props, {}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        std::optional<QString> query = kitTextArg(args, "query");
        std::optional<QString> tag = kitTextArg(args, "tag");
        std::optional<QString> category = kitTextArg(args, "category");
        // The filters are handed over as given, and none means that no filter was asked for. The
        // matching itself is done by the bridge.
        const Json kits = co_await bridge->listLayoutKits(std::move(query), std::move(tag), std::move(category));
        // The count is that of the list returned for these filters. A search with no match is
        // therefore an ordinary result with count 0, not an error.
        co_return McpToolResult::json(
            Json{{"kits", kits},
                 {"count", kits.size()},
                 {"note", "Import with kv2_import_layout_kit (dry_run DEFAULT true). Widget chrome: kv2_insert_component_preset."}});
    };
    server.registerTool(std::move(tool));
}

// Normalises the view argument to "catalog" or "api". Surrounding spaces and case do not matter: "
// API " gives "api", while null, "" and blanks give "catalog". Any other text, such as "full",
// throws with the code invalid_view.
QString kitView(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("catalog");
    const QString view = layoutValueText(value).trimmed().toLower();
    if (view.isEmpty() || view == QLatin1String("catalog"))
        return QStringLiteral("catalog");
    if (view == QLatin1String("api"))
        return view;
    // Quotes the text as the caller sent it, not the trimmed and lowered form, so the caller
    // recognises the input.
    throw McpToolException(QStringLiteral("view must be \"catalog\" or \"api\" (got: %1)").arg(layoutValueText(value)),
                           QStringLiteral("invalid_view"));
}

void kitRegisterGet(McpServer &server, LayoutMcpBridge *bridge)
{
    const Json props{
        {"kit_id", kitIdProperty()},
        {"view", Json{{"type", "string"},
                      {"enum", Json::array({"catalog", "api"})},
                      {"description", "catalog (default): slices/packs/modes. api: command surface."}}},
        {"query", Json{{"type", "string"}, {"description", "view=api only. Substring match on id, name, payload, or token."}}}};
    McpTool tool = layoutTool("kv2_get_layout_kit",
                              "Reads one layout kit. view=catalog (default) is slices, packs, and import modes. view=api is the "
                              "command surface: payload, {{tokens}}, and how each slice binds them. query filters that surface "
                              "by id, name, payload, or token.",
                              true, false, layoutInputSchema(props, {QStringLiteral("kit_id")}));
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> {
        const QString kitId = requiredTextArgument(args, "kit_id");
        // Checked before the bridge is called, so a wrong view is reported even when the kit id is
        // unknown too.
        const QString view = kitView(layoutValueAt(args, "view"));
        std::optional<QString> query = kitTextArg(args, "query");
        // The query is passed on for both views. The tool's schema describes it as meaningful for
        // the api view only.
        const std::optional<Json> kit = co_await bridge->getLayoutKit(kitId, std::move(query), view);
        // An unknown kit becomes a tool error with its own code, so an agent can tell it apart
        // from a kit that has little to show.
        if (!kit)
            throw McpToolException(QStringLiteral("get_layout_kit: unknown kit_id \"%1\"").arg(kitId), QStringLiteral("unknown_kit"));
        co_return McpToolResult::json(*kit);
    };
    server.registerTool(std::move(tool));
}

// The choices for mode, destination and place_mode appear only in the descriptions, not as enums.
// kitImport enforces them through kitRequireChoice, so a new choice has to be added in both
// places.
Json kitImportSchema()
{
    const Json props{
        {"device_id", layoutRef("deviceId")},
        {"kit_id", kitIdProperty()},
        {"page_id", layoutRef("pageId", "Target page for canvas placement. Ignored for libraryOnly (unknown page ids allowed then).")},
        {"mode", Json{{"type", "string"}, {"description", "minimal | full | custom (default minimal)."}}},
        {"destination", Json{{"type", "string"}, {"description", "canvasAndLibrary (default) | libraryOnly | canvasOnly."}}},
        {"place_mode", Json{{"type", "string"},
                            {"description", "When kit chrome already exists on the page: add (default, stack another control "
                                            "set; reuse library) | replace (strip this kit's controls on the page, then place "
                                            "once)."}}},
        {"slice_ids", Json{{"type", "array"}, {"items", Json{{"type", "string"}}}, {"description", "custom mode: which slice ids to place."}}},
        {"dry_run", Json{{"type", "boolean"},
                         {"description", "DEFAULT TRUE. Omit or true = preview without saving. Explicit dry_run:false persists."}}},
        {"include_overview", Json{{"type", "boolean"}, {"description", "Include text/ascii overview (default false)."}}},
        {"force", layoutForceProperty()},
        {"expected_version", layoutRef("expectedVersion")}};
    // page_id is required for libraryOnly as well, although its value is not checked against the
    // layout in that case.
    return layoutInputSchema(props, {QStringLiteral("device_id"), QStringLiteral("kit_id"), QStringLiteral("page_id")});
}

// Compares exactly, with no trimming and no case folding, unlike kitView. "Full" as the mode
// throws with the code invalid_mode and the message: import_layout_kit: mode must be
// minimal|full|custom (got "Full").
void kitRequireChoice(const QString &value, std::initializer_list<const char *> choices, const char *what, const char *code)
{
    QStringList names;
    for (const char *choice : choices) {
        if (value == QLatin1String(choice))
            return;
        // Collected while searching, so when the loop ends without a match the list holds all
        // choices in order for the message.
        names << QLatin1String(choice);
    }
    // The three texts are filled in by one arg call, so a percent sequence such as %1 inside the
    // caller's value is not replaced in turn.
    throw McpToolException(QStringLiteral("import_layout_kit: %1 must be %2 (got \"%3\")")
                               .arg(QLatin1String(what), names.join(QLatin1Char('|')), value),
                           QLatin1String(code));
}

// The same list goes out with a preview and with a saved import, so the wording has to fit both.
Json kitAfterImport()
{
    return Json::array(
        {"Kit import ≠ done — kits are command packs / optional slices.",
         "Re-import same kit: place_mode=add stacks another cluster (library reused); place_mode=replace strips then places once.",
         "Chrome: kv2_insert_component_preset (or kv2_create_component_grid).",
         "Seed dropdowns: kv2_seed_dropdown_selection if applicable.",
         "kv2_verify_layout — gate on hasInteractiveCollisions / hasBrokenControls / hasIntegrityIssues.",
         "If page delete left stale groups: kv2_apply_review_fixes, or mcp_search_tools query=remove_group → kv2_remove_group."});
}

// Reads and checks the arguments first, then the device and page, and only then asks the bridge to
// import. After the import, problems with the overview or the hints are kept out of the way of the
// result, because a run with dry_run false may already have saved the layout. args is taken by
// value so that the coroutine owns it across its suspensions; bridge is a reference and has to
// outlive the call.
QCoro::Task<McpToolResult> kitImport(LayoutMcpBridge &bridge, Json args)
{
    const QString deviceId = requiredTextArgument(args, "device_id");
    const QString kitId = requiredTextArgument(args, "kit_id");
    const QString pageId = requiredTextArgument(args, "page_id");
    layoutRequireFlags(args, {"dry_run", "include_overview", "force"}, "kv2_import_layout_kit");
    // Only the JSON value false turns the preview off. A null or true value leaves it on, so a
    // caller has to ask for a write explicitly.
    const bool dryRun = layoutValueAt(args, "dry_run") != Json(false);
    const QString mode = kitTextArg(args, "mode").value_or(QStringLiteral("minimal"));
    const QString destination = kitTextArg(args, "destination").value_or(QStringLiteral("canvasAndLibrary"));
    const QString placeMode = kitTextArg(args, "place_mode").value_or(QStringLiteral("add"));
    kitRequireChoice(mode, {"minimal", "full", "custom"}, "mode", "invalid_mode");
    kitRequireChoice(destination, {"canvasAndLibrary", "libraryOnly", "canvasOnly"}, "destination", "invalid_destination");
    kitRequireChoice(placeMode, {"add", "replace"}, "place_mode", "invalid_place_mode");
    // None means the caller gave no slice_ids, which differs from an empty array: with mode
    // custom, [] reaches the bridge as a present but empty list.
    std::optional<QStringList> sliceIds;
    if (const Json given = layoutValueAt(args, "slice_ids"); !given.is_null()) {
        // Built once because two checks throw it: one for a value that is not an array and one for
        // an element that is not text. ["a", 3] is refused as a whole; no partial list is used.
        const McpToolException invalid(QStringLiteral("import_layout_kit: slice_ids must be an array of strings"),
                                       QStringLiteral("invalid_slice_ids"));
        if (!given.is_array())
            throw invalid;
        QStringList ids;
        for (const Json &id : given) {
            if (!id.is_string())
                throw invalid;
            ids << id.get<QString>();
        }
        // Checked after the shape, so a malformed list is reported as such in any mode. Even an
        // empty array is refused unless the mode is custom. The reverse is not required here:
        // custom without slice_ids goes on to the bridge with none.
        if (mode != QLatin1String("custom"))
            throw McpToolException(QStringLiteral("import_layout_kit: slice_ids requires mode:custom (got mode:\"%1\")").arg(mode),
                                   QStringLiteral("invalid_slice_ids"));
        sliceIds = ids;
    }
    const std::optional<qint64> expected = layoutExpectedVersionFromArgs(args);

    // Awaited before the draft is opened and before the import, so an exception from it ends the
    // call with nothing changed by this function.
    co_await layoutAssertKv2Surface(bridge, deviceId, args);
    const bool libraryOnly = destination == QLatin1String("libraryOnly");
    // The edit session serves only to look the page up in the draft and is dropped without a
    // change. libraryOnly skips the lookup, since it places nothing on a page.
    if (!libraryOnly && !layoutBeginEdit(bridge, deviceId, args)->draft().getPageById(pageId))
        throw McpToolException(QStringLiteral("import_layout_kit: unknown page \"%1\" on device %2").arg(pageId, deviceId));

    LayoutMcpBridge::KitImportRequest request;
    request.destination = destination;
    request.deviceId = deviceId;
    request.dryRun = dryRun;
    request.expectedVersion = expected;
    request.kitId = kitId;
    request.mode = mode;
    request.pageId = pageId;
    request.placeMode = placeMode;
    request.sliceIds = sliceIds;
    Json imported = co_await bridge.importLayoutKit(std::move(request));

    // Read before the key is erased on the next line. The layout text is needed below for the
    // overview and the hints, but is left out of the reply, which would otherwise carry the entire
    // layout. A missing key counts as empty text.
    const QString layoutText = imported.value("layoutJson", Json("")).get<QString>();
    imported.erase("layoutJson");
    std::optional<Json> importedTree;
    QString decodeError;
    // A parse failure is remembered instead of thrown, so the import's result still reaches the
    // caller. It is mentioned in the reply only when an overview was asked for.
    if (!layoutText.isEmpty()) {
        try {
            importedTree = parseJson(layoutText.toUtf8());
        } catch (const KelzoException &error) {
            decodeError = error.message();
        }
    }
    // With libraryOnly the page id may name no existing page, so the overview is requested without
    // one.
    const std::optional<Json> overviewPage = libraryOnly ? std::nullopt : std::optional<Json>(Json(pageId));

    Json result = Json::object();
    result["device_id"] = deviceId;
    // The bridge's keys are copied after device_id and before the fields set below. On an equal
    // name the bridge's value replaces device_id, while next, afterImport and the completion flags
    // set below replace the bridge's.
    for (auto it = imported.begin(); it != imported.end(); ++it)
        result[it.key()] = it.value();
    // Yields either "overview" or "overviewError", and neither when the bridge sent no layout
    // text. At the is_object test the tree is present, because the text was not empty and parsing
    // left no error; a text such as [1] parses but ends in the "not an object" message.
    if (layoutFlag(args, "include_overview") && !layoutText.isEmpty()) {
        if (!decodeError.isEmpty())
            result["overviewError"] = QStringLiteral("failed to build overview: ") + decodeError;
        else if (!importedTree->is_object())
            result["overviewError"] = "import layoutJson was not an object";
        else {
            try {
                result["overview"] = layoutOverviewBundle(*importedTree, bridge, deviceId, overviewPage);
            } catch (const KelzoException &error) {
                result["overviewError"] = QStringLiteral("failed to build overview: ") + error.message();
            }
        }
    }
    // Set from the request and not from the bridge's reply: a preview gives false, a saved import
    // true. layoutComplete stays false in both cases, because the kit is only one step of building
    // the layout.
    result["kitImportComplete"] = !dryRun;
    result["layoutComplete"] = false;
    result["next"] = dryRun ? "Re-run with dry_run:false to persist. Kit import alone is not a finished layout — then continue "
                              "(see afterImport)."
                            : "Kit persisted. Do not stop — continue with afterImport (chrome/grid → seed → verify).";
    result["afterImport"] = kitAfterImport();
    // The scan runs for previews too and does not depend on include_overview. It comes last so
    // that it receives the otherwise finished result; if it throws, the assignment does not happen
    // and the result stays as it was.
    if (importedTree && importedTree->is_object()) {
        try {
            result = attachBlunders(result, *importedTree, deviceId,
                                    libraryOnly ? std::nullopt : std::optional<QString>(pageId));
        } catch (const std::exception &) {
            // The scan only adds hints; the import's own result stands without them.
        }
    }
    co_return McpToolResult::json(result);
}

void kitRegisterImport(McpServer &server, LayoutMcpBridge *bridge)
{
    McpTool tool = layoutTool("kv2_import_layout_kit",
                              "Import a layout kit (commands + optional canvas). Reuses library; place_mode add|replace (editor "
                              "Manage). dry_run DEFAULTS TRUE. Not a finished layout — continue chrome/grid → seed → verify.",
                              false, true, kitImportSchema());
    // This lambda is not a coroutine itself. It passes the work to kitImport, whose own frame
    // holds args and the bridge reference, so nothing after a suspension depends on the lambda's
    // captures.
    tool.handler = [bridge](Json args) -> QCoro::Task<McpToolResult> { return kitImport(*bridge, std::move(args)); };
    server.registerTool(std::move(tool));
}

} // namespace

// The entry point for the three kit tools. The pointer is stored in their handlers and
// dereferenced on each call without a null test, so it must be valid here and stay so while the
// tools are registered.
void registerKv2KitTools(McpServer &server, LayoutMcpBridge *bridge)
{
    kitRegisterList(server, bridge);
    kitRegisterGet(server, bridge);
    kitRegisterImport(server, bridge);
}

} // namespace kelzo
