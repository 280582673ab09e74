/*
 * Rewrites a component's fields in place, turning alternative names, value types and words into
 * the ones the component kinds use, and records what it changed as notes. One method fixes the
 * order of the passes, which work on the same field object, so a later pass sees what an earlier
 * one renamed or converted. gate() and gateAny() decide whether a pass deals with a key, and the
 * kind picks the target of an alias. When an alias and its target are both present, the target
 * keeps its value and the alias is removed.
 */
#include "core/mcp/layout/component_field_normaliser.h"

#include "core/layout/model/image_component.h"
#include "core/mcp/layout/component_fields.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kelzo {

namespace {

// Compares exactly, case included, and the first matching row wins. No match gives nullopt, which
// the callers take as "leave the value alone".
std::optional<QString> fieldLookupWord(const ComponentFieldWordTable &table, const QString &word)
{
    for (const auto &[accepted, written] : table)
        if (word == QLatin1String(accepted))
            return QString::fromLatin1(written);
    return std::nullopt;
}

// Each row holds the accepted word, then the word written in its place. No written word is also an
// accepted word of its own table, so a value already in its final form is not found and causes no
// note.
const ComponentFieldWordTable kTextAlignmentWords = {{"start", "left"}, {"leading", "left"}, {"end", "right"}, {"trailing", "right"},
    {"middle", "center"}, {"justify", "center"}};
const ComponentFieldWordTable kTapTriggerWords = {{"full", "fullArea"}, {"entire", "fullArea"}, {"whole", "fullArea"},
    {"anywhere", "fullArea"}, {"area", "fullArea"}, {"fullscreen", "fullArea"}, {"icon", "corner"},
    {"button", "corner"}, {"badge", "corner"}, {"cornerOnly", "corner"}, {"corners", "corner"}};
// The alignment key has one table for text and another for images: "left" stays "left" on a text
// but becomes "centerLeft" on an image.
const ComponentFieldWordTable kImageAlignmentWords = {{"left", "centerLeft"}, {"right", "centerRight"}, {"top", "topCenter"},
    {"bottom", "bottomCenter"}};
const ComponentFieldWordTable kFitWords = {{"aspectFit", "contain"}, {"aspect_fit", "contain"}, {"scaleAspectFit", "contain"},
    {"aspectFill", "cover"}, {"aspect_fill", "cover"}, {"scaleAspectFill", "cover"}, {"stretch", "fill"},
    {"scaleToFill", "fill"}, {"fit_width", "fitWidth"}, {"fit-width", "fitWidth"}, {"fit_height", "fitHeight"},
    {"fit-height", "fitHeight"}, {"scale_down", "scaleDown"}, {"scale-down", "scaleDown"}};
const ComponentFieldWordTable kShapeWords = {{"rounded", "roundedRectangle"}, {"rounded_rect", "roundedRectangle"},
    {"roundedRect", "roundedRectangle"}, {"roundRect", "roundedRectangle"}, {"round", "circle"}, {"rect", "rectangle"}};
const ComponentFieldWordTable kButtonTypeWords = {{"flat", "text"}, {"label", "text"}, {"outlined", "text"}, {"ghost", "text"},
    {"filled", "elevated"}, {"contained", "elevated"}, {"raised", "elevated"}, {"primary", "elevated"}};
// "log" here picks only the mode, "curved". The same word under curveType is read through the next
// table and becomes "logarithmic".
const ComponentFieldWordTable kValueModeWords = {{"steps", "discrete"}, {"stepped", "discrete"}, {"step", "discrete"},
    {"snap", "discrete"}, {"levels", "discrete"}, {"curve", "curved"}, {"log", "curved"}, {"logarithmic", "curved"},
    {"continuous", "linear"}, {"range", "linear"}};
const ComponentFieldWordTable kCurveTypeWords = {{"log", "logarithmic"}, {"loge", "logarithmic"}, {"ln", "logarithmic"},
    {"sqrt", "squareRoot"}, {"root", "squareRoot"}, {"square_root", "squareRoot"}, {"sqroot", "squareRoot"}};
const ComponentFieldWordTable kImageSourceWords = {{"network", "online"}, {"http", "online"}, {"https", "online"}, {"url", "online"},
    {"web", "online"}, {"file", "asset"}, {"bundle", "asset"}, {"device", "local"}, {"picked", "local"}};

// popupMenu is button-like for its colours but carries its title in label, so it is in this list
// and the next. The two title lists below share no kind, so a title has one possible target.
const QStringList kButtonLikeKinds = {"button", "pageJumpButton", "devicePanelButton", "popupMenu"};
const QStringList kLabelTitleKinds = {"popupMenu", "dropdownWithLabel", "pageJumpDropdown", "slider"};
const QStringList kTextTitleKinds = {"text", "button", "pageJumpButton", "devicePanelButton"};

} // namespace

