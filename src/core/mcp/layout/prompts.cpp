// The layout domain's authoring recipes: one user message each, naming the
// tools to call in order, built from the arguments on every request.
#include "core/mcp/layout/kv2_tools.h"

#include "core/mcp/mcp_server.h"

#include <QStringList>

namespace kelzo {

namespace {

// Stands in wherever a recipe needs a device id and the caller gave none. The angle brackets stay
// in the finished text as a visible gap for the reader to fill, so the message is complete even
// without arguments.
const QString kPrmDevicePlaceholder = QStringLiteral("<device_id>");

// Gives the message list of a prompt result: an array holding one user message whose content is a
// text object. Json::array is spelled out so that the single message stays wrapped in a list.
Json prmUserText(const QString &text)
{
    return Json::array({Json{{"role", "user"}, {"content", Json{{"type", "text"}, {"text", text}}}}});
}

// The closing fence has no newline after it. Callers push the block as one entry of their line
// list, and the final join with a newline separates it from the next step.
QString prmFence(const Json &map)
{
    return QStringLiteral("```json\n") + toJsonText(map, 2) + QStringLiteral("\n```");
}

// Any argument as text: a number as its digits; none when absent or null.
std::optional<QString> prmArgText(const Json &args, const char *key)
{
    // The order of the tests matters. The const operator[] of the JSON library needs an object
    // that already holds the key, so both facts are established before args[key] is read. An empty
    // string passes these tests and counts as present, so a caller's value_or default does not
    // replace it.
    if (!args.is_object() || !args.contains(key) || args[key].is_null())
        return std::nullopt;
    const Json &value = args[key];
    // A string is taken as it is because dump() would keep its JSON quotes. Other types go through
    // dump(): the number 3 becomes "3" and true becomes "true". Recipes can therefore accept rows
    // either as 3 or as "3".
    return value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
}

// Trimmed; empty counts as absent.
std::optional<QString> prmTrimmedArg(const Json &args, const char *key)
{
    // Builds on prmArgText, so numbers are accepted here too. " tv1 " becomes "tv1", while "   "
    // trims to nothing and is reported as absent, which lets value_or at the call sites supply the
    // default.
    std::optional<QString> text = prmArgText(args, key);
    if (text)
        text = text->trimmed();
    return text && !text->isEmpty() ? text : std::nullopt;
}

// Used by the recipes that declare device_id as required. A missing or null id still produces a
// readable text with the placeholder instead of an error. Unlike prmTrimmedArg, it neither trims
// the id nor treats a blank one as absent.
QString prmDeviceOrPlaceholder(const Json &args)
{
    return prmArgText(args, "device_id").value_or(kPrmDevicePlaceholder);
}

// Splits on commas, trims the pieces and drops blank ones, so "a, ,b," gives a and b. Later
// entries move up when a blank is dropped, and an empty text gives an empty list, which
// prmMatrixDropdownText uses to tell that no labels were given.
QStringList prmCommaList(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(',')))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

// Describes one argument for the prompt listing. The required flag is information for the client:
// the builders below do not read it and have their own fallback for a missing value.
Json prmArg(const char *name, const char *description, bool required)
{
    return Json{{"name", name}, {"description", description}, {"required", required}};
}

// Joins the listing data of a prompt with the function that writes its text. The strings are
// decoded as UTF-8 because some descriptions contain characters outside ASCII, such as the long
// dash.
McpPrompt prmPrompt(const char *name, const char *description, Json arguments, std::function<QString(const Json &)> build)
{
    McpPrompt out;
    out.name = QString::fromUtf8(name);
    out.description = QString::fromUtf8(description);
    out.arguments = std::move(arguments);
    // The builder is moved into the lambda, so the handler owns it and depends on nothing local to
    // this function. It runs again for every request, which means the text follows the arguments
    // of that request and nothing is kept between calls.
    out.handler = [build = std::move(build)](const Json &args) { return prmUserText(build(args)); };
    return out;
}

// The extra text lands directly before the full stop, so it has to bring its own leading space. An
// empty string leaves the plain sentence.
QString prmListDevicesStep(const char *extra)
{
    return QStringLiteral("0. kv2_list_devices → pick a device with isKv2LayoutSurface=true%1.").arg(QString::fromUtf8(extra));
}

QString prmPageShapeText(const Json &args)
{
    // Kept as an optional instead of being filled in at once, because absence has two effects:
    // step 0 turns into an instruction to list devices, and the JSON block shows the placeholder.
    const std::optional<QString> device = prmTrimmedArg(args, "device_id");
    // A blank template_id also falls back to this default. The same id is quoted in the argument
    // description in registerKv2Prompts, so the two need to change together.
    const QString templateId = prmTrimmedArg(args, "template_id").value_or(QStringLiteral("video_matrix_ipad_air"));
    QStringList lines;
    // Adjacent literals are merged into one string, so a wrapped sentence remains a single line of
    // the message. The space at the end of the first piece keeps the words apart.
    lines << QStringLiteral("Seed a well-exercised page shape so you can see real chrome (dropdowns, crosspoints, faders, styled "
                            "toggles, NVR mosaics) before inventing controls.");
    lines << (device ? QStringLiteral("0. Using device_id=") + *device : prmListDevicesStep(" (DISPOSABLE/DEMO preferred)"));
    lines << QStringLiteral("1. kv2_list_page_templates — note id/title/category (optional query/category/tag).");
    lines << QStringLiteral("2. PREFERRED oneshot:");
    lines << prmFence(Json{{"device_id", device.value_or(kPrmDevicePlaceholder)}, {"kind", "shape"}, {"template_id", templateId}, {"target", "newPage"}});
    lines << QStringLiteral("Returns page_id, template_id, componentCount, groupIds, infiniteCanvasMode. Commands stay unwired — "
                            "study variables/groups, then kv2_batch_add_commands + kv2_update_group sharedCommandId.");
    lines << QStringLiteral("3. kv2_verify_layout {device_id, page_id} when dirty.");
    lines << QStringLiteral("See kelzo://kv2/easy-mode (layers.pageTemplates).");
    return lines.join(u'\n');
}

QString prmMatrixDropdownText(const Json &args)
{
    // As in prmPageShapeText, the optional is kept for the wording of step 0, while id holds the
    // value or the placeholder for the JSON blocks.
    const std::optional<QString> device = prmTrimmedArg(args, "device_id");
    const QString id = device.value_or(kPrmDevicePlaceholder);
    // The default applies when options is absent or null. A text that is present but holds nothing
    // except commas and blanks gives an empty list.
    const QStringList options = prmCommaList(prmArgText(args, "options").value_or(QStringLiteral("hdmi1,hdmi2,hdmi3,hdmi4")));
    const QStringList given = prmCommaList(prmArgText(args, "labels").value_or(QString()));
    // Two lists are kept on purpose. The caller's own labels go into the oneshot call, while this
    // copy is filled with generated names when it is empty and is used in step 3. With the four
    // default options the generated names run from "HDMI 1" to "HDMI 4".
    QStringList labels = given;
    if (labels.isEmpty())
        for (int i = 0; i < options.size(); ++i)
            labels << QStringLiteral("HDMI %1").arg(i + 1);
    // Turns an argument into a real JSON number for the oneshot call. "3" and 3 both give 3; an
    // absent value, "abc" or "2.5" gives 2. There is no range check, so 0 and negative numbers
    // pass through.
    auto count = [&](const char *key) -> qint64 {
        const std::optional<QString> text = prmArgText(args, key);
        bool ok = false;
        const qint64 value = text ? text->toLongLong(&ok) : 0;
        return ok ? value : 2;
    };
    // The same two arguments again, as text, because step 3 substitutes them into a string rather
    // than building a JSON object. For a whole number such as 3 both forms agree.
    const QString rowsText = prmArgText(args, "rows").value_or(QStringLiteral("2"));
    const QString columnsText = prmArgText(args, "columns").value_or(QStringLiteral("2"));

    Json oneshot = Json::object();
    oneshot["device_id"] = id;
    oneshot["rows"] = count("rows");
    oneshot["columns"] = count("columns");
    oneshot["options"] = options;
    oneshot["cell_type"] = "dropdownWithLabel";
    oneshot["style"] = "polished";
    // The key is left out when the caller named no labels, so the generated ones appear in step 3
    // but not in this call.
    if (!given.isEmpty())
        oneshot["options_display_labels"] = given;
    oneshot["kind"] = "matrix";

    QStringList lines;
    lines << QStringLiteral("Build a stylized HDMI source-select matrix.");
    lines << QStringLiteral("PREFERRED oneshot — kv2_apply_page_template kind=matrix (alias kv2_compose_matrix_page; style=polished "
                            "is default: runtimeTheme hero stack + themed cells — do not hand-roll ARGB chrome unless asked):");
    lines << prmFence(oneshot);
    lines << QStringLiteral("Returns flat page_id, command_id, group_id, componentIds, first_component_id, style, chromeCount, "
                            "verify.ok. Then preview with kv2_execute_group_command execute:false.");
    // Has its own wording rather than using prmListDevicesStep, since this recipe also explains
    // how to create a device when none is suitable.
    lines << (device ? QStringLiteral("0. Using device_id=%1 (confirm isKv2LayoutSurface=true).").arg(*device)
                     : QStringLiteral("0. kv2_list_devices → pick isKv2LayoutSurface=true, prefer a tag containing DISPOSABLE or "
                                      "DEMO; otherwise create one with kv2_add_device (mcp_invoke_tool with confirm_tool) tagged "
                                      "disposable."));
    lines << QStringLiteral("If you must step manually (do not invent per-cell commands):");
    lines << QStringLiteral("1. kv2_add_page — note flat page_id (not only addedPage.id):");
    lines << prmFence(Json{{"device_id", id}, {"name", "Source Select"}, {"target_id", "pc_1080"}});
    lines << QStringLiteral("2. kv2_batch_add_commands — one shared tcp command; note flat command_id:");
    // The value of commands must be a list even for a single command, hence the explicit array.
    // {{selectedValue}} is plain text to this code and reaches the reader unchanged.
    lines << prmFence(Json{{"device_id", id},
                        {"commands", Json::array({Json{{"name", "route"},
                                                       {"protocol", "tcp"},
                                                       {"target", "<device_ip>"},
                                                       {"port", 5000},
                                                       {"payloadString", "OUT={{selectedValue}}"},
                                                       {"payloadFormat", "string"}}})}});
    lines << QStringLiteral("3. kv2_create_component_grid — OMIT width/height (per-cell; auto-fits canvas). Prefer dropdownWithLabel:");
    // All five values go into one arg() call, which replaces the markers in a single pass; with
    // chained calls, a "%2" inside an id or label could be taken for a marker. Markers 2 to 5 have
    // no quotes around them: two are numbers and two are JSON arrays already written by
    // toJsonText. The double braces in {{index}} mean nothing to arg() and stay as they are.
    lines << QStringLiteral("```json\n{\"device_id\": \"%1\", \"page_id\": \"<page_id>\", \"cell_type\": \"dropdownWithLabel\", "
                            "\"rows\": %2, \"columns\": %3, \"shared_command_id\": \"<command_id>\", \"options\": %4, "
                            "\"options_display_labels\": %5, \"label_template\": \"HDMI Out {{index}}\", \"index_start_at_one\": "
                            "true}\n```")
                 .arg(id, rowsText, columnsText, toJsonText(Json(options)), toJsonText(Json(labels)));
    lines << QStringLiteral("4. kv2_seed_dropdown_selection → kv2_verify_layout {device_id, page_id} → kv2_execute_group_command "
                            "execute:false (component_id=first_component_id).");
    lines << QStringLiteral("NEVER preview templates with kv2_execute_command. See kelzo://kv2/easy-mode.");
    return lines.join(u'\n');
}

QString prmButtonGridText(const Json &args)
{
    const QString id = prmDeviceOrPlaceholder(args);
    // Rows and columns stay text here because their one use is the substitution in step 4, where
    // they appear unquoted so that 3 reads as a JSON number.
    const QString rows = prmArgText(args, "rows").value_or(QStringLiteral("2"));
    const QString columns = prmArgText(args, "columns").value_or(QStringLiteral("2"));
    QStringList lines;
    lines << QStringLiteral("Build a radio button matrix on device_id=") + id;
    lines << QStringLiteral("1. kv2_list_devices — confirm isKv2LayoutSurface=true.");
    lines << QStringLiteral("2. kv2_add_page with target_id pc_1080 (see kv2_list_design_targets for other ids).");
    lines << QStringLiteral("3. kv2_batch_add_commands — one shared command (fixed payload or index template — not "
                            "{{selectedValue}} on buttons). tcp needs target + port.");
    lines << QStringLiteral("4. kv2_create_component_grid:");
    // The name route_sel must match the variable id in step 5, or that step would set a different
    // variable from the one the buttons share. The command of step 3 comes first because this call
    // refers to its id.
    lines << QStringLiteral("```json\n{\"device_id\": \"%1\", \"page_id\": \"<page_id>\", \"cell_type\": \"button\", \"rows\": %2, "
                            "\"columns\": %3, \"shared_command_id\": \"<CMD_ID>\", \"shared_variable_id\": \"route_sel\"}\n```")
                 .arg(id, rows, columns);
    lines << QStringLiteral("(Omit shared_variable_id to auto-provision; grid bakes selectionValue 0..N-1.)");
    // With the default 2 by 2 grid the cells carry the values 0 to 3, so "0" marks the first
    // button.
    lines << QStringLiteral("5. kv2_set_variable {device_id, variable: {id: \"route_sel\", value: \"0\"}} to select cell 0.");
    lines << QStringLiteral("6. kv2_verify_layout {device_id, page_id} — gate on hasInteractiveCollisions.");
    lines << QStringLiteral("7. Preview: kv2_execute_group_command execute:false (use first componentIds entry).");
    lines << QStringLiteral("See kelzo://kv2/easy-mode.");
    return lines.join(u'\n');
}

QString prmInsertPresetText(const Json &args)
{
    const QString id = prmDeviceOrPlaceholder(args);
    // The default is repeated in the argument description in registerKv2Prompts; keep both the
    // same. The chosen preset appears in step 3 and in the JSON block.
    const QString preset = prmArgText(args, "preset_id").value_or(QStringLiteral("dpad5"));
    QStringList lines;
    lines << QStringLiteral("Insert widget-group chrome on device_id=") + id;
    lines << QStringLiteral("1. kv2_list_devices — confirm isKv2LayoutSurface=true.");
    lines << QStringLiteral("2. kv2_add_page (target_id if needed) — note page_id.");
    lines << QStringLiteral("3. kv2_list_component_presets — pick preset_id (using %1 unless you choose another).").arg(preset);
    lines << QStringLiteral("4. Preview with kv2_insert_component_preset (dry_run DEFAULTS TRUE):");
    // The block carries no dry_run key, so as the step above says, sending it unchanged is a
    // preview. Step 5 repeats the call with dry_run:false to store the result.
    lines << prmFence(Json{{"device_id", id}, {"page_id", "<page_id>"}, {"preset_id", preset}, {"origin_x", 40}, {"origin_y", 40}});
    lines << QStringLiteral("5. Persist: same call with dry_run:false. Optional shared_command_id if a command already exists.");
    lines << QStringLiteral("6. If unwired: kv2_batch_add_commands then kv2_update_group {sharedCommandId}.");
    lines << QStringLiteral("7. kv2_verify_layout — gate on hasInteractiveCollisions / hasBrokenControls / hasIntegrityIssues.");
    lines << QStringLiteral("Kits (command packs) go through kv2_apply_page_template kind=kit; raw kv2_import_layout_kit is for "
                            "power users. See kelzo://kv2/easy-mode (layers).");
    return lines.join(u'\n');
}

QString prmImportKitText(const Json &args)
{
    const QString id = prmDeviceOrPlaceholder(args);
    const std::optional<QString> given = prmArgText(args, "kit_id");
    // An empty kit_id counts as not given, though blanks are not trimmed. The result steers two
    // places: the JSON block shows the id or a placeholder, and step 2 either confirms the chosen
    // kit or explains how to find one.
    const std::optional<QString> kit = given && !given->isEmpty() ? given : std::nullopt;
    QStringList lines;
    lines << QStringLiteral("Seed a page from a layout kit on device_id=") + id;
    lines << QStringLiteral("PREFERRED — kv2_apply_page_template:");
    // The preferred call stands before the numbered steps, so without a kit_id it contains
    // "<kit_id>" until the reader has picked one in step 2.
    lines << prmFence(Json{{"device_id", id}, {"kind", "kit"}, {"target", "newPage"}, {"kit_id", kit.value_or(QStringLiteral("<kit_id>"))},
                        {"mode", "minimal"}});
    lines << QStringLiteral("Or target=fresh for empty Page 1 / target=pageId with page_id.");
    lines << QStringLiteral("1. kv2_list_devices — confirm isKv2LayoutSurface=true.");
    lines << (kit ? QStringLiteral("2. Using kit_id=%1. Optional confirm (extended): mcp_invoke_readonly_tool "
                                   "name=kv2_get_layout_kit arguments={kit_id, view:\"api\"}.")
                        .arg(*kit)
                  : QStringLiteral("2. kv2_list_layout_kits {query?, tag?, category?} to pick kit_id; details via mcp_search_tools "
                                   "query=get_layout_kit → mcp_describe_tool → mcp_invoke_readonly_tool kv2_get_layout_kit "
                                   "{kit_id, view:\"api\"}."));
    lines << QStringLiteral("3. Power-user raw import: kv2_import_layout_kit (dry_run DEFAULTS TRUE; place_mode add|replace) — "
                            "prefer apply_page_template. The same kit again: place_mode=add stacks another cluster (library "
                            "reused), place_mode=replace strips then places once.");
    lines << QStringLiteral("4. Kit seed is NOT done: add chrome or a grid (kv2_insert_component_preset or "
                            "kv2_create_component_grid with the kit's shared_command_id), seed (kv2_seed_dropdown_selection), then "
                            "kv2_verify_layout (agent-playbook layoutKits.afterImport).");
    lines << QStringLiteral("Widget chrome (D-pad / mosaic) is NOT kits — use presets. See kelzo://kv2/agent-playbook layoutKits vs "
                            "widgetGroups.");
    return lines.join(u'\n');
}

// This recipe depends on device_id alone. Its steps form a loop: verify, read the concerns,
// preview the fixes, store them, then verify again. The preview must stay ahead of the storing
// step so that changes are seen before they are applied.
QString prmFixAndVerifyText(const Json &args)
{
    const QString id = prmDeviceOrPlaceholder(args);
    QStringList lines;
    lines << QStringLiteral("Done-check for device_id=%1:").arg(id);
    lines << QStringLiteral("1. kv2_verify_layout {device_id, include_overview:true} — pass include_overview:true to see the ASCII "
                            "grid.");
    lines << QStringLiteral("2. Read summary.checkFirst. Gate on: hasInteractiveCollisions / rule=interactiveCollision, and "
                            "hasBrokenControls / hasIntegrityIssues / hasTextMayClip. Do NOT treat byRule.componentOverlap / "
                            "passiveOverlapCount as blocking.");
    lines << QStringLiteral("3. Preview fixes: kv2_apply_review_fixes {device_id} — dry_run DEFAULTS TRUE (omit dry_run or set true "
                            "first).");
    lines << QStringLiteral("4. Persist: kv2_apply_review_fixes {device_id, dry_run:false} (add include_geometry:true only if you "
                            "want geometry patches).");
    lines << QStringLiteral("5. kv2_verify_layout again until ok=true / concerns clear.");
    lines << QStringLiteral("Batch shapes cheat-sheet: kelzo://kv2/agent-playbook → batchShapes.");
    return lines.join(u'\n');
}

} // namespace

