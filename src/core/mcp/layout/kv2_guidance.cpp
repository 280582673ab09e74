/*
 * Builds the JSON reference documents that tell an MCP agent how to design, edit and check kv2
 * layouts. Almost all of the content is fixed text; what varies is the built-in design target list
 * and the preset list handed to the playbook. Small private helpers each assemble one section, and
 * kv2DesignContract joins them with the serialised targets. Each call fills a new value from
 * locals, so nothing is cached and the builders can run in any order. The documents name one
 * another's keys and repeat the same tool defaults, so a rename or changed default has to be
 * carried through all of them.
 */
#include "core/mcp/layout/kv2_guidance.h"

#include "core/layout/design/design_targets.h"

namespace kelzo {

namespace {

// Turns the enum into the word published as targetClass. The pc case breaks out to the final
// return, so a value outside the listed enumerators also comes back as "pc" and the function has a
// result on every path.
QString guideTargetClassName(layout::DesignTargetClass targetClass)
{
    // Leaving out a default label lets compilers that check enum switches warn when an enumerator
    // is added. Until it gets its own case here, such a class would be reported as "pc".
    switch (targetClass) {
    case layout::DesignTargetClass::tablet: return QStringLiteral("tablet");
    case layout::DesignTargetClass::phone: return QStringLiteral("phone");
    case layout::DesignTargetClass::pc: break;
    }
    return QStringLiteral("pc");
}

// Turns a braced list of literals into a JSON array of strings, one element per comma-separated
// item. Adjacent literals without a comma are joined by the compiler, which is how long items span
// several source lines. A comma dropped between two items therefore merges them silently into one
// entry, and a stray comma splits one sentence in two.
Json guideTexts(std::initializer_list<const char *> items)
{
    // Starting from an explicit array makes an empty list serialise as [], where a
    // default-constructed Json would come out as null.
    Json out = Json::array();
    for (const char *item : items)
        out.push_back(item);
    return out;
}

// Opaque white as an ARGB integer, 4294967295. That is above the signed 32-bit maximum of
// 2147483647, so the constant is 64 bits wide; narrowed to a 32-bit int it would normally be
// written as -1, and readers would no longer see a positive colour.
constexpr qint64 kGuideWhite = 0xFFFFFFFFLL;

// The palette for labels and fills on the live canvas. It uses the same key names as
// guideColorScale, so the two are told apart only by the section they are published under, and the
// note text carries the warning against mixing them.
Json guideRuntimeTheme()
{
    Json out = Json::object();
    out["mode"] = "dark";
    out["note"] = "Live canvas palette. Author fg/bg for this theme — do not copy light colorScale background/onBackground or labels "
                  "will be dark-on-dark.";
    // The LL suffixes keep these values in 64-bit signed integers, so they are published as plain
    // positive decimals: 0xFF2196F3 below becomes 4280391411.
    out["background"] = 0xFF000000LL;
    // The top byte is alpha: 0xDE is 222 of 255, so the surface is black at about 87 percent
    // opacity, unlike the fully opaque background above.
    out["surface"] = 0xDE000000LL;
    out["primary"] = 0xFF2196F3LL;
    out["secondary"] = 0xFF9E9E9ELL;
    out["error"] = 0xFFF44336LL;
    // One foreground colour serves all five roles because the backgrounds they sit on are dark or
    // saturated. A role that needs another colour has to leave this list and get its own
    // assignment.
    for (const char *key : {"onBackground", "onSurface", "onPrimary", "onSecondary", "onError"})
        out[key] = kGuideWhite;
    return out;
}

// The light counterpart of the runtime palette, with matching primary, secondary and error values.
// What differs is the background and surface pair together with the text colours drawn on them.
Json guideColorScale()
{
    Json out = Json::object();
    out["primary"] = 0xFF2196F3LL;
    out["secondary"] = 0xFF9E9E9ELL;
    out["background"] = kGuideWhite;
    out["surface"] = 0xFFF5F5F5LL;
    out["error"] = 0xFFF44336LL;
    out["onPrimary"] = kGuideWhite;
    out["onSecondary"] = kGuideWhite;
    // Near-black text works on the white background set above. Put on the black background of the
    // runtime theme, 0xFF212121 would be almost invisible, which is the dark-on-dark case the
    // theme note warns about.
    out["onBackground"] = 0xFF212121LL;
    out["onSurface"] = 0xFF212121LL;
    out["onError"] = kGuideWhite;
    return out;
}

// Explains how text components are styled, with the emphasis on borders: a null, omitted or zero
// borderColor all mean no border, so a visible box needs a non-zero ARGB value.
Json guideTextComponents()
{
    Json out = Json::object();
    out["defaultBorder"] = "Borders are opt-in. When borderColor is null/omitted (or ARGB 0), runtime draws no border. Edit mode may "
                           "show a soft hairline for hit-box visibility; that outline is not persisted.";
    out["labelWithoutBox"] = "Plain labels/headings: omit borderColor (or set 0). Do not add a gray stroke “to be safe” — agents "
                             "should leave chrome clean. backgroundColor may stay null.";
    out["optInBorder"] = "Set a non-zero borderColor ARGB only when a visible box is wanted in operation mode.";
    out["colorFields"] = "Text uses top-level ARGB ints: color (foreground), borderColor, backgroundColor — not nested under style. "
                         "Aliases: textColor / foregroundColor → color on add/update.";
    out["alignment"] = "text.alignment: left|center|right (default left). Alias: textAlign → alignment on add/update.";
    // The sample obeys the rules stated above it: colour sits at the top level, borderColor is
    // left out, and the foreground is the white that the runtime theme uses for onBackground. Each
    // inner brace pair starts with a string, which is what makes the outer braces build an object
    // and not an array.
    out["exampleLabel"] = Json{{"type", "text"}, {"text", "Outputs"}, {"fontSize", 16}, {"color", kGuideWhite}, {"alignment", "center"}};
    return out;
}

// Pairs the written contract for a toggle with a three-state sample. The sample carries no text or
// textColor, since the contract says those keys are ignored.
Json guideToggleButton()
{
    Json example = Json::object();
    example["type"] = "toggleButton";
    example["stateLabels"] = guideTexts({"HPF", "LPF", "OFF"});
    // The three lists are read by the same state index, so they must stay equally long. Index 1,
    // for example, gives the label "LPF", the value "1" and the second command slot. The values
    // are strings, not numbers.
    example["stateValues"] = guideTexts({"0", "1", "2"});
    // Explicit nulls keep one slot per state while binding no command to it. An empty array would
    // lose the visible link between a slot and its state.
    example["commandIdsOnEdge"] = Json::array({nullptr, nullptr, nullptr});
    example["x"] = 0;
    example["y"] = 0;
    example["width"] = 80;
    example["height"] = 40;
    return Json{{"contract", "State machine, not a labeled on/off button. Visible label = stateLabels[activeIndex] (default A/B/C "
                             "standalone, A/B in grids). Edges: stateValues + commandIdsOnEdge. text/textColor are ignored "
                             "(reported in ignoredKeys)."},
                {"example", example}};
}

// Describes variable binding in two layers: objectModel defines the parts and who reads or writes
// them, while the top-level entries say which tool or field to use for each kind of widget. The
// radio grid example at the end ties the two together.
Json guideReactiveLayouts()
{
    Json model = Json::object();
    model["variable"] = "A named value in layout.variables[] (id, name, type, value). One variable can drive many components. It is "
                        "not a UI widget; widgets point at it.";
    model["componentBinding"] = "Button / dropdown / toggle / radioGroup / slider store variableId. That id must exist in "
                                "layout.variables. On interaction the component reads/writes that variable.";
    model["buttonSelection"] = "Buttons also store selectionValue. Tap → write selectionValue into the bound variable. Highlight when "
                               "variable.value == selectionValue. No macro required.";
    // This states the precedence an agent needs when both ids are present: the group's
    // sharedVariableId wins over the variableId of a member cell. The same rule is what lets the
    // example grid name its variable once.
    model["buttonGroup"] = "ButtonGroup.sharedVariableId overrides per-cell variableId for members (radio matrix / shared dropdown "
                           "row). kv2_create_component_grid with shared_variable_id sets this and for buttons sets selectionValue "
                           "to each cell index.";
    model["commands"] = "payloadString / templates may reference {{var:variableId}}. Resolved at execute time from live value then "
                        "persisted.";
    model["tapActions"] = "RTSP/popup LayoutActionItem may set setVariableId + setVariableValue on pick — also not a macro step.";
    // The order of lookup matters here. An id that exists in the layout goes to the live variable;
    // any other id becomes a macro context key, so a misspelt layout id is described as creating
    // scratch data and not as raising an error.
    model["macroSetVariableStep"] =
        "Macro setVariable steps run when the macro runs. Destination may be a layout variable (live UI via VariableManager) or a "
        "macro-scoped variable (per-run scratch for placeholders). If the id exists as a layout var it writes there; otherwise it "
        "writes/invents a macro context key (compat). Copy needs a resolvable setVariableSourceId (layout then context). Operation "
        "copy + setVariableSourceId copies one variable into another (e.g. fan wall_source → p1_tv1…p1_tvN). Do NOT use macros only "
        "for radio selection — bind components with variableId + selectionValue instead.";
    model["agentWrite"] = "kv2_set_variable upserts the variable object and live-pushes when a page is open. Components keep their "
                          "bindings; only the value changes.";

    Json out = Json::object();
    out["overview"] = "UI state is driven by layout variables. Components bind via variableId (or a ButtonGroup sharedVariableId). "
                      "Changing a variable (tap or kv2_set_variable) updates highlights / text / dropdown selection without "
                      "rewriting components.";
    // Assignment stores a copy, so the model has to be complete by this point; entries added to
    // the local afterwards would not reach the result. The other nested sections are filled before
    // they are attached for the same reason.
    out["objectModel"] = model;
    out["tools"] = "kv2_list_variables / kv2_get_variable to inspect; kv2_set_variable to persist and update live UI when a page is "
                   "open (liveUpdated in the result); kv2_seed_dropdown_selection for dropdown option seeds; "
                   "kv2_create_component_grid with shared_variable_id for radio button matrices or shared dropdowns; "
                   "kv2_inspect_components for which objects bind to which variable (effective variableId, selectionValue, "
                   "selected/active).";
    out["buttons"] = "Set variableId + selectionValue (string). On tap the button writes selectionValue into the variable; it "
                     "highlights when variable == selectionValue (and variableShowSelected). activeValue highlights without being "
                     "the selection model. For mutual exclusion, put buttons in one ButtonGroup with sharedVariableId and distinct "
                     "selectionValue per cell (create_component_grid does this with selectionValue=index).";
    out["dropdowns"] = "Bind variableId; options hold wire values. Prefer displayLabels of equal length. Shared dropdowns: one "
                       "shared_variable_id on the grid/group.";
    // The double braces are literal template syntax for the reader. No code here substitutes them,
    // so they reach the agent exactly as typed.
    out["placeholders"] = "Command/macro payloads may use {{var:variableId}}; dropdowns/sliders inject {{selectedValue}} live; "
                          "buttons and other non-injecting controls may set customValueMappings.selectedValue as a static override "
                          "for the same templates. execute_group_command resolves live-first then persisted.";
    // Two rows by two columns give four cells with indexes 0 to 3, and the grid tool is described
    // as using the index as selectionValue. The explanatory text below quotes both the count and
    // the range "0" to "3", so it must change with these numbers.
    Json args = Json::object();
    args["cell_type"] = "button";
    args["rows"] = 2;
    args["columns"] = 2;
    args["shared_variable_id"] = "route_sel";
    args["shared_command_id"] = "cmd_route";
    // Setting route_sel to "1" selects the cell with index 1, the second one. The value is quoted
    // because selectionValue is a string, and the variable name must match shared_variable_id in
    // the arguments above.
    out["exampleRadioGrid"] = Json{
        {"tool", "kv2_create_component_grid"},
        {"args", args},
        {"then", "kv2_set_variable {id:\"route_sel\", value:\"1\"} selects cell 1; kv2_inspect_components then shows selected:true "
                 "on that member."},
        {"relationship", "route_sel is one variable object; the four buttons share it through the group and differ only by their "
                         "selectionValue, \"0\" to \"3\"."}};
    return out;
}

// Collects the working rules for canvas size, checks after edits and design targets. The booleans
// come first for programs to test, and the prose entries explain the consequences.
Json guideGuidance()
{
    Json out = Json::object();
    // These flags and the closing note say the same thing in two forms: targets guide and do not
    // limit. Changing one without the other would give the agent contradictory advice.
    out["canvasAdaptive"] = true;
    out["overflowAllowed"] = true;
    out["scrollingZoomCompensation"] = true;
    // Sorts the review results into signals to act on first and noise to ignore. The same field
    // names recur in the verify advice of the easy mode guide and the playbook, so a renamed
    // summary field has to be updated there as well.
    out["afterEdits"] =
        "Call kv2_review_layout after batch component/grid edits. Check summary.hasBrokenControls / rule=brokenControl, "
        "summary.hasIntegrityIssues (missingCommand/Macro/Variable/Page, stale groups), summary.hasTextMayClip / rule=textMayClip, "
        "and summary.hasInteractiveCollisions / rule=interactiveCollision (tappable hit-area overlaps) FIRST. Do not treat "
        "byRule.componentOverlap / passiveOverlapCount as a page-clean signal — that is suggestion-level stacking noise. "
        "summary.hasOverlaps mirrors hasInteractiveCollisions. Fix with kv2_batch_remove_components / recreate or "
        "kv2_update_component using fix.patchExample when present.";
    // Two separate overrides are named here, one for components that would become placeholders and
    // one for dropping kit commands. Passing the first is not described as granting the second.
    out["brokenControls"] =
        "type=placeholder cells render as Broken control on canvas. Usually from kv2_save_layout with invalid component JSON "
        "(lenient recovery). Prefer granular add/update/batch (they reject). save_layout refuses wouldBecomeBroken unless "
        "allow_broken_controls:true, and refuses dropping layoutKitId-stamped kit commands unless allow_drop_kit_commands:true. "
        "Review/inspect list remove + recreate actions from placeholderRaw.";
    out["referenceIntegrity"] = "kv2_review_layout checks command/macro/variable/page refs and group membership against the layout "
                                "library (not device-only commands). Dead refs are concern-level with clear/patch hints.";
    out["textMayClip"] = "Best-effort Latin metrics for text, buttons, dropdowns, radios, sliders, toggles, page-jump, popup. Short "
                         "≤2-char button labels are skipped. dropdownWithLabel fonts are fixed at runtime (11/12) and are not "
                         "changed by kv2_scale_layout scale_fonts.";
    out["resizeToTarget"] = "Use kv2_scale_layout with target_id (mode fit|fill|stretch) to mechanically scale geometry + canvas + "
                            "originalLayouts. Optional scale_fonts. dry_run first. Does not reflow columns — follow with review + "
                            "kv2_batch_update_components for local fixes.";
    // Because the size is stored on the layout and on each page, and the editor reads the page
    // copy, changing only the layout value would leave the visible canvas as it was. The playbook
    // repeats this rule in short form under the same key.
    out["canvasDualWrite"] =
        "Canvas size lives in TWO places: layout.canvasWidth/Height and each page.canvasWidth/Height. The editor sizes the visible "
        "canvas from the current page. Auto-sync: kv2_update_layout canvas patches all pages; kv2_update_page syncs layout when "
        "single-page or sync_layout_canvas:true; kv2_add_page stamps layout when empty/sole page; kv2_scale_layout updates both. "
        "Avoid hand-editing only one level via save_layout.";
    out["deviceGuidesOptIn"] = "Editor device frames (metadata.canvasGuides.deviceIds) are opt-in fold overlays — not the document "
                               "size. Defaults: no frames. phone_portrait / phone_landscape / iPad / PC ids are available. A "
                               "visible blue frame does not mean canvasWidth matches; resize canvas or kv2_scale_layout to the "
                               "target.";
    // The two modes give opposite advice for a control below the canvas edge: in defined mode the
    // canvas must grow first, while in infinite mode the size is no bound. Device guides mark the
    // first screen in either case.
    out["infiniteVsDefinedCanvas"] =
        "layout.infiniteCanvasMode (default false = defined). Defined: grid ends at canvasWidth×canvasHeight — that is the full "
        "document frame (grow height for long scrolling pages). Guides mark fold/first screen only. Infinite: grid follows the "
        "view; canvas size is not a bound. Do not place controls past a fold-sized defined canvas — resize the document or enable "
        "infiniteCanvasMode.";
    // The phrase "this resource" relies on kv2DesignContract publishing the targets list next to
    // this guidance. Moving the section into another document would leave that reference pointing
    // at nothing.
    out["designTargetRequired"] =
        "Set layout.metadata.designTarget to a target id string or {id,label,width,height} object (or pass target_id on add_page / "
        "review / verify / scale) so rules use the intended safe insets / touch sizes. kv2_update_layout merges metadata and expands "
        "bare ids. Without it, tools infer from canvas size via nearestDesignTarget — often wrong after a partial resize. List ids "
        "via kv2_list_design_targets or this resource.";
    out["note"] = "Design targets provide guidance, not hard constraints. Users can overflow the canvas and compensate with "
                  "scrolling/zoom.";
    return out;
}

} // namespace

// Serialises one design target under the key names agents see, which do not all match the C++
// members. It has external linkage, unlike the helpers above, and kv2DesignContract calls it once
// per built-in target.
Json kv2DesignTargetJson(const layout::DesignTarget &target)
{
    Json out = Json::object();
    out["id"] = target.id;
    out["label"] = target.label;
    out["targetClass"] = guideTargetClassName(target.targetClass);
    // Only portrait is tested, so any other orientation value is written as "landscape".
    out["orientation"] = target.orientation == layout::DesignOrientation::portrait ? "portrait" : "landscape";
    // The casts fix the JSON type of the measurements as floating point whatever arithmetic type
    // the members have, so width, height, insets and touch size are all published alike.
    out["width"] = double(target.width);
    out["height"] = double(target.height);
    out["dimensions"] = target.dimensions();
    // The single safeMargin value is published under the plural key safeInsets, as one number and
    // not an object with a value per side.
    out["safeInsets"] = double(target.safeMargin);
    out["minTouchTarget"] = double(target.minTouchTarget);
    return out;
}

// Assembles the whole design document: targets, both palettes, type and spacing scales, then the
// sections from the private helpers. Several texts refer to sibling keys such as runtimeTheme and
// colorScale, so those key names are part of the content.
Json kv2DesignContract()
{
    Json targets = Json::array();
    for (const layout::DesignTarget &target : layout::builtInDesignTargets())
        targets.push_back(kv2DesignTargetJson(target));
    Json typeScale = Json::object();
    // The braced list compiles only if all its elements have one type, here a pair of const char
    // pointer and double. Writing 34 in place of 34.0 would make that pair hold an int and break
    // the type deduction.
    for (const auto &[key, size] : {std::pair{"display", 34.0}, std::pair{"headline", 24.0}, std::pair{"title", 20.0},
                                    std::pair{"subtitle", 16.0}, std::pair{"body", 14.0}, std::pair{"caption", 12.0},
                                    std::pair{"overline", 10.0}})
        typeScale[key] = size;
    Json out = Json::object();
    out["targets"] = targets;
    out["runtimeTheme"] = guideRuntimeTheme();
    out["colorScale"] = guideColorScale();
    // Placed beside the light palette so that a reader who looks only at colorScale still learns
    // that live labels and fills take their colours from runtimeTheme.
    out["colorScaleNote"] = "colorScale is abstract/print-export (light). The live canvas is dark — author labels and fills using "
                            "runtimeTheme, not colorScale.background / onBackground.";
    out["typeScale"] = typeScale;
    out["spacingRhythm"] = Json::array({4.0, 8.0, 12.0, 16.0, 24.0, 32.0, 48.0});
    out["textComponents"] = guideTextComponents();
    out["toggleButton"] = guideToggleButton();
    out["reactiveLayouts"] = guideReactiveLayouts();
    out["guidance"] = guideGuidance();
    return out;
}

// Builds the short entry guide: what to read first, what to do and avoid, which defaults apply and
// where to go next. It takes no input, so its content is the same on every call.
Json kv2EasyModeGuide()
{
    Json out = Json::object();
    out["readFirst"] = guideTexts({"kv2_list_page_templates — catalog of well-exercised page shapes",
                              "kv2_apply_page_template kind=shape + template_id — preferred START exemplar (matrix/NVR/meeting/IPTV "
                              "chrome with active variables)",
                              "Also kind blank|kit|matrix (matrix alias kv2_compose_matrix_page)",
                              "prompts/get kv2_page_shape (shape START recipe)",
                              "prompts/get kv2_matrix_dropdown (parametric HDMI grid)",
                              "prompts/get kv2_insert_preset (widget chrome: D-pad, mosaic…)",
                              "prompts/get kv2_import_kit (vendor command packs)",
                              "prompts/get kv2_fix_and_verify (after edits)"});
    // The steps are separate array items, but several are alternatives and not a sequence: the
    // START lines offer different ways to begin, and the later lines apply whichever one was used.
    out["do"] = guideTexts({"kv2_list_devices → pick isKv2LayoutSurface=true; prefer tag DISPOSABLE/DEMO",
                       "START (learn a good layout): kv2_list_page_templates → kv2_apply_page_template {device_id, kind:shape, "
                       "template_id}",
                       "START (blank/kit/matrix): kv2_apply_page_template {device_id, kind} (target newPage|pageId|fresh)",
                       "Matrix oneshot: kind=matrix rows/columns (alias kv2_compose_matrix_page)",
                       "Or stepwise: kv2_add_page (target_id pc_1080) → kv2_batch_add_commands → kv2_create_component_grid (omit "
                       "width/height — per-cell, auto-fits) → seed → verify",
                       "Chrome: kv2_insert_component_preset (dry_run DEFAULT true)",
                       "Kits via template: kv2_apply_page_template kind=kit + kit_id; UI Manage Kit \"Import to page\" = same "
                       "canvas+library seed; raw kv2_import_layout_kit remains power-user",
                       "kv2_verify_layout — gate on hasInteractiveCollisions / hasBrokenControls / hasIntegrityIssues / "
                       "hasBindingBlunders (include_overview defaults false); always pass page_id when dirty",
                       "Preview templates: kv2_execute_group_command execute:false",
                       "Flat ids: page_id / command_id / group_id / first_component_id on concise mutator results",
                       "Extended tools (not in tools/list): mcp_search_tools → mcp_describe_tool → mcp_invoke_readonly_tool | "
                       "mcp_invoke_tool",
                       "Full layout JSON: kv2_get_layout response_format:detailed (localMedia shape only — ferry via "
                       "kv2_transfer_layout_media / kv2_push_layout_media_to_peer / UI)"});
    // Most of these prohibitions rest on one fact: tokens such as {{selectedValue}} are resolved
    // through a group. One shared command can then serve a whole grid, where an 8 by 8 matrix
    // written cell by cell would need 64.
    out["never"] = guideTexts({"One command per cell / permutation of a matrix — use ONE shared command with {{selectedValue}}/{{index}} + "
                          "kv2_create_component_grid",
                          "One standalone templated command per dropdown cell",
                          "kv2_execute_command to preview {{selectedValue}} / index tokens",
                          "Treat byRule.componentOverlap as a page-clean signal",
                          "Copy light colorScale for live UI — use runtimeTheme (dark)",
                          "Stop after kv2_import_layout_kit — kits are command packs, not done"});
    out["fromDeviceSpec"] = guideTexts({"Extract wire verbs from the PDF/API — usually a handful of templates, not N×M concrete payloads",
                                   "kv2_batch_add_commands with those shared templates ({{selectedValue}}, {{index}}, {{rowIndex}}, "
                                   "…)",
                                   "kv2_create_component_grid / kv2_insert_component_preset with shared_command_id",
                                   "kv2_seed_dropdown_selection → kv2_verify_layout → kv2_apply_review_fixes if needed"});
    // The value types are mixed on purpose of reading: the first entry is a real boolean, while
    // the others are sentences. A consumer cannot treat every value here as a flag. Dotted keys
    // name a tool and its argument in one flat key, not a nested object.
    Json defaults = Json::object();
    defaults["dry_run_most_mutators"] = false;
    defaults["kv2_apply_review_fixes.dry_run"] = "DEFAULT TRUE — omit or true to preview; dry_run:false to save";
    defaults["kv2_insert_component_preset.dry_run"] = "DEFAULT TRUE";
    defaults["kv2_import_layout_kit.dry_run"] = "DEFAULT TRUE";
    // This default also appears in the playbook under the batchShapes entry for the same tool. The
    // two texts are independent literals, so nothing keeps them equal except editing both.
    defaults["kv2_batch_remove_components.dry_run"] = "DEFAULT TRUE";
    defaults["include_overview"] = "kv2_review_layout and kv2_verify_layout default false (pass true for ASCII/text map)";
    defaults["response_format"] = "kv2_get_layout and many mutators default concise; pass detailed for full maps";
    out["defaults"] = defaults;
    Json layers = Json::object();
    layers["widgetGroups"] = "kv2_list_component_presets / kv2_insert_component_preset — geometry-first chrome (D-pad, transport, "
                             "tv_mosaic_1plus3).";
    // The pointer to layoutKits.afterImport names a key that kv2AgentPlaybook builds; renaming it
    // there would leave this text pointing at nothing.
    layers["layoutKits"] = "kv2_list_layout_kits / kv2_import_layout_kit — command packs. Import is a midpoint, not done: then "
                           "chrome/grid → seed → verify (see agent-playbook layoutKits.afterImport).";
    layers["pageTemplates"] = "kv2_list_page_templates + kv2_apply_page_template kind=shape — catalog exemplars (video/audio "
                              "matrix, crosspoint, NVR, IPTV, meeting). Also kind blank|kit|matrix under the same START tool.";
    layers["parametricGrid"] = "kv2_apply_page_template kind=matrix (or alias kv2_compose_matrix_page) or "
                               "kv2_create_component_grid (per-cell width/height; omit to auto-fit).";
    out["layers"] = layers;
    out["convention"] = "Tool args snake_case (device_id); layout JSON camelCase (commandId).";
    Json thenRead = Json::object();
    thenRead["playbook"] = "kelzo://kv2/agent-playbook";
    // Names a section inside the playbook and not a resource of its own, so it depends on
    // kv2AgentPlaybook keeping the batchShapes key.
    thenRead["batchShapes"] = "kelzo://kv2/agent-playbook → batchShapes";
    thenRead["grammar"] = "kelzo://kv2/group-template-grammar";
    thenRead["fields"] = "kelzo://kv2/layout-fields";
    thenRead["design"] = "kelzo://kv2/design";
    out["thenRead"] = thenRead;
    return out;
}

// Builds the detailed working guide. The presets argument affects just one part, the id list under
// widgetGroups; the rest is fixed text, so a null or malformed presets value still yields a
// complete playbook with an empty list.
Json kv2AgentPlaybook(const Json &presets)
{
    // Created as an array up front so that the published ids field is [] and not null when no
    // preset qualifies.
    Json ids = Json::array();
    // Collects usable ids in input order, keeping duplicates. The tests run from left to right: an
    // entry must be an object before its key is looked up, and the key must exist before it is
    // read, because reading a missing key from a const object is not allowed. Strings are taken as
    // they are, since dump would keep their quotes; other values become their JSON text. For
    // example, [{"id":"dpad5"},{"id":7},{"id":null},3] gives ["dpad5","7"].
    if (presets.is_array())
        for (const Json &entry : presets)
            if (entry.is_object() && entry.contains("id") && !entry["id"].is_null())
                ids.push_back(entry["id"].is_string() ? entry["id"].get<QString>() : QString::fromStdString(entry["id"].dump()));

    Json out = Json::object();
    out["startHere"] = "kelzo://kv2/easy-mode + MCP prompts kv2_*";
    out["auth"] = Json{{"httpBasic", "The agent endpoint takes HTTP Basic authentication with the user name and password of its "
                                     "listen settings, which the user sets under App Settings."},
                       {"transport", "POST /mcp — plain application/json (not SSE)."},
                       {"responseShapes", "Tools: prefer structuredContent (object); content[].text is a JSON string fallback. "
                                          "Resources: contents[].text (JSON string)."}};
    // An ordered route from finding a device to previewing the result. Items that say "see" refer
    // to the widgetGroups, batchShapes and layoutKits keys filled further down, so those names
    // must stay in step.
    out["happyPath"] = guideTexts({"kv2_list_devices → isKv2LayoutSurface=true device_id",
                              "kv2_add_page (target_id) or kv2_update_layout canvas_* / scale_layout",
                              "Chrome: kv2_insert_component_preset — see widgetGroups",
                              "Wires: kv2_import_layout_kit OR kv2_batch_add_commands + kv2_create_component_grid / "
                              "kv2_batch_add_components — see batchShapes / layoutKits",
                              "kv2_verify_layout → kv2_apply_review_fixes (dry_run DEFAULT true) → verify again",
                              "Preview: kv2_execute_group_command (execute:false). kv2_execute_command never expands {{…}}."});
    out["fromDeviceSpec"] = guideTexts({"No matching kit? Author shared templates from the API — not one command per UI cell.",
                                   "kv2_batch_add_commands: few payloads with {{selectedValue}}/{{index}}",
                                   "kv2_create_component_grid(shared_command_id) or preset + update_group",
                                   "Seed → verify → apply_review_fixes. Read group-template-grammar."});
    // An argument template and not a ready call. A trailing question mark in a key marks an
    // optional argument and is not part of its name; the values mix sample numbers, such as the
    // origin of 40, with descriptions of what is accepted.
    Json insertArgs = Json::object();
    insertArgs["device_id"] = "…";
    insertArgs["page_id"] = "…";
    insertArgs["preset_id"] = "dpad5|tv_mosaic_1plus3|…";
    insertArgs["origin_x?"] = 40;
    insertArgs["origin_y?"] = 40;
    insertArgs["shared_command_id?"] = "optional bind";
    insertArgs["dry_run?"] = "DEFAULT TRUE";
    Json widgets = Json::object();
    widgets["note"] = "Geometry-first presets shared with the editor palette. Not the same as layout kits (command packs).";
    widgets["list"] = "kv2_list_component_presets";
    widgets["insert"] = Json{{"tool", "kv2_insert_component_preset"}, {"args", insertArgs}};
    // The only data taken from the caller. It is copied in after the loop above has finished, and
    // the surrounding object is attached to the result after that.
    widgets["ids"] = ids;
    out["widgetGroups"] = widgets;

    Json importArgs = Json::object();
    importArgs["device_id"] = "…";
    importArgs["kit_id"] = "…";
    importArgs["page_id"] = "… (ignored for libraryOnly)";
    importArgs["mode?"] = "minimal|full|custom";
    importArgs["destination?"] = "canvasAndLibrary|libraryOnly|canvasOnly";
    // The two modes differ on a repeated import: add leaves the earlier cluster and places
    // another, while replace strips first. The first afterImport item restates this, so both texts
    // belong together.
    importArgs["place_mode?"] = "add (default, stack another cluster) | replace";
    importArgs["slice_ids?"] = "[…] custom mode";
    importArgs["dry_run?"] = "DEFAULT TRUE";
    Json kits = Json::object();
    kits["note"] = "Command-first vendor/device packs under source/json/-2_layout_kits. Import stamps layoutKitId provenance and "
                   "reuses managed library commands (same seed path as editor Manage). Not a finished UI — continue after import.";
    kits["list"] = "kv2_list_layout_kits {query?, tag?, category?}";
    kits["get"] = "kv2_get_layout_kit {kit_id, view?: catalog|api, query?}. view=api is the command surface (payload, tokens, "
                  "bindings).";
    kits["preferredStart"] = "kv2_apply_page_template kind=kit + kit_id (+ place_mode?)";
    kits["import"] = Json{{"tool", "kv2_import_layout_kit"}, {"args", importArgs}};
    // Spells out why an import alone is not a finished page: controls still have to be placed,
    // given a default selection where needed, and verified, in that order.
    kits["afterImport"] = guideTexts({"Re-import: place_mode=add stacks; place_mode=replace strips first",
                                 "kv2_insert_component_preset and/or kv2_create_component_grid",
                                 "kv2_seed_dropdown_selection when dropdowns need a default",
                                 "kv2_verify_layout → kv2_apply_review_fixes if concerns remain",
                                 "Stale groups after page delete: apply_review_fixes or kv2_remove_group (extended)"});
    out["layoutKits"] = kits;

    // Shows the batch tools side by side because their list arguments differ in name and element
    // form. Where a "not" entry is present, it names the wrong form to avoid.
    Json shapes = Json::object();
    shapes["note"] = "Do not assume batch_* tools share one shape — fetch each schema or use this cheat-sheet.";
    // The doubled braces matter: the inner pair becomes a key and its value, giving an object with
    // the single key args. With one brace level fewer, the same two items would become a
    // two-element array. The bracketed text is a string that describes the list, not a JSON array.
    shapes["kv2_batch_add_commands"] = Json{{"args", Json{{"device_id", "…"}, {"commands", "[{name, protocol, …}, …]"}}}};
    shapes["kv2_batch_add_components"] =
        Json{{"args", Json{{"device_id", "…"}, {"components", "[{page_id, component}, …]"}}}, {"not", "a bare component array"}};
    // Here page_id is optional and sits beside the patch, while in the add shape above each
    // element must name its page, as a new component has no existing place.
    shapes["kv2_batch_update_components"] =
        Json{{"args", Json{{"device_id", "…"}, {"updates", "[{component_id, patch, page_id?}, …]"}}}};
    Json removeArgs = Json::object();
    removeArgs["device_id"] = "…";
    removeArgs["component_ids"] = "[id, …]";
    removeArgs["page_id?"] = "optional scope";
    removeArgs["dry_run?"] = "DEFAULT TRUE — pass false to persist";
    shapes["kv2_batch_remove_components"] = Json{{"args", removeArgs}, {"not", "a loop of kv2_remove_component"}};
    shapes["kv2_update_layout"] =
        Json{{"args", Json{{"device_id", "…"}, {"patch", "{name?, canvas_width?, canvas_height?, infinite_canvas_mode?, metadata?}"}}},
             {"not", "a full layout object under key \"layout\""}};
    // For this tool args is a single string listing the parameters, whereas the other entries use
    // an object, so code that reads batchShapes has to accept both forms.
    shapes["kv2_create_component_grid"] =
        Json{{"args", "device_id, page_id, cell_type, rows, columns, shared_command_id?, options? (required for dropdown cells)"}};
    out["batchShapes"] = shapes;

    out["tokenResolution"] = "Index tokens and {{selectedValue}} resolve only in a ButtonGroup (tap or kv2_execute_group_command). "
                             "See kelzo://kv2/group-template-grammar.";
    out["layoutSurface"] = "Only kvId -2 / MainPageRU-2 shows the ru-2 layout editor. Commits refuse non_kv2_surface unless "
                           "force:true.";
    out["canvasDualWrite"] = "layout.canvasWidth/Height AND pages[].canvasWidth/Height. Prefer update_layout / update_page / "
                             "add_page / scale_layout auto-sync.";
    out["designTarget"] = "Pass target_id on add_page / review / verify / scale, or set metadata.designTarget. Catalog: "
                          "kv2_list_design_targets.";
    // The epoch returned by one change is the expected version for the next. If the editor saves
    // in between, the values no longer match and the conflict code named here is the result to
    // handle.
    out["epochChaining"] = "Pass lastModifiedEpochMs as expected_version on the next mutator when racing the UI editor "
                           "(code=layout_conflict).";
    out["structuredErrors"] = "structuredContent {code, error, …}. layout_conflict / non_kv2_surface.";
    // Omitting the flag has opposite effects depending on the tool: most save at once, while
    // review fixes only preview. Group execution uses a differently named flag, execute, whose
    // default of false also means preview.
    out["dryRunDefaults"] = "Most kv2 mutators: dry_run defaults false (omit = save). kv2_apply_review_fixes: dry_run DEFAULTS "
                            "TRUE. kv2_execute_group_command: execute defaults false.";
    out["verify"] = "Gate on hasInteractiveCollisions / hasBrokenControls / hasIntegrityIssues. Ignore componentOverlap as "
                    "page-clean. hasOverlaps mirrors hasInteractiveCollisions. Screenshot is a stub.";
    out["designTheme"] = "Use kelzo://kv2/design runtimeTheme (dark), not light colorScale.";
    out["executePreview"] = "Templates → kv2_execute_group_command (execute:false). As-is payload → kv2_execute_command "
                            "(dry_run:true to echo).";
    out["fieldCatalog"] = "kelzo://kv2/layout-fields";
    out["related"] = Json{{"easyMode", "kelzo://kv2/easy-mode"},
                          {"design", "kelzo://kv2/design"},
                          {"layoutFields", "kelzo://kv2/layout-fields"},
                          {"groupTemplates", "kelzo://kv2/group-template-grammar"}};
    return out;
}

// Describes the template language for commands shared by a button group: the reserved tokens, how
// custom tokens are mapped to a member's position, and how to preview the outcome. It documents
// the rules only; no token is resolved here.
Json kv2GroupTemplateGrammar()
{
    Json out = Json::object();
    out["critical"] = "Token resolution is GROUP-BOUND. kv2_execute_command sends the stored command payload verbatim "
                      "({{selectedValue}} / {{rowIndex}} stay literal). Preview/resolve with kv2_execute_group_command (execute "
                      "defaults false). Author dropdown matrices as a shared command + ButtonGroup, not one standalone command "
                      "per cell.";
    out["commandTemplate"] = "String with {{placeholder}} tokens. Resolved at tap / kv2_execute_group_command from indexMappings + "
                             "customValueMappings + {{var:id}}.";
    // These names are taken, so custom placeholders must avoid them. The var entry is a pattern
    // and not a fixed name, since the part after the colon is the id of a variable.
    Json reserved = Json::object();
    reserved["selectedValue"] = "{{selectedValue}} — bound dropdown/radio selection (seed via kv2_seed_dropdown_selection or "
                                "component selectionValue). NOT resolved by kv2_execute_command.";
    reserved["var:id"] = "{{var:<variableId>}} — live variable value then persisted layout value (group execute / tap only)";
    // In a grid with 4 columns, the member at index 5 gets rowIndex 1, from floor(5 / 4), and
    // colIndex 1, from 5 % 4. Counting starts at 0 for all three position tokens.
    reserved["rowIndex"] = "{{rowIndex}} — floor(index / gridColumns); also via indexMappings";
    reserved["colIndex"] = "{{colIndex}} — index % gridColumns; also via indexMappings";
    reserved["index"] = "{{index}} — 0-based position in group.componentIds";
    out["reservedTokens"] = reserved;
    out["customTokens"] = "Any other {{name}} must appear as indexMappings[].placeholderName (or customValueMappings). Custom names "
                          "must not collide with reserved tokens above.";
    // Lists the values allowed in the indexName field, while reservedTokens above lists what may
    // stand in the template itself. The formulas are repeated with the condition that gridColumns
    // is above 0, because neither division nor remainder is defined for zero columns.
    out["indexNames"] = Json{{"index", "0-based position in group.componentIds"},
                             {"rowIndex", "floor(index / gridColumns) when gridColumns > 0"},
                             {"colIndex", "index % gridColumns when gridColumns > 0"}};
    // Describes the fields of one mapping entry. Which of offset, multiplier, listValues and
    // expression counts depends on operationType, so an entry needs only the one that matches its
    // operation.
    Json shape = Json::object();
    shape["placeholderName"] = "Name inside {{…}} (e.g. dec, out) — required";
    shape["indexValue"] = "Integer seed (typically 0) — optional, defaults to 0 when omitted (bake fills per-member values)";
    shape["indexName"] = "index | rowIndex | colIndex";
    shape["operationType"] = "direct | offset | multiply | listLookup | expression";
    shape["offset"] = "Added when operationType=offset";
    shape["multiplier"] = "Used when operationType=multiply";
    shape["listValues"] = "Pipe-separated lookup table for listLookup (e.g. \"1|2|3|4\"). The field may also be sent as \"list\" (an "
                          "array), \"listLookup\" or \"values\". Comma-separated input is normalized to pipe-separated.";
    shape["expression"] = "Advanced expression string when supported";
    // The samples show two operations at work. With offset 1, the member at index 0 yields 1 for
    // dec and the member at index 5 yields 6, which turns 0-based positions into 1-based numbers.
    Json first = Json::object();
    first["placeholderName"] = "dec";
    first["indexName"] = "index";
    first["indexValue"] = 0;
    first["operationType"] = "offset";
    first["offset"] = 1;
    // The direct operation passes the position through unchanged, so in a 4-column grid the member
    // at index 5 yields 1 for row. No offset or multiplier is given because this operation uses
    // neither.
    Json second = Json::object();
    second["placeholderName"] = "row";
    second["indexName"] = "rowIndex";
    second["indexValue"] = 0;
    second["operationType"] = "direct";
    // This entry wraps the documentation of the field; only the value under example has the form a
    // tool would receive, an array of mapping objects, even when there is just one mapping.
    out["indexMappings"] = Json{{"shape", shape},
                                {"example", Json::array({first, second})},
                                {"schema", "Tool inputSchemas $defs/indexMapping (add_group / update_group)"}};
    out["groupIndexValues"] = "Per-member baked map {index, rowIndex?, colIndex?} on each component. kv2_add_group / "
                              "create_component_grid / kv2_save_layout bake missing values automatically. add_group inherits "
                              "commandTemplate from sharedCommandId when template is omitted.";
    // Separates tokens that a preview can fill at once from the one that needs preparation:
    // without a seeded variable or a selectionValue, selectedValue is reported as unresolved, so
    // seeding has to come before the preview.
    out["tokens"] = Json{{"previewable", "Index placeholders (via indexMappings), customValueMappings, {{var:id}} (live then "
                                         "persisted), {{selectedValue}} when a dropdown variable was seeded "
                                         "(kv2_seed_dropdown_selection) or selectionValue is set on the component."},
                         {"runtimeOnlyUntilSeeded", "{{selectedValue}} without a seeded/shared variable stays in "
                                                    "unresolvedPlaceholders — seed first, then preview."}};
    // Both tools have a mode that sends nothing, but they answer different questions: the group
    // preview shows the payload after substitution, while the single-command dry run shows the
    // stored template with its tokens intact.
    out["preview"] = "Use kv2_execute_group_command (execute:false) to preview resolvedPayload / payloadEcho for a member; pass "
                     "expected_pattern to assert. Do not use kv2_execute_command for template preview — it never expands {{…}} "
                     "(dry_run only echoes the raw stored payload without sending).";
    out["asymmetry"] = "Hand-authored save_layout blobs no longer need manual groupIndexValues — missing maps are baked on save (and "
                       "reported in bakedGroupIndexValues).";
    return out;
}

} // namespace kelzo