// The order matters. Style fields come up first so that the later passes treat them like top-level
// ones: style.fontWeight ends as bold, and style.shape "rounded" ends as "roundedRectangle" on a
// button. List texts are split before the aliases rename their keys. Returns the notes with
// duplicates handled, while the fields themselves are changed in place.
Json ComponentFieldNormaliser::run()
{
    hoistStyle();
    fontWeight();
    scalarsToText();
    mpvOptions();
    textLists();
    idSlotLists();
    // Has to come before the alignment lookup, which then also translates the moved value:
    // textAlign "start" becomes alignment "start" and then "left".
    textAlign();
    if (isKind("text"))
        lookupAsIsThenLower("alignment", kTextAlignmentWords, QString());
    aliasRows();
    if (isKind("rtsp"))
        streamFields();
    if (isKind("image")) {
        // May set imageSource itself, so it runs before the imageSource lookup. The words it
        // writes are final ones, which that lookup leaves as they are.
        imagePathAliases();
        lookupExact("alignment", kImageAlignmentWords, QStringLiteral(" (image alignment; not text left|center|right)"));
        lookupExact("fit", kFitWords, QStringLiteral(" (image fit)"));
        crop();
    }
    if (isKindIn({"button", "pageJumpButton", "devicePanelButton", "dropdownWithLabel", "radioGroup"}))
        lookupExact("shape", kShapeWords, QString());
    if (isKindIn({"button", "pageJumpButton", "devicePanelButton"}))
        lookupExact("buttonType", kButtonTypeWords, QString());
    if (isKind("slider")) {
        lookupAsIsThenLower("valueMode", kValueModeWords, QString());
        lookupAsIsThenLower("curveType", kCurveTypeWords, QString());
    }
    if (isKind("image"))
        lookupExact("imageSource", kImageSourceWords, QString());
    if (isKindIn({"button", "pageJumpButton", "devicePanelButton"}))
        icon();
    opacity();
    numbers();
    colours();
    stateColourLists();
    actionLists();
    groupIndexValues();
    if (isKind("rtsp"))
        streamUrlLists();
    targetDeviceId();
    booleans();
    // Placed after the aliases, so a title or caption that was moved to text is kept and only a
    // text component with none of them gets the empty string.
    if (isKind("text") && gate("text") && !has("text")) {
        m_f["text"] = "";
        note("text", QStringLiteral("defaulted to empty string (text requires text)"));
    }
    // Runs once the aliases have been moved to their final names; before that, it would meet the
    // alias names instead.
    honoredFilter();
    const Json footguns = fieldStripComponentFootguns(m_f);
    for (const Json &entry : footguns)
        m_notes.push_back(entry);
    return fieldDedupeIgnoredKeys(m_notes);
}

// Moves the listed fields out of style unless the top level already has them; a field that loses
// this way leaves style too. Fields not listed stay. {"style":{"bold":true,"other":1}} becomes a
// top-level bold and {"style":{"other":1}}.
void ComponentFieldNormaliser::hoistStyle()
{
    if (!gate(QStringLiteral("style")) || !get(QStringLiteral("style")).is_object())
        return;
    Json copy = get(QStringLiteral("style"));
    bool found = false;
    for (const char *name : {"textColor", "color", "backgroundColor", "borderColor", "foregroundColor", "fontSize",
                             "fontWeight", "bold", "italic", "underline", "labelOutline", "labelOutlineColor",
                             "strikethrough", "borderRadius", "shape", "alignment"}) {
        if (!copy.contains(name))
            continue;
        found = true;
        const QString key = QLatin1String(name);
        if (has(key)) {
            note(QStringLiteral("style.") + key, QStringLiteral("dropped from style — top-level %1 already set").arg(key));
        } else {
            at(key) = copy[name];
            note(QStringLiteral("style.") + key,
                 QStringLiteral("hoisted to top-level %1 (MCP colors/style are top-level)").arg(key));
        }
        copy.erase(name);
    }
    if (!found)
        return;
    // A style emptied by the moves is removed altogether. One that was empty from the start never
    // gets here, because nothing was found in it.
    if (copy.empty())
        erase(QStringLiteral("style"));
    else
        at(QStringLiteral("style")) = copy;
}