// Ties each prompt name to its argument list and text builder. The argument names given here must
// match the keys the builders read, because a mismatch would not fail: the builder would quietly
// use its default.
void registerKv2Prompts(McpServer &server)
{
    // device_id is optional here and in the dropdown matrix prompt, because both texts replace a
    // missing id with a step that finds a device. The other four prompts declare it as required.
    server.registerPrompt(prmPrompt("kv2_page_shape",
                                 "ELI5: seed a catalog page shape (video/audio matrix, NVR, IPTV, meeting) — preferred START "
                                 "exemplar before hand-rolling chrome.",
                                 Json::array({prmArg("device_id", "Optional. From kv2_list_devices (prefer DISPOSABLE/DEMO).", false),
                                              prmArg("template_id", "Shape id from kv2_list_page_templates (default video_matrix_ipad_air)",
                                                  false)}),
                                 &prmPageShapeText));
    // The defaults quoted in these descriptions are informative; the values in effect are set in
    // prmMatrixDropdownText.
    server.registerPrompt(prmPrompt(
        "kv2_matrix_dropdown",
        "ELI5: stylized dropdown matrix on ru-2. Prefer one-shot kv2_apply_page_template kind=matrix (alias kv2_compose_matrix_page); "
        "stepwise recipe below if you need control.",
        Json::array({prmArg("device_id", "Optional. From kv2_list_devices (prefer tag containing DISPOSABLE or DEMO). Omit to be told to "
                                      "list/create first.",
                         false),
                     prmArg("rows", "Grid rows (default 2)", false), prmArg("columns", "Grid columns (default 2)", false),
                     prmArg("options", "Comma-separated wire values (default hdmi1,hdmi2,hdmi3,hdmi4)", false),
                     prmArg("labels", "Comma-separated UI labels parallel to options (optional)", false)}),
        &prmMatrixDropdownText));
    server.registerPrompt(prmPrompt("kv2_button_grid_radio", "ELI5: button radio matrix sharing one variable (selectionValue per cell).",
                                 Json::array({prmArg("device_id", "Target device id from kv2_list_devices", true),
                                              prmArg("rows", "Grid rows (default 2)", false),
                                              prmArg("columns", "Grid columns (default 2)", false)}),
                                 &prmButtonGridText));
    server.registerPrompt(prmPrompt("kv2_insert_preset",
                                 "ELI5: drop geometry-first widget chrome (D-pad, mosaic, transport) via "
                                 "kv2_insert_component_preset, then wire + verify.",
                                 Json::array({prmArg("device_id", "Target device id from kv2_list_devices", true),
                                              prmArg("preset_id", "Preset id (default dpad5). See kv2_list_component_presets.", false)}),
                                 &prmInsertPresetText));
    // kit_id stays optional because prmImportKitText switches to listing instructions without it.
    server.registerPrompt(prmPrompt("kv2_import_kit",
                                 "ELI5: seed a page from a vendor layout kit. Prefer kv2_apply_page_template kind=kit; raw import "
                                 "is power-user.",
                                 Json::array({prmArg("device_id", "Target device id from kv2_list_devices", true),
                                              prmArg("kit_id", "Optional kit id. Omit to list/filter first (e.g. tag=4x4 or query=demo).",
                                                  false)}),
                                 &prmImportKitText));
    server.registerPrompt(prmPrompt("kv2_fix_and_verify", "ELI5: after layout edits, verify concerns and apply safe fixes.",
                                 Json::array({prmArg("device_id", "Target device id", true)}), &prmFixAndVerifyText));
}

} // namespace kelzo
