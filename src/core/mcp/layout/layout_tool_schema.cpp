/*
 * Builds the JSON Schema pieces that describe the arguments of the layout tools and assembles an
 * input schema from them that needs nothing outside itself. A table of named definitions is built
 * on first use and afterwards shared read-only. Properties point into that table with references
 * of the form #/$defs/name. The assembly step walks the given properties for such references,
 * copies the named definitions in, then walks the copies too, so a definition reached through
 * another one is carried as well. Definitions that nothing refers to stay out of the result.
 */
#include "core/mcp/layout/layout_access.h"

#include <QStringList>

namespace kelzo {

namespace {

// Appends to names the definition names that value refers to at any depth, in the order they are
// met. A name already in the list is not added again, and layoutInputSchema relies on this: it
// passes its own work list here, so two definitions that refer to each other cannot keep it
// growing.
void collectLayoutSchemaDefRefs(const Json &value, QStringList &names)
{
    if (value.is_object()) {
        const auto ref = value.find("$ref");
        if (ref != value.end() && ref->is_string()) {
            const QString text = ref->get<QString>();
            const QString prefix = QStringLiteral("#/$defs/");
            // With "#/$defs/deviceId" the part after the prefix, "deviceId", is added. The size
            // check drops a reference that is the bare prefix, which would otherwise add an empty
            // name, and references of another form are ignored.
            if (text.startsWith(prefix) && text.size() > prefix.size() && !names.contains(text.mid(prefix.size())))
                names << text.mid(prefix.size());
        }
        // The walk goes on below an object that holds a reference itself, since its sibling
        // members may contain further ones. The reference string is visited too, but being neither
        // object nor array it ends the recursion there.
        for (const auto &[key, item] : value.items())
            collectLayoutSchemaDefRefs(item, names);
    } else if (value.is_array()) {
        // Arrays are walked because references may sit inside list members of a schema, not just
        // under named keys.
        for (const Json &item : value)
            collectLayoutSchemaDefRefs(item, names);
    }
}

} // namespace

// Returns the shared table of definitions. The reference stays valid for the rest of the program,
// and callers copy the entries they want to place in a schema of their own.
const Json &layoutSchemaDefs()
{
    // The lambda runs once, on the first call. Initialisation of a function-local static is
    // guarded by the language, so two threads that arrive together still get one fully built
    // table.
    static const Json defs = [] {
        auto text = [](const char *description) { return Json{{"type", "string"}, {"description", description}}; };
        Json d = Json::object();
        d["deviceId"] = text("Device id from kv2_list_devices.");
        d["pageId"] = text("Page id from kv2_list_pages / kv2_add_page.");
        d["commandId"] = text("Command id from kv2_list_commands / kv2_add_command.");
        d["componentId"] = text("Component id on a page.");
        d["targetId"] = text("Design target id from kv2_list_design_targets / kelzo://kv2/design. Also set "
                             "layout.metadata.designTarget before review/verify (id string or {id,label,width,height} "
                             "object).");
        d["expectedVersion"] = Json{{"type", "number"},
                                    {"description", "Optional lastModifiedEpochMs from a prior mutation/get_layout. "
                                                    "Mismatch → structured code=layout_conflict."}};
        // Makes a property from a type and an optional description. Without a description the key
        // is left out altogether, rather than written as null or as an empty text.
        auto typed = [](const char *type, const char *description = nullptr) {
            Json prop{{"type", type}};
            if (description)
                prop["description"] = description;
            return prop;
        };
        // The fields of one mapping are gathered first and copied into the definition below, so a
        // field added to this object after that copy would not reach the table.
        Json mapping = Json::object();
        mapping["placeholderName"] = typed("string", "Name inside {{…}} (e.g. dec, row, index).");
        mapping["indexValue"] = typed("integer", "Integer seed (typically 0). Optional — defaults to 0 when omitted.");
        mapping["indexName"] = typed("string");
        mapping["operationType"] = typed("string", "direct|offset|multiply|listLookup|expression. offset/multiplier fields "
                                                   "are refused when operationType is direct.");
        mapping["offset"] = typed("number", "Used only when operationType is offset.");
        mapping["multiplier"] = typed("number");
        mapping["listValues"] = typed("string", "Pipe-separated lookup table for listLookup operations (e.g. \"1|2|3|4\"). "
                                                "Also accepts \"list\" (array), \"listLookup\" (string), or \"values\" "
                                                "(string). Comma-separated input is normalized to pipe-separated.");
        mapping["list"] = typed("array", "Legacy alias for listValues (array format, will be joined with |).");
        mapping["expression"] = typed("string");
        // Only placeholderName is listed as required. The defaults for the other fields are told
        // in words here; the schema has no default keyword for them.
        d["indexMapping"] = Json{{"type", "object"},
                                 {"description", "Maps a {{placeholder}} in commandTemplate to a group member index. "
                                                 "Required: placeholderName. indexValue defaults to 0 when omitted (bake "
                                                 "fills per-member values). Optional operationType: "
                                                 "direct|offset|multiplier|listLookup|expression (see "
                                                 "kelzo://kv2/group-template-grammar)."},
                                 {"required", Json::array({"placeholderName"})},
                                 {"properties", mapping}};
        // The items point back into the table instead of repeating the object. A tool that refers
        // to indexMappings therefore needs indexMapping too, which the second walk in
        // layoutInputSchema brings in.
        d["indexMappings"] = Json{{"type", "array"},
                                  {"description", "Array of indexMapping objects."},
                                  {"items", Json{{"$ref", "#/$defs/indexMapping"}}}};
        // An array of strings. It builds on typed, so a call without arguments gives just the type
        // and the items.
        auto texts = [&](const char *description = nullptr) {
            Json prop = typed("array", description);
            prop["items"] = Json{{"type", "string"}};
            return prop;
        };
        // The keys keep the order agents read them in: type, then
        // description, then the rest.
        auto typedFirst = [](const char *type, const char *description, Json extra) {
            Json prop{{"type", type}};
            // The extra members are merged in at the same level as the type. The description is
            // assigned after them, so one inside extra would be replaced by the argument.
            for (const auto &[key, value] : extra.items())
                prop[key] = value;
            prop["description"] = description;
            return prop;
        };
        Json component = Json::object();
        component["type"] = typed("string", "button|dropdown|dropdownWithLabel|radioGroup|toggleButton|toggleGroup|text|image|"
                                            "rtsp|slider|pageJumpButton|pageJumpDropdown|popupMenu|devicePanelButton. "
                                            "(placeholder rejected on add.)");
        component["id"] = typed("string");
        // Geometry fields share one plain shape and need no description of their own; a further
        // numeric field without a note can join this list.
        for (const char *key : {"x", "y", "width", "height", "zIndex"})
            component[key] = typed("number");
        component["text"] = typed("string", "Label for button/text. Ignored on toggleButton — use stateLabels. On popupMenu / "
                                            "dropdownWithLabel / pageJumpDropdown / slider, aliased to label.");
        component["stateLabels"] = typedFirst("array", "toggleButton visible labels per state (default A/B/C; grids A/B).",
                                              Json{{"items", Json{{"type", "string"}}}});
        component["stateValues"] = texts();
        component["commandIdsOnEdge"] = typedFirst("array", "toggleButton: command id for transition i → (i+1)%N. Use null "
                                                            "entries in JSON for no-op edges.",
                                                   Json{{"items", Json{{"type", "string"}}}});
        for (const char *key : {"commandId", "macroId", "variableId", "selectionValue"})
            component[key] = typed("string");
        component["fontSize"] = typed("number");
        component["icon"] = typed("integer", "Material icon codePoint (int). String names are dropped; numeric strings are "
                                             "coerced.");
        component["fit"] = typed("string", "image: cover|contain|fill|fitWidth|fitHeight|scaleDown|none. Synonyms: "
                                           "aspectFit→contain, aspectFill→cover, stretch→fill.");
        // The crop rectangle has four members of its own. They are built apart from the
        // component's x, y, width and height because here they are fractions from 0 to 1 of the
        // source image.
        Json cropFields = Json::object();
        for (const char *key : {"x", "y", "width", "height"})
            cropFields[key] = typed("number");
        component["crop"] = typed("object", "image: normalized source crop {x,y,width,height} in 0–1. Aliases: "
                                            "cropX/cropY/cropWidth/cropHeight. Distinct from scale/focalX/focalY (zoom).");
        // typed makes just a type and a description, so the nested properties are attached once
        // the crop entry exists.
        component["crop"]["properties"] = cropFields;
        component["targetPageId"] = typed("string", "pageJumpButton destination page id (alias: pageId).");
        component["targetDeviceId"] = typed("integer", "devicePanelButton home-list device id (alias: deviceId; strings "
                                                       "coerced).");
        component["alignment"] = typed("string", "text: left|center|right. image: topLeft|topCenter|…|bottomRight (textish "
                                                 "left/right/top/bottom are normalized).");
        component["textAlign"] = typed("string", "Alias for text.alignment only (ignored on other types).");
        // The enum is added after the entry is made, and limits this alias to the three text
        // alignments, while alignment itself also covers the image positions and so has no enum.
        component["textAlign"]["enum"] = Json::array({"left", "center", "right"});
        component["color"] = typed("integer", "text foreground ARGB. On button-like types, aliased to textColor. Aliases into "
                                              "color: textColor / foregroundColor on text. Strings like #RRGGBB / "
                                              "0xAARRGGBB are coerced.");
        component["textColor"] = typed("integer", "button/popupMenu/pageJump/devicePanel foreground ARGB. On text, aliased to "
                                                  "color. Ignored on toggleButton — use foregroundColor. Hex strings coerced "
                                                  "to int.");
        component["backgroundColor"] = typed("integer", "ARGB int (hex strings like #RRGGBB coerced).");
        component["borderColor"] = typed("integer", "ARGB int. Opt-in border: omit/null/0 = no runtime border. Hex strings "
                                                    "coerced.");
        component["foregroundColor"] = typed("integer", "toggleButton label color. On button-like types, aliased to "
                                                        "textColor. On text, aliased to color.");
        component["labels"] = typedFirst("array", "toggleGroup segment titles. On toggleButton, aliased to stateLabels.",
                                         Json{{"items", Json{{"type", "string"}}}});
        component["options"] = texts();
        component["displayLabels"] = texts();
        // There is no required list here: that type is needed is said in the description alone, so
        // the definition also fits an object that carries just a few fields.
        d["componentPartial"] = Json{{"type", "object"},
                                     {"description", "Component JSON (camelCase). Required: type. Common: id, x, y, width, "
                                                     "height, commandId, variableId. toggleButton uses stateLabels (alias "
                                                     "labels). text uses alignment (alias textAlign). Full catalog: "
                                                     "kelzo://kv2/layout-fields. Do NOT use type=placeholder."},
                                     {"properties", component}};
        Json command = Json::object();
        command["id"] = typed("string");
        command["name"] = typed("string");
        command["protocol"] = typed("string", "tcp|http|udp|remote|wol. Alias: icmp → remote (TolvanePing). wol uses "
                                              "parameters.mac (magic packet); target/port optional.");
        // The alias icmp has to be in the enum beside the real protocols. Without it, a client
        // that checks arguments against the schema would reject a value the description offers.
        command["protocol"]["enum"] = Json::array({"tcp", "http", "udp", "remote", "wol", "icmp"});
        command["type"] = typed("string", "Usually custom (device = firmware-managed).");
        command["target"] = typed("string");
        command["port"] = typed("number");
        command["parameters"] = typed("object", "Protocol extras. WoL: { \"mac\": \"AA:BB:CC:DD:EE:FF\", \"bindAddress\": "
                                                "\"192.168.1.10\", \"subnetPrefix\": 24 }. Remote: hubId / remoteKey / scope / "
                                                "memberId.");
        command["payloadString"] = typed("string", "Wire payload. May include {{selectedValue}} / {{rowIndex}} / {{var:id}} "
                                                   "tokens, but kv2_execute_command sends this string verbatim (no expansion). "
                                                   "Template resolution requires a ButtonGroup + kv2_execute_group_command — see "
                                                   "kelzo://kv2/group-template-grammar. Prefer literal payloads for standalone "
                                                   "commands. Unused for protocol=wol (packet from MAC).");
        command["payloadFormat"] = typed("string");
        command["httpMethod"] = typed("string");
        command["httpHeaders"] = typed("object");
        command["folderId"] = typed("string");
        command["commandKey"] = typed("string");
        // As with components, the need for a name on create is stated in words and not as a schema
        // rule, because the same shape is described as acceptable when partial.
        d["commandPartial"] = Json{{"type", "object"},
                                   {"description", "LayoutCommand JSON (partial OK on add). name required for create. "
                                                   "Defaults: protocol=http, type=custom. See kelzo://kv2/layout-fields."},
                                   {"properties", command}};
        return d;
    }();
    return defs;
}

// Wraps properties into a complete object schema. The definitions they reach are copied under
// $defs, so a reader can resolve the references within this one document.
Json layoutInputSchema(const Json &properties, const QStringList &required)
{
    // The list serves as a queue: the first walk fills it from the properties, and each definition
    // picked below may append more names to its end.
    QStringList work;
    collectLayoutSchemaDefRefs(properties, work);
    Json picked = Json::object();
    // An index is used because the list grows inside the loop, which could invalidate iterators.
    // Starting from indexMappings, the first round picks it and appends indexMapping, the second
    // picks that and finds nothing new, and the loop ends after two rounds.
    for (int i = 0; i < work.size(); ++i) {
        const std::string name = work[i].toStdString();
        // A name that has no definition is passed over. The check must come before the lookup,
        // since operator[] on a constant Json object requires the key to exist.
        if (picked.contains(name) || !layoutSchemaDefs().contains(name))
            continue;
        picked[name] = layoutSchemaDefs()[name];
        // Walks the definition just copied, which is what makes the result complete for references
        // that lie several steps deep.
        collectLayoutSchemaDefRefs(picked[name], work);
    }
    Json schema = Json::object();
    // A schema whose properties refer to nothing gets no $defs key at all.
    if (!picked.empty())
        schema["$defs"] = picked;
    schema["type"] = "object";
    // A tool without arguments may pass null, and its schema then still says properties: {}
    // instead of null.
    schema["properties"] = properties.is_null() ? Json::object() : properties;
    // When no argument is required the key is omitted, not written as an empty array.
    if (!required.isEmpty())
        schema["required"] = required;
    return schema;
}

} // namespace kelzo