void ComponentFieldNormaliser::fontWeight()
{
    const QString key = QStringLiteral("fontWeight");
    if (!gate(key) || !has(key))
        return;
    const Json value = get(key);
    // An empty result means that the weight could not be read as bold or not bold. The key goes in
    // that case as well, with a note that shows the value.
    const std::optional<bool> bold = fieldFontWeightToBold(value);
    if (bold && !has(QStringLiteral("bold"))) {
        at(QStringLiteral("bold")) = *bold;
        note(key, QStringLiteral("aliased to bold (%1)").arg(*bold ? QStringLiteral("true") : QStringLiteral("false")));
    } else if (bold) {
        note(key, QStringLiteral("dropped — use bold (already set)"));
    } else {
        note(key, QStringLiteral("dropped — use bold bool (got %1)")
                      .arg(value.is_string() ? value.get<QString>() : fieldKindName(value)));
    }
    erase(key);
}

void ComponentFieldNormaliser::scalarsToText()
{
    for (const char *name : {"selectionValue", "activeValue", "commandId", "macroId", "variableId", "overrideCommandId",
                             "targetPageId", "label", "text", "valueSuffix", "mpvOptions", "imagePath"}) {
        const QString key = QLatin1String(name);
        if (!gate(key) || !has(key))
            continue;
        const Json value = get(key);
        // Only numbers and booleans are turned into text. Null, lists and objects pass through,
        // which leaves a map or list under mpvOptions for the next pass.
        if (value.is_number() || value.is_boolean()) {
            at(key) = fieldTextForm(value);
            note(key, QStringLiteral("coerced to string"));
        }
    }
}

void ComponentFieldNormaliser::mpvOptions()
{
    const QString key = QStringLiteral("mpvOptions");
    if (!gate(key))
        return;
    const Json value = get(key);
    QStringList lines;
    // A map becomes one name=value line per entry and a list one line per element: {"a":1,"b":2}
    // gives the lines a=1 and b=2. A plain string is neither and stays untouched.
    if (value.is_object()) {
        for (const auto &[name, item] : value.items())
            lines << QString::fromStdString(name) + QLatin1Char('=') + fieldTextForm(item);
        at(key) = lines.join(QLatin1Char('\n'));
        note(key, QStringLiteral("coerced map to mpv options string"));
    } else if (value.is_array()) {
        for (const Json &item : value)
            lines << fieldTextForm(item);
        at(key) = lines.join(QLatin1Char('\n'));
        note(key, QStringLiteral("coerced list to mpv options string"));
    }
}

void ComponentFieldNormaliser::textLists()
{
    for (const char *name : {"options", "displayLabels", "stateLabels", "labels", "stateValues", "optionValues", "pageIds",
                             "levels"}) {
        const QString key = QLatin1String(name);
        if (!gate(key) || !has(key))
            continue;
        const Json value = get(key);
        if (value.is_string()) {
            at(key) = fieldSplitAgentStringList(value.get<QString>(), StringListSplit{true, false});
            note(key, QStringLiteral("coerced string to list (comma/pipe-separated or single value)"));
        } else if (value.is_array()) {
            Json list = Json::array();
            // Set when an element had to be converted. Without it the list is not written back, so
            // a list of strings and nulls gives no note. [1,null,"a"] becomes ["1",null,"a"].
            bool turned = false;
            for (const Json &item : value) {
                if (item.is_null() || item.is_string()) {
                    list.push_back(item);
                } else {
                    list.push_back(fieldTextForm(item));
                    turned = true;
                }
            }
            if (turned) {
                at(key) = list;
                note(key, QStringLiteral("coerced list elements to strings"));
            }
        }
    }
}

