/*
 * Builds the catalogue that tells agents which component fields have an effect, joining key lists
 * taken from the layout model with advice texts and alias rows kept in tables here. The catalogue
 * walks the kinds in a fixed order, asks the model for the keys of each, sorts them and adds that
 * kind's notes. The larger fields document embeds the catalogue and describes layout, page,
 * command, variable, group and macro around it, with a second, slightly reworded alias map. The
 * tables stay unchanged once built, while the JSON is assembled again on each call. Nothing here
 * applies an alias or drops a key.
 */
#include "core/mcp/layout/honored_fields.h"

#include "core/layout/model/component_factory.h"

#include <algorithm>
#include <utility>

namespace kelzo {

namespace {

// The kinds in the order the catalogue lists them; what each reads is the
// model's own list.
const QStringList &catalogueKindOrder()
{
    // A kind missing from this list appears neither in the document's "types" nor under "byType",
    // even if the model knows it. In turn, each name here has to be one that layout::componentKeys
    // knows, because layoutHonoredFieldsCatalog dereferences that result without testing it.
    static const QStringList kinds{
        QStringLiteral("button"),         QStringLiteral("dropdown"),         QStringLiteral("dropdownWithLabel"),
        QStringLiteral("radioGroup"),     QStringLiteral("toggleButton"),     QStringLiteral("toggleGroup"),
        QStringLiteral("text"),           QStringLiteral("image"),            QStringLiteral("rtsp"),
        QStringLiteral("slider"),         QStringLiteral("pageJumpButton"),   QStringLiteral("pageJumpDropdown"),
        QStringLiteral("popupMenu"),      QStringLiteral("devicePanelButton"), QStringLiteral("placeholder")};
    return kinds;
}

// Takes the list by value, so sorting works on a copy and the model's own table order stays as it
// is for other callers.
QStringList sortedByCodeUnits(QStringList names)
{
    // QString's less-than compares UTF-16 code units and takes no account of locale, so the output
    // is the same on every machine and capitals sort before small letters: "labelColor" comes
    // before "labels" because C is 0x43 and s is 0x73.
    std::sort(names.begin(), names.end());
    return names;
}

// Shared by pageJumpButton and devicePanelButton, so each of the two shows both id remaps,
// including the one that concerns the other kind. A change of wording here changes both entries.
const char *const kButtonLikeNote = "foregroundColor / color alias to textColor (same as button). pageJump: pageId → "
                                    "targetPageId. devicePanel: deviceId → targetDeviceId.";
// Shared by dropdown and radioGroup. The dropdownWithLabel note carries the same sentence inside
// its own text and has to be edited separately.
const char *const kOptionsNote = "options may be a comma/pipe-separated string (coerced to list).";

// The extras after "honored" in the kind's catalogue entry.
void addKindExtras(Json &entry, const QString &kind)
{
    // toggleButton is the one kind that gets "notHonored" and "stateArgbNote" in place of "notes".
    // The early return keeps it out of the table below, so a toggleButton row added there would
    // have no effect.
    if (kind == QLatin1String("toggleButton")) {
        entry["notHonored"] = Json{{"text", "Use stateLabels[i] for the visible label (defaults A/B/C)"},
                                   {"textColor", "Use foregroundColor / stateForegroundArgb"}};
        entry["stateArgbNote"] = "stateBackgroundArgb / stateForegroundArgb are List<int?>; hex strings and a single color "
                                 "are coerced (not dropped).";
        return;
    }
    // One row per kind that has a note. A kind without a row, such as placeholder, ends up with no
    // "notes" key at all, not with an empty one. The texts contain non-ASCII characters, so they
    // have to stay UTF-8.
    static const std::pair<const char *, const char *> notes[] = {
        {"toggleGroup", "Segment titles are labels[] (alias stateLabels → labels). Commands are selectCommandIds (alias "
                        "commandIdsOnEdge → selectCommandIds). Not the same as toggleButton."},
        {"button", "foregroundColor / color alias to textColor on add/update. shape synonyms: rounded/roundedRect → "
                   "roundedRectangle."},
        {"pageJumpButton", kButtonLikeNote},
        {"devicePanelButton", kButtonLikeNote},
        {"popupMenu", "Title field is label (alias text → label). foregroundColor / color alias to textColor."},
        {"dropdownWithLabel", "Title field is label (alias text → label). textColor / color / foregroundColor alias to "
                              "labelColor. options may be a comma/pipe-separated string (coerced to list)."},
        {"dropdown", kOptionsNote},
        {"radioGroup", kOptionsNote},
        {"slider", "Title field is label (alias text → label). textColor / color / foregroundColor alias to labelColor. "
                   "levels may be a comma/pipe string. valueMode synonyms: steps→discrete, log→curved; curveType: "
                   "log→logarithmic, sqrt→squareRoot."},
        {"pageJumpDropdown", "Title field is label (alias text → label)."},
        {"rtsp", "Stream map is streamUrlByValue; a bare URL string is coerced to {\"0\": url}. Aliases url / streamUrl / "
                 "rtspUrl become streamUrlByValue {\"0\": url}. actions → tapActions (single action map wrapped as list). "
                 "tapTrigger: fullArea|corner (synonyms full/icon/…)."},
        {"image", "Bitmap path is imagePath. Aliases: url / assetPath → imagePath (sets imageSource online/asset/local when "
                  "unset; kv2local:… → local). imageSource local uses Media library bytes; ferry via "
                  "kv2_transfer_layout_media / kv2_push_layout_media_to_peer / UI export (or kv2_save_layout imageAssets "
                  "paste); get_layout is shape-only (localMedia). Or use https online for URL sync. alignment uses "
                  "topLeft|…|bottomRight (textish left/right/top/bottom are normalized to "
                  "centerLeft/centerRight/topCenter/bottomCenter). fit synonyms: aspectFit→contain, "
                  "aspectFill/stretch→cover/fill. crop: {x,y,width,height} normalized 0–1 source rect; aliases "
                  "cropX/cropY/cropWidth/cropHeight → crop. Scale/focalX/focalY are zoom (not crop)."},
        {"text", "Foreground field is color (aliases textColor / foregroundColor → color). alignment: left|center|right "
                 "(alias textAlign; start/end/middle normalized). fontWeight aliases to bold. omit borderColor (opt-in "
                 "borders) for plain labels."},
    };
    // The loop does not stop at a match, so if a kind had two rows the later text would replace
    // the earlier one. Keep each kind to a single row and join several hints into one string.
    for (const auto &[name, text] : notes)
        if (kind == QLatin1String(name))
            entry["notes"] = text;
}

using AliasRow = std::pair<const char *, const char *>;

// The rows are text to read, not a lookup table: a left side may name several keys at once
// ("src/href/path"), use a wildcard ("state*Argb") or describe a value ("zIndex(double)"). Each
// left side becomes a key of a JSON object, so it must be unique or the later row overwrites the
// earlier. That is why the two alignment rows carry their value lists:
// "alignment(left|right|top|bottom)" is for image and "alignment(start|end|middle)" for text.
const QList<AliasRow> &catalogAliases()
{
    static const QList<AliasRow> rows = {
        {"textAlign", "alignment (text only)"},
        {"textColor", "color (text); labelColor (dropdownWithLabel/slider); native on button-like"},
        {"color", "textColor (button-like); labelColor (dropdownWithLabel/slider)"},
        {"foregroundColor", "textColor (button-like); color (text); labelColor (dropdownWithLabel/slider); native on "
                            "toggleButton"},
        {"stateLabels", "labels (toggleGroup only)"},
        {"labels", "stateLabels (toggleButton only)"},
        {"text", "label (popupMenu / dropdownWithLabel / pageJumpDropdown / slider)"},
        {"commandIdsOnEdge", "selectCommandIds (toggleGroup)"},
        {"selectCommandIds", "commandIdsOnEdge (toggleButton)"},
        {"pageId", "targetPageId (pageJumpButton)"},
        {"deviceId", "targetDeviceId (devicePanelButton)"},
        {"url", "streamUrlByValue (rtsp); imagePath (image)"},
        {"streamUrl", "streamUrlByValue (rtsp)"},
        {"rtspUrl", "streamUrlByValue (rtsp)"},
        {"assetPath", "imagePath (image)"},
        {"src/href/path", "imagePath (image)"},
        {"actions", "tapActions (rtsp)"},
        {"streamUrls", "streamUrlByValue (rtsp)"},
        {"title", "text or label (by type)"},
        {"name/caption", "text or label (by type)"},
        {"suffix", "valueSuffix (slider)"},
        {"displayLabel", "displayLabels"},
        {"orientation", "vertical (slider) / horizontal (radioGroup)"},
        {"gray/grey", "grayscale (image)"},
        {"cropX/cropY/cropWidth/cropHeight", "crop (image)"},
        {"bg/bgColor/background", "backgroundColor"},
        {"mpvOptions(map|list)", "string"},
        {"zIndex(double)", "int"},
        {"alignment(left|right|top|bottom)", "centerLeft|centerRight|topCenter|bottomCenter (image only)"},
        {"style.*", "hoisted to top-level (color/fontSize/bold/…)"},
        {"buttonType(flat|filled|…)", "text|elevated"},
        {"imageSource(network|url|…)", "online|asset|local"},
        {"options/labels(comma|pipe string)", "string[]"},
        {"fontWeight", "bold (bool)"},
        {"tapTrigger(full|icon|…)", "fullArea|corner (rtsp)"},
        {"alignment(start|end|middle)", "left|right|center (text)"},
        {"state*Argb", "List<int?> (hex ok; single value wrapped)"},
        {"tapActions/items(single map)", "[{…}]"},
        {"valueMode(steps|log|…)", "discrete|curved|linear"},
        {"curveType(log|sqrt|…)", "logarithmic|squareRoot"},
        {"opacity(50%|50)", "0–1"},
        {"groupIndexValues", "map values coerced to int"},
    };
    return rows;
}

// The document's own copy: without the curve entry, and three values
// worded without "only".
Json documentAliases()
{
    // Starts as an explicit empty object so that the result is an object whatever rows are
    // skipped. The shared table itself is not touched, and the catalogue keeps the full wording.
    Json out = Json::object();
    for (const auto &[alias, meaning] : catalogAliases()) {
        const QString key = QString::fromUtf8(alias);
        // Matched by the start of the key, up to and including the bracket, so the value list
        // inside the brackets can change without breaking the test. Renaming the part before the
        // bracket would bring the row back into the document without any error.
        if (key.startsWith(QLatin1String("curveType(")))
            continue;
        // Decoded as UTF-8, not Latin-1, because rows contain characters such as the ellipsis in
        // "hoisted to top-level (color/fontSize/bold/…)", which would otherwise turn into several
        // wrong characters.
        QString value = QString::fromUtf8(meaning);
        // Only these three rows are reworded: "labels (toggleGroup only)" becomes "labels
        // (toggleGroup)", "stateLabels (toggleButton only)" becomes "stateLabels (toggleButton)",
        // and the image alignment row ends in "(image)". The textAlign row keeps its "(text
        // only)", since its key matches none of the tests.
        if (key == QLatin1String("stateLabels") || key == QLatin1String("labels")
            || key.startsWith(QLatin1String("alignment(left")))
            value.replace(QLatin1String(" only)"), QLatin1String(")"));
        out[alias] = value;
    }
    return out;
}

} // namespace

// Hands out the one static list by reference, so a caller may keep the reference but must copy the
// list before reordering it.
const QStringList &layoutComponentKinds()
{
    return catalogueKindOrder();
}

// This is the model's own list in the model's order. The catalogue sorts a copy of it, so the two
// orders differ.
const QStringList &layoutCommonHonoredFields()
{
    return layout::UIComponent::commonKeys();
}

// Passes the model's answer straight through, including none for an unknown kind. Callers with a
// name from outside have to test the result before using it.
std::optional<QStringList> layoutHonoredFields(const QString &kind)
{
    return layout::componentKeys(kind);
}

// Combines the model's key sets, the per-kind notes and the full alias table. The closing
// "toggleButton" text is a separate top-level entry, in addition to the one for that kind under
// "byType".
Json layoutHonoredFieldsCatalog()
{
    Json byType = Json::object();
    for (const QString &kind : layoutComponentKinds()) {
        // Dereferenced without a test because the kind comes from the fixed list above. The double
        // braces make an object with one member, "honored", to which addKindExtras then adds its
        // keys.
        Json entry{{"honored", sortedByCodeUnits(*layoutHonoredFields(kind))}};
        addKindExtras(entry, kind);
        // Stored by copy, so the extras have to be in the entry before this line.
        byType[kind.toStdString()] = entry;
    }
    // Unlike documentAliases, this map takes each row as it stands, with the curveType row and the
    // word "only" left in.
    Json aliases = Json::object();
    for (const auto &[alias, meaning] : catalogAliases())
        aliases[alias] = meaning;
    // The common keys are listed on their own here and are also part of each kind's "honored"
    // list, so a reader can use a single kind's entry without merging the two.
    return Json{{"common", sortedByCodeUnits(layoutCommonHonoredFields())},
                {"byType", byType},
                {"aliases", aliases},
                {"toggleButton", "State machine: display = stateLabels[activeIndex] (default A/B/C standalone, A/B in "
                                 "grids). Edges = stateValues + commandIdsOnEdge. pressAndHold: requires exactly 2 states; "
                                 "down=edge0 / up-cancel=edge1 (PTZ start/stop); extra states are clamped on load/patch. "
                                 "Do not set text/textColor — they are ignored. Alias: labels → stateLabels."}};
}

// Fills the component section first, as it is the longest, and then places it among the other
// sections. Some key lists come from the model and follow it by themselves, while others are
// written out here and need an edit whenever the model's fields change.
Json layoutFieldsDocument()
{
    Json component = Json::object();
    // Written by hand and independent of layoutCommonHonoredFields(), whose sorted list appears
    // separately under honoredFields.common. A change to the model's common keys does not reach
    // this array.
    component["common"] = Json::array({"id", "type", "x", "y", "width", "height", "zIndex", "commandId", "macroId",
                                       "variableId", "groupIndexValues", "customValueMappings", "overrideCommandId"});
    component["commandIdNote"] =
        "commandId on a cell fires that LayoutCommand as-is on tap. It does NOT make {{selectedValue}} / {{rowIndex}} "
        "resolve — those need a ButtonGroup (sharedCommandId + commandTemplate / indexMappings). Prefer "
        "create_component_grid / add_group for matrix UIs; use bare commandId only for fixed payloads.";
    // Keeps the catalogue order, as a JSON array preserves the order of its elements.
    component["types"] = layoutComponentKinds();
    // Embeds the whole catalogue, so its byType lists are the complete ones to check a key
    // against. The per-kind arrays that follow are shorter guides.
    component["honoredFields"] = layoutHonoredFieldsCatalog();
    // Taken from the model, so it follows the button's fields without an edit here. The result is
    // dereferenced unchecked, which holds as long as "button" stays a kind the model knows; the
    // same goes for toggleGroup and popupMenu below.
    component["button"] = *layout::componentOwnKeys(QStringLiteral("button"));
    component["buttonNote"] =
        "foregroundColor / color alias to textColor (ignoredKeys). labelOutline (bool, default false) draws a text stroke "
        "— opt-in when fill makes the label hard to read. labelOutlineColor (ARGB int, optional) overrides auto "
        "black/white stroke; omit for auto contrast.";
    // A hand-written list. It must not name text or textColor, because the note that follows tells
    // agents those two are ignored on this kind.
    component["toggleButton"] = Json::array({"stateLabels", "stateValues", "commandIdsOnEdge", "foregroundColor",
                                             "backgroundColor", "stateBackgroundArgb", "stateForegroundArgb", "fontSize",
                                             "bold", "italic", "underline"});
    component["toggleButtonNote"] = "Display = stateLabels[i] (default A/B/C). text/textColor ignored (ignoredKeys on "
                                    "mutate). Alias: labels → stateLabels. inspect_components returns displayLabel.";
    component["toggleGroup"] = *layout::componentOwnKeys(QStringLiteral("toggleGroup"));
    component["toggleGroupNote"] = "Segment titles = labels[] (not stateLabels). Alias: stateLabels → labels on "
                                   "add/update. Reverse alias labels → stateLabels is toggleButton-only.";
    component["popupMenu"] = *layout::componentOwnKeys(QStringLiteral("popupMenu"));
    component["popupMenuNote"] = "Title is label (alias text → label).";
    // A short hand-written list that repeats variableId from the common keys, since that is the
    // field that binds the control to its selection.
    component["dropdown"] = Json::array({"options", "displayLabels", "variableId"});
    component["dropdownWithLabel"] = Json::array({"options", "displayLabels", "label", "labelColor", "valueColor",
                                                  "backgroundColor", "shape", "borderRadius", "fontSize", "bold",
                                                  "italic", "underline", "labelOutline", "labelOutlineColor"});
    // Uses color, not textColor, for the foreground, matching the text kind's note and the alias
    // row that maps textColor to color.
    component["text"] = Json::array({"text", "fontSize", "color", "alignment", "borderColor", "backgroundColor"});
    component["textLabelTip"] = "Borders are opt-in: omit borderColor (or 0) for plain labels. alignment: "
                                "left|center|right (alias textAlign).";
    // The document therefore carries two alias maps: this reworded one, and the full one at
    // component.honoredFields.aliases, which still has the curveType row. A new row in
    // catalogAliases reaches both.
    component["aliases"] = documentAliases();
    component["ignoredKeys"] =
        "add/update/batch/grid mutators strip unhonored fields and return ignoredKeys:[{key,reason}]. All-ignored update "
        "patches error with empty_effective_patch (no epoch bump). Patches that only strip stale footguns already on the "
        "stored component succeed and set cleanupOnly:true. type/id are immutable on update (immutable_component_type).";

    Json doc = Json::object();
    doc["convention"] = Json{
        {"toolArgs", "snake_case (device_id, page_id, command_id, dry_run)"},
        {"layoutJson", "camelCase (commandId, variableId, canvasWidth, …)"},
        {"partialOk", "Granular add_* tools accept partial objects and fill defaults; kv2_save_layout requires a complete "
                      "LayoutModel (including layoutKitId-stamped commands — omit them and the save is refused unless "
                      "allow_drop_kit_commands:true)."}};
    doc["related"] = Json{{"playbook", "kelzo://kv2/agent-playbook"},
                          {"templates", "kelzo://kv2/group-template-grammar"},
                          {"design", "kelzo://kv2/design"},
                          {"liveExamples", "kv2_get_command / kv2_inspect_components / kv2_get_layout"}};
    // canvasWidth and canvasHeight are listed here and again under the page keys. The
    // canvasDualWrite text explains that pairing, so the two key lists and that text have to be
    // changed together.
    doc["layout"] = Json{
        {"keys", Json::array({"version", "name", "canvasWidth", "canvasHeight", "infiniteCanvasMode", "pages", "variables",
                              "commands", "macros", "buttonGroups", "commandFolders", "commandOrder", "metadata",
                              "lastModifiedEpochMs"})},
        {"canvasDualWrite", "layout.canvasWidth/Height AND pages[].canvasWidth/Height. kv2_update_layout / update_page / "
                            "add_page / scale_layout auto-sync in the common cases — see agent-playbook."},
        {"infiniteCanvasMode", "bool, default false (defined document). true = infinite workspace. Long scroll: keep false "
                               "and set a tall canvasHeight; use metadata.canvasGuides for fold. See agent-playbook "
                               "infiniteVsDefinedCanvas."},
        {"metadata", Json{{"designTarget", "Object {id,label,width,height} or bare id string. kv2_update_layout expands "
                                           "strings; prefer target_id on add_page/scale or pass target_id on "
                                           "review/verify."}}}};
    doc["page"] = Json{{"keys", Json::array({"id", "name", "canvasWidth", "canvasHeight", "components"})},
                       {"canvasNote", "Page canvas is the document frame (defined mode). Grow height for long scrolling "
                                      "pages; tools sync it with layout canvas when resizing in the usual paths."}};
    // The "defaults" are documentation only. Changing http or custom here alters what agents read,
    // not what a new command gets.
    doc["command"] = Json{
        {"keys", Json::array({"id", "name", "type", "protocol", "target", "port", "payload", "payloadString", "payloadFormat",
                              "httpMethod", "httpHeaders", "requestTimeout", "connectionStrategy", "tcpTransportProfile",
                              "folderId", "commandKey"})},
        {"defaults", Json{{"protocol", "http"}, {"type", "custom"}}},
        {"note", "type=device is for firmware-managed refs; agents usually use type=custom. payloadString may contain {{…}} "
                 "tokens, but kv2_execute_command never expands them — templates resolve only via a ButtonGroup + "
                 "kv2_execute_group_command (or at runtime tap). Do NOT author one standalone templated command per "
                 "dropdown cell; share one commandTemplate through a group. See kelzo://kv2/group-template-grammar."}};
    // Copies the finished section into the document. Anything added to component after this line
    // would not appear in the result.
    doc["component"] = component;
    doc["variable"] = Json{{"keys", Json::array({"id", "name", "type", "value", "pageId", "componentId"})},
                           {"types", Json::array({"string", "number", "boolean", "list"})}};
    doc["buttonGroup"] = Json{{"keys", Json::array({"id", "name", "componentIds", "childType", "commandTemplate",
                                                    "indexMappings", "gridColumns", "sharedCommandId", "sharedVariableId",
                                                    "customValueMappings", "optionsList", "optionsDisplayLabels",
                                                    "originalLayouts", "protocol", "target", "port"})}};
    // The double braces matter: they give an object with one member, {"keys": [...]}. With single
    // braces the same content would become a two-element array, ["keys", [...]].
    doc["macro"] = Json{{"keys", Json::array({"id", "name", "steps"})}};
    return doc;
}

// Builds and serialises the whole document on each call, with no cache, so a caller that needs the
// text often should keep it.
QString layoutFieldsDocumentText()
{
    return toJsonText(layoutFieldsDocument());
}

} // namespace kelzo