// A position in these lists is a slot, so an element without an id becomes null instead of being
// skipped; skipping it would move the ids behind it to other slots.
void ComponentFieldNormaliser::idSlotLists()
{
    for (const char *name : {"commandIdsOnEdge", "selectCommandIds"}) {
        const QString key = QLatin1String(name);
        if (!gate(key) || !has(key))
            continue;
        const Json value = get(key);
        if (value.is_string()) {
            // The split flags are the reverse of those for the plain text lists, as the result
            // here may hold nulls.
            at(key) = fieldSplitAgentStringList(value.get<QString>(), StringListSplit{false, true});
            note(key, QStringLiteral("coerced string to nullable id list"));
            continue;
        }
        if (!value.is_array())
            continue;
        Json list = Json::array();
        // Tells whether the rebuilt list is written back. A blank string does not set it: ["a",""]
        // stays as it is, while ["a","",7] is written as ["a",null,"7"].
        bool counted = false;
        for (const Json &item : value) {
            if (item.is_null()) {
                list.push_back(nullptr);
            } else if (item.is_string()) {
                const QString text = item.get<QString>();
                const QString trimmed = text.trimmed();
                if (trimmed.isEmpty()) {
                    list.push_back(nullptr);
                } else if (fieldIsNullWord(trimmed)) {
                    list.push_back(nullptr);
                    counted = true;
                } else {
                    list.push_back(trimmed);
                    // Cutting off outer spaces counts as a change, so " a " is written back as
                    // "a".
                    counted = counted || trimmed != text;
                }
            } else {
                list.push_back(fieldTextForm(item));
                counted = true;
            }
        }
        if (counted) {
            at(key) = list;
            note(key, QStringLiteral("coerced list elements to nullable id strings"));
        }
    }
}

// Only a text component takes the value over, and only when alignment is not set. In the other
// cases the key is dropped, and the note tells apart a set alignment, an unknown type and a type
// without this alias.
void ComponentFieldNormaliser::textAlign()
{
    const QString key = QStringLiteral("textAlign");
    if (!gate(key) || !has(key))
        return;
    if (isKind("text") && !has(QStringLiteral("alignment"))) {
        at(QStringLiteral("alignment")) = get(key);
        note(key, QStringLiteral("aliased to alignment (left|center|right)"));
    } else if (isKind("text")) {
        note(key, QStringLiteral("dropped — use alignment (already set)"));
    } else if (!m_kind) {
        note(key, QStringLiteral("dropped — set type before textAlign (aliases to alignment on text)"));
    } else {
        note(key, QStringLiteral("not honored for type \"%1\" — alignment alias is text-only").arg(*m_kind));
    }
    erase(key);
}

// Tries the word as written, then in lower case. The first try is needed for rows with capitals,
// such as "cornerOnly", which a lower-cased word would miss. The second lets "Justify" find
// "justify" and become "center".
void ComponentFieldNormaliser::lookupAsIsThenLower(const char *name, const WordTable &table, const QString &suffix)
{
    const QString key = QLatin1String(name);
    if (!gate(key) || !has(key))
        return;
    const QString text = fieldTextOrEmpty(get(key));
    std::optional<QString> hit = fieldLookupWord(table, text);
    if (!hit)
        hit = fieldLookupWord(table, text.toLower());
    if (hit) {
        at(key) = *hit;
        note(key, normalized(text, *hit, suffix));
    }
}

// Has no lower-case try, so "Rounded" is left alone where "rounded" is replaced. Spelling variants
// need their own rows in the table, as with "aspectFit" and "aspect_fit".
void ComponentFieldNormaliser::lookupExact(const char *name, const WordTable &table, const QString &suffix)
{
    const QString key = QLatin1String(name);
    if (!gate(key) || !has(key))
        return;
    const QString text = fieldTextOrEmpty(get(key));
    if (const std::optional<QString> hit = fieldLookupWord(table, text)) {
        at(key) = *hit;
        note(key, normalized(text, *hit, suffix));
    }
}

// Moves the alias to the canonical key unless that is set; the alias
// goes either way.
void ComponentFieldNormaliser::moveAlias(const QString &alias, const QString &canonical, const QString &moved, const QString &alreadySet)
{
    // Does not ask gate() itself; the callers do so before they come here.
    if (!has(alias))
        return;
    if (!has(canonical)) {
        at(canonical) = get(alias);
        note(alias, moved);
    } else {
        note(alias, alreadySet);
    }
    erase(alias);
}

// One alias that holds for certain kinds. The gate is asked for the alias, not for the key it
// moves to.
void ComponentFieldNormaliser::aliasRow(const char *alias, const QStringList &kinds, const char *canonical, const QString &moved,
                                        const QString &alreadySet)
{
    if (!isKindIn(kinds) || !gate(QLatin1String(alias)))
        return;
    moveAlias(QLatin1String(alias), QLatin1String(canonical), moved, alreadySet);
}

// The order of the rows decides which alias wins when several lead to one key: the first one
// present fills it, and those after it find it set and are dropped.
void ComponentFieldNormaliser::aliasRows()
{
    // labels and stateLabels are each other's alias, depending on the kind. The two rows cannot
    // undo each other, because a component is either a toggleGroup or a toggleButton; the command
    // id rows below work likewise.
    aliasRow("stateLabels", {"toggleGroup"}, "labels", QStringLiteral("aliased to labels (toggleGroup segment titles)"),
             QStringLiteral("dropped — toggleGroup uses labels (already set)"));
    aliasRow("labels", {"toggleButton"}, "stateLabels", QStringLiteral("aliased to stateLabels (toggleButton)"),
             QStringLiteral("dropped — toggleButton uses stateLabels (already set)"));
    aliasRow("commandIdsOnEdge", {"toggleGroup"}, "selectCommandIds",
             QStringLiteral("aliased to selectCommandIds (toggleGroup)"),
             QStringLiteral("dropped — toggleGroup uses selectCommandIds (already set)"));
    aliasRow("selectCommandIds", {"toggleButton"}, "commandIdsOnEdge",
             QStringLiteral("aliased to commandIdsOnEdge (toggleButton)"),
             QStringLiteral("dropped — toggleButton uses commandIdsOnEdge (already set)"));
    aliasRow("pageId", {"pageJumpButton"}, "targetPageId", QStringLiteral("aliased to targetPageId (pageJumpButton)"),
             QStringLiteral("dropped — use targetPageId (already set)"));
    aliasRow("deviceId", {"devicePanelButton"}, "targetDeviceId",
             QStringLiteral("aliased to targetDeviceId (devicePanelButton)"),
             QStringLiteral("dropped — use targetDeviceId (already set)"));
    // Comes before the color row, so a button with both foregroundColor and color, but no
    // textColor, takes foregroundColor.
    aliasRow("foregroundColor", kButtonLikeKinds, "textColor",
             QStringLiteral("aliased to textColor (%1 has no foregroundColor)").arg(kindText()),
             QStringLiteral("dropped — use textColor (already set)"));
    aliasRow("color", kButtonLikeKinds, "textColor", QStringLiteral("aliased to textColor (%1 foreground field)").arg(kindText()),
             QStringLiteral("dropped — use textColor (already set)"));
    // For a text component the direction is turned round: color is the final key, and textColor
    // wins over foregroundColor. One open gate is enough for both aliases to be handled.
    if (isKind("text") && gateAny({"textColor", "foregroundColor"}))
        for (const char *alias : {"textColor", "foregroundColor"})
            moveAlias(QLatin1String(alias), QStringLiteral("color"), QStringLiteral("aliased to color (text foreground field)"),
                      QStringLiteral("dropped — use color (already set)"));
    // Stands before the title aliases, so on a slider with both text and title but no label, text
    // becomes the label.
    aliasRow("text", kLabelTitleKinds, "label", QStringLiteral("aliased to label (%1 title field)").arg(kindText()),
             QStringLiteral("dropped — %1 uses label (already set)").arg(kindText()));
    titleAliases();
    aliasRow("suffix", {"slider"}, "valueSuffix", QStringLiteral("aliased to valueSuffix"),
             QStringLiteral("dropped — use valueSuffix (already set)"));
    displayLabel();
    orientation();
    // Both spellings lead to grayscale, and "gray" wins when both are there.
    for (const char *alias : {"gray", "grey"})
        grayscale(QLatin1String(alias));
    for (const char *alias : {"bg", "bgColor", "background"})
        if (gate(QLatin1String(alias)))
            moveAlias(QLatin1String(alias), QStringLiteral("backgroundColor"), QStringLiteral("aliased to backgroundColor"),
                      QStringLiteral("dropped — use backgroundColor (already set)"));
    // These two kinds are not in the button-like list, so their colour fields have not been moved
    // by the rows above. Of several, textColor wins, then color, then foregroundColor.
    if (isKindIn({"dropdownWithLabel", "slider"}) && gateAny({"textColor", "color", "foregroundColor"}))
        for (const char *alias : {"textColor", "color", "foregroundColor"})
            moveAlias(QLatin1String(alias), QStringLiteral("labelColor"),
                      QStringLiteral("aliased to labelColor (%1)").arg(kindText()),
                      QStringLiteral("dropped — use labelColor (already set)"));
}

// The names are tried in the order title, name, caption. A button with title "A" and caption "B"
// gets text "A", and the caption is dropped because text is then set.
void ComponentFieldNormaliser::titleAliases()
{
    for (const char *name : {"title", "name", "caption"}) {
        const QString key = QLatin1String(name);
        if (!gate(key) || !has(key))
            continue;
        if (isKindIn(kLabelTitleKinds)) {
            moveAlias(key, QStringLiteral("label"), QStringLiteral("aliased to label"),
                      QStringLiteral("dropped — use label (already set)"));
        } else if (isKindIn(kTextTitleKinds)) {
            moveAlias(key, QStringLiteral("text"), QStringLiteral("aliased to text"),
                      QStringLiteral("dropped — use text (already set)"));
        } else {
            // Without a known kind there is no telling whether the target is text or label, so the
            // note asks for the type instead of calling the field unsupported.
            if (m_kind)
                note(key, QStringLiteral("not honored for type \"%1\"").arg(*m_kind));
            else if (key == QLatin1String("title"))
                note(key, QStringLiteral("dropped — set type before title (aliases to text/label)"));
            else
                note(key, QStringLiteral("dropped — set type before %1").arg(key));
            erase(key);
        }
    }
}

void ComponentFieldNormaliser::displayLabel()
{
    const QString key = QStringLiteral("displayLabel");
    if (!gate(key) || !has(key))
        return;
    if (!has(QStringLiteral("displayLabels"))) {
        const Json value = get(key);
        // A single value is wrapped, not split: the pass that splits strings into lists has
        // already run and does not know this key. "A,B" becomes the one label ["A,B"].
        at(QStringLiteral("displayLabels")) = value.is_array() ? value : Json::array({value});
        note(key, QStringLiteral("aliased to displayLabels"));
    } else {
        note(key, QStringLiteral("dropped — use displayLabels (already set)"));
    }
    erase(key);
}

// Turns one word into the boolean of the kind: "row" gives vertical:false on a slider and
// horizontal:true on a radioGroup.
void ComponentFieldNormaliser::orientation()
{
    const QString key = QStringLiteral("orientation");
    if (!gate(key) || !has(key))
        return;
    const QString word = fieldTextOrEmpty(get(key)).toLower();
    const bool vertical = word == QLatin1String("vertical") || word == QLatin1String("portrait");
    const bool horizontal =
        word == QLatin1String("horizontal") || word == QLatin1String("landscape") || word == QLatin1String("row");
    erase(key);
    // The word has to be one of the known ones. Without that test an unknown word would count as
    // not vertical and set vertical:false.
    if (isKind("slider") && !has(QStringLiteral("vertical")) && (vertical || horizontal)) {
        at(QStringLiteral("vertical")) = vertical;
        note(key, vertical ? QStringLiteral("aliased to vertical:true") : QStringLiteral("aliased to vertical:false"));
    } else if (isKind("radioGroup") && !has(QStringLiteral("horizontal")) && (vertical || horizontal)) {
        at(QStringLiteral("horizontal")) = horizontal;
        note(key, horizontal ? QStringLiteral("aliased to horizontal:true") : QStringLiteral("aliased to horizontal:false"));
    } else {
        note(key, QStringLiteral("dropped — use vertical (slider) or horizontal (radioGroup)"));
    }
}

void ComponentFieldNormaliser::grayscale(const QString &key)
{
    if (!gate(key) || !has(key))
        return;
    const Json value = get(key);
    erase(key);
    if (isKind("image") && !has(QStringLiteral("grayscale"))) {
        // A value that cannot be read as a boolean ends as false, unless it is the literal true.
        at(QStringLiteral("grayscale")) = fieldCoerceBoolish(value).value_or(value == Json(true));
        note(key, QStringLiteral("aliased to grayscale"));
    } else {
        note(key, QStringLiteral("dropped — use grayscale"));
    }
}

// Gathers the stream address into streamUrlByValue and the tap fields into tapActions and
// tapTrigger. The address names are handled as a group: if the gate opens for one, all that are
// present are removed.
void ComponentFieldNormaliser::streamFields()
{
    if (gateAny({"url", "streamUrl", "rtspUrl"})) {
        const Json existing = get(QStringLiteral("streamUrlByValue"));
        // An empty map counts as not set, so an address given under another name can still fill
        // it.
        const bool hadMap = existing.is_object() && !existing.empty();
        std::optional<QString> url;
        for (const char *name : {"url", "streamUrl", "rtspUrl"}) {
            const QString key = QLatin1String(name);
            if (!has(key))
                continue;
            const QString text = fieldTextOrEmpty(get(key));
            erase(key);
            note(key, hadMap ? QStringLiteral("dropped — use streamUrlByValue (already set)")
                             : QStringLiteral("aliased to streamUrlByValue{\"0\": url}"));
            // The first address that is not empty wins. With url "" and rtspUrl "R" the map
            // becomes {"0":"R"}.
            if (!url && !text.isEmpty())
                url = text;
        }
        if (!hadMap && url)
            at(QStringLiteral("streamUrlByValue")) = Json{{"0", *url}};
    }
    if (gate(QStringLiteral("actions")))
        moveAlias(QStringLiteral("actions"), QStringLiteral("tapActions"), QStringLiteral("aliased to tapActions (rtsp)"),
                  QStringLiteral("dropped — use tapActions (already set)"));
    const QString fullArea = QStringLiteral("fullArea");
    if (gate(fullArea) && has(fullArea)) {
        const Json value = get(fullArea);
        erase(fullArea);
        if (has(QStringLiteral("tapTrigger"))) {
            note(fullArea, QStringLiteral("dropped — use tapTrigger (fullArea|corner)"));
        } else {
            // Only the literal true selects the whole area; any other value, the string "true"
            // included, gives "corner".
            const bool whole = value == Json(true);
            at(QStringLiteral("tapTrigger")) = whole ? "fullArea" : "corner";
            note(fullArea, whole ? QStringLiteral("aliased to tapTrigger (fullArea)") : QStringLiteral("aliased to tapTrigger (corner)"));
        }
    }
    // Comes after fullArea has been moved. The two words written there are not in the table, so
    // they pass without a second note.
    lookupAsIsThenLower("tapTrigger", kTapTriggerWords, QString());
    const QString byValue = QStringLiteral("streamUrlByValue");
    if (gate(byValue) && get(byValue).is_string()) {
        const QString trimmed = get(byValue).get<QString>().trimmed();
        // A blank string is left in place, as wrapping it would make a map with an empty address.
        if (!trimmed.isEmpty()) {
            at(byValue) = Json{{"0", trimmed}};
            note(byValue, QStringLiteral("coerced URL string to streamUrlByValue{\"0\": url}"));
        }
    }
}

void ComponentFieldNormaliser::imagePathAliases()
{
    if (!gateAny({"url", "assetPath", "src", "href", "path"}))
        return;
    // The first alias with a non-empty value becomes imagePath. Those after it find imagePath set
    // and are dropped, as they all are when imagePath was given.
    for (const char *name : {"url", "assetPath", "src", "href", "path"}) {
        const QString key = QLatin1String(name);
        if (!has(key))
            continue;
        const QString candidate = fieldTextOrEmpty(get(key));
        erase(key);
        if (has(QStringLiteral("imagePath")) || candidate.isEmpty()) {
            note(key, candidate.isEmpty() ? QStringLiteral("dropped — empty %1").arg(key)
                                          : QStringLiteral("dropped — use imagePath (already set)"));
            continue;
        }
        at(QStringLiteral("imagePath")) = candidate;
        // A given imageSource is kept. Otherwise a local image reference is recognised first,
        // whatever its key; after that url, src and href mean "online", and assetPath and path
        // mean "asset".
        if (!has(QStringLiteral("imageSource"))) {
            const bool network = key == QLatin1String("url") || key == QLatin1String("src") || key == QLatin1String("href");
            at(QStringLiteral("imageSource")) = layout::isLocalLayoutImageRef(candidate) ? "local" : network ? "online" : "asset";
        }
        note(key, QStringLiteral("aliased to imagePath (image)"));
    }
}

// Removes the flat key and notes it; its value as a real number when
// it is one or reads as one.
std::optional<double> ComponentFieldNormaliser::readFlat(const char *flatKey, const char *cropField)
{
    const QString key = QLatin1String(flatKey);
    if (!has(key))
        return std::nullopt;
    const Json value = get(key);
    erase(key);
    note(key, QStringLiteral("aliased to crop.") + QLatin1String(cropField));
    if (value.is_number() && std::isfinite(value.get<double>()))
        return value.get<double>();
    // A numeric string counts as a number, so cropX "0.25" gives 0.25. Text that does not read as
    // a number gives nullopt, and the crop keeps its present value for that field.
    if (value.is_string())
        if (const std::optional<Json> number = fieldParseNumberText(value.get<QString>().trimmed()))
            return number->get<double>();
    return std::nullopt;
}

// Reads numbers and numeric strings like readFlat, but changes no field and gives the fallback for
// whatever it cannot read, null included.
double ComponentFieldNormaliser::numOr(const Json &value, double fallback)
{
    if (value.is_number())
        return std::isfinite(value.get<double>()) ? value.get<double>() : fallback;
    if (value.is_string())
        if (const std::optional<Json> number = fieldParseNumberText(value.get<QString>().trimmed()))
            return number->get<double>();
    return fallback;
}

// Combines a crop object with the four flat keys, where a flat key overrides the object's field.
// The result is held within the unit square, then dropped if it is empty or covers the whole
// frame.
void ComponentFieldNormaliser::crop()
{
    if (!gateAny({"crop", "cropX", "cropY", "cropWidth", "cropHeight"}))
        return;
    const QString key = QStringLiteral("crop");
    std::optional<Json> rect;
    if (get(key).is_object())
        rect = get(key);
    const std::pair<const char *, const char *> flats[] = {
        {"cropX", "x"}, {"cropY", "y"}, {"cropWidth", "width"}, {"cropHeight", "height"}};
    for (const auto &[flat, field] : flats) {
        const std::optional<double> number = readFlat(flat, field);
        if (!number)
            continue;
        // Flat keys without a crop object start from the full frame, so cropWidth 0.5 alone gives
        // x 0, y 0, width 0.5, height 1.
        if (!rect)
            rect = Json{{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}};
        (*rect)[field] = *number;
    }
    if (!rect) {
        if (has(key)) {
            erase(key);
            note(key, QStringLiteral("dropped — crop must be {x,y,width,height}"));
        }
        return;
    }
    // The values are fractions of the frame. A field that is absent arrives as null and takes its
    // fallback: 0 for the origin, 1 for the size.
    const double x = std::clamp(numOr(rect->value("x", Json()), 0), 0.0, 1.0);
    const double y = std::clamp(numOr(rect->value("y", Json()), 0), 0.0, 1.0);
    double width = std::clamp(numOr(rect->value("width", Json()), 1), 0.0, 1.0);
    double height = std::clamp(numOr(rect->value("height", Json()), 1), 0.0, 1.0);
    // The origin is kept and the size gives way: x 0.75 with width 0.5 becomes width 0.25. With x
    // 1 nothing is left, and the rectangle falls under the empty case below.
    if (x + width > 1)
        width = 1 - x;
    if (y + height > 1)
        height = 1 - y;
    if (width < 1e-4 || height < 1e-4) {
        erase(key);
        note(key, QStringLiteral("dropped — empty crop rect"));
    } else if (x <= 1e-6 && y <= 1e-6 && width >= 0.999999 && height >= 0.999999) {
        // The small tolerance lets a rectangle that misses the full frame only by rounding count
        // as full, so it is left out as well.
        erase(key);
        note(key, QStringLiteral("omitted — full-frame crop is default"));
    } else {
        // Built afresh from the four checked numbers, so numeric strings become numbers and other
        // keys of the given object are not carried over.
        at(key) = Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    }
}

// Leaves an integer or null as it is and tries to turn a float or a string into an integer. What
// cannot be turned is removed with a note, so no other type stays under icon.
void ComponentFieldNormaliser::icon()
{
    const QString key = QStringLiteral("icon");
    if (!gate(key) || !has(key))
        return;
    const Json value = get(key);
    if (value.is_null() || value.is_number_integer())
        return;
    if (value.is_number_float()) {
        if (const std::optional<qint64> whole = fieldIntegerPart(value.get<double>())) {
            at(key) = *whole;
            note(key, QStringLiteral("coerced to int codePoint"));
        } else {
            erase(key);
            note(key, QStringLiteral("dropped — icon must be int codePoint (got %1)").arg(fieldKindName(value)));
        }
    } else if (value.is_string()) {
        // "123" becomes 123, while an icon name such as "home" does not parse and is dropped.
        if (const std::optional<qint64> parsed = fieldParseIntegerText(value.get<QString>().trimmed())) {
            at(key) = *parsed;
            note(key, QStringLiteral("coerced string codePoint to int"));
        } else {
            erase(key);
            note(key, QStringLiteral("dropped — icon must be int codePoint (not a Material name)"));
        }
    } else {
        erase(key);
        note(key, QStringLiteral("dropped — icon must be int codePoint (got %1)").arg(fieldKindName(value)));
    }
}

} // namespace kelzo
