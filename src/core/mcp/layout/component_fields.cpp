#include "core/mcp/layout/component_fields.h"

#include "core/layout/model/image_component.h"
#include "core/mcp/layout/honored_fields.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace kelzo {

namespace {

// The integer part (toward zero) of a finite real that fits 64 bits.
std::optional<qint64> fieldIntegerPart(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    if (whole >= 9223372036854775807.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> fieldJsonInteger(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<quint64>();
        if (unsignedValue > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

// An integer stays; a finite real gives its integer part.
std::optional<qint64> fieldWholeNumber(const Json &value)
{
    if (value.is_number_integer())
        return fieldJsonInteger(value);
    if (value.is_number_float())
        return fieldIntegerPart(value.get<double>());
    return std::nullopt;
}

bool fieldIsHexDigits(const QString &text)
{
    for (const QChar c : text)
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    return !text.isEmpty();
}

bool fieldHasHexLetter(const QString &text)
{
    for (const QChar c : text)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return true;
    return false;
}

// Null and absent as the empty text, anything else in its text form.
QString fieldTextOrEmpty(const Json &value)
{
    return value.is_null() ? QString() : fieldTextForm(value);
}

// An object view of a list's elements that are text (trimmed) compared
// against "null"/"none".
bool fieldIsNullWord(const QString &trimmed)
{
    return trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
           || trimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

// Rows of (accepted word, written value).
using WordTable = std::vector<std::pair<const char *, const char *>>;

std::optional<QString> fieldLookupWord(const WordTable &table, const QString &word)
{
    for (const auto &[accepted, written] : table)
        if (word == QLatin1String(accepted))
            return QString::fromLatin1(written);
    return std::nullopt;
}

const WordTable kTextAlignmentWords = {{"start", "left"}, {"leading", "left"}, {"end", "right"}, {"trailing", "right"},
    {"middle", "center"}, {"justify", "center"}};
const WordTable kTapTriggerWords = {{"full", "fullArea"}, {"entire", "fullArea"}, {"whole", "fullArea"},
    {"anywhere", "fullArea"}, {"area", "fullArea"}, {"fullscreen", "fullArea"}, {"icon", "corner"},
    {"button", "corner"}, {"badge", "corner"}, {"cornerOnly", "corner"}, {"corners", "corner"}};
const WordTable kImageAlignmentWords = {{"left", "centerLeft"}, {"right", "centerRight"}, {"top", "topCenter"},
    {"bottom", "bottomCenter"}};
const WordTable kFitWords = {{"aspectFit", "contain"}, {"aspect_fit", "contain"}, {"scaleAspectFit", "contain"},
    {"aspectFill", "cover"}, {"aspect_fill", "cover"}, {"scaleAspectFill", "cover"}, {"stretch", "fill"},
    {"scaleToFill", "fill"}, {"fit_width", "fitWidth"}, {"fit-width", "fitWidth"}, {"fit_height", "fitHeight"},
    {"fit-height", "fitHeight"}, {"scale_down", "scaleDown"}, {"scale-down", "scaleDown"}};
const WordTable kShapeWords = {{"rounded", "roundedRectangle"}, {"rounded_rect", "roundedRectangle"},
    {"roundedRect", "roundedRectangle"}, {"roundRect", "roundedRectangle"}, {"round", "circle"}, {"rect", "rectangle"}};
const WordTable kButtonTypeWords = {{"flat", "text"}, {"label", "text"}, {"outlined", "text"}, {"ghost", "text"},
    {"filled", "elevated"}, {"contained", "elevated"}, {"raised", "elevated"}, {"primary", "elevated"}};
const WordTable kValueModeWords = {{"steps", "discrete"}, {"stepped", "discrete"}, {"step", "discrete"},
    {"snap", "discrete"}, {"levels", "discrete"}, {"curve", "curved"}, {"log", "curved"}, {"logarithmic", "curved"},
    {"continuous", "linear"}, {"range", "linear"}};
const WordTable kCurveTypeWords = {{"log", "logarithmic"}, {"loge", "logarithmic"}, {"ln", "logarithmic"},
    {"sqrt", "squareRoot"}, {"root", "squareRoot"}, {"square_root", "squareRoot"}, {"sqroot", "squareRoot"}};
const WordTable kImageSourceWords = {{"network", "online"}, {"http", "online"}, {"https", "online"}, {"url", "online"},
    {"web", "online"}, {"file", "asset"}, {"bundle", "asset"}, {"device", "local"}, {"picked", "local"}};

const QStringList kButtonLikeKinds = {"button", "pageJumpButton", "devicePanelButton", "popupMenu"};
const QStringList kLabelTitleKinds = {"popupMenu", "dropdownWithLabel", "pageJumpDropdown", "slider"};
const QStringList kTextTitleKinds = {"text", "button", "pageJumpButton", "devicePanelButton"};

class FieldNormaliser
{
public:
    FieldNormaliser(Json &fields, std::optional<QString> kind, const std::optional<QStringList> &onlyKeys)
        : m_f(fields), m_kind(std::move(kind)), m_only(onlyKeys)
    {
    }

    Json run()
    {
        hoistStyle();
        fontWeight();
        scalarsToText();
        mpvOptions();
        textLists();
        idSlotLists();
        textAlign();
        if (isKind("text"))
            lookupAsIsThenLower("alignment", kTextAlignmentWords, QString());
        aliasRows();
        if (isKind("rtsp"))
            streamFields();
        if (isKind("image")) {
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
        if (isKind("text") && gate("text") && !has("text")) {
            m_f["text"] = "";
            note("text", QStringLiteral("defaulted to empty string (text requires text)"));
        }
        honoredFilter();
        const Json footguns = fieldStripComponentFootguns(m_f);
        for (const Json &entry : footguns)
            m_notes.push_back(entry);
        return fieldDedupeIgnoredKeys(m_notes);
    }

private:
    Json &m_f;
    std::optional<QString> m_kind;
    const std::optional<QStringList> &m_only;
    Json m_notes = Json::array();

    bool gate(const QString &key) const { return !m_only || m_only->contains(key); }
    bool gateAny(std::initializer_list<const char *> keys) const
    {
        for (const char *key : keys)
            if (gate(QLatin1String(key)))
                return true;
        return false;
    }
    bool has(const QString &key) const { return m_f.contains(key.toStdString()); }
    Json &at(const QString &key) { return m_f[key.toStdString()]; }
    Json get(const QString &key) const { return m_f.value(key.toStdString(), Json()); }
    void erase(const QString &key) { m_f.erase(key.toStdString()); }
    void note(const QString &key, const QString &reason) { m_notes.push_back(Json{{"key", key}, {"reason", reason}}); }
    bool isKind(const char *kind) const { return m_kind && *m_kind == QLatin1String(kind); }
    bool isKindIn(const QStringList &kinds) const { return m_kind && kinds.contains(*m_kind); }
    QString kindText() const { return m_kind.value_or(QString()); }
    static QString normalized(const QString &from, const QString &to, const QString &suffix)
    {
        return QStringLiteral("normalized \"%1\" → \"%2\"%3").arg(from, to, suffix);
    }

    void hoistStyle()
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
        if (copy.empty())
            erase(QStringLiteral("style"));
        else
            at(QStringLiteral("style")) = copy;
    }

    void fontWeight()
    {
        const QString key = QStringLiteral("fontWeight");
        if (!gate(key) || !has(key))
            return;
        const Json value = get(key);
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

    void scalarsToText()
    {
        for (const char *name : {"selectionValue", "activeValue", "commandId", "macroId", "variableId", "overrideCommandId",
                                 "targetPageId", "label", "text", "valueSuffix", "mpvOptions", "imagePath"}) {
            const QString key = QLatin1String(name);
            if (!gate(key) || !has(key))
                continue;
            const Json value = get(key);
            if (value.is_number() || value.is_boolean()) {
                at(key) = fieldTextForm(value);
                note(key, QStringLiteral("coerced to string"));
            }
        }
    }

    void mpvOptions()
    {
        const QString key = QStringLiteral("mpvOptions");
        if (!gate(key))
            return;
        const Json value = get(key);
        QStringList lines;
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

    void textLists()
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

    void idSlotLists()
    {
        for (const char *name : {"commandIdsOnEdge", "selectCommandIds"}) {
            const QString key = QLatin1String(name);
            if (!gate(key) || !has(key))
                continue;
            const Json value = get(key);
            if (value.is_string()) {
                at(key) = fieldSplitAgentStringList(value.get<QString>(), StringListSplit{false, true});
                note(key, QStringLiteral("coerced string to nullable id list"));
                continue;
            }
            if (!value.is_array())
                continue;
            Json list = Json::array();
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

    void textAlign()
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

    void lookupAsIsThenLower(const char *name, const WordTable &table, const QString &suffix)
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

    void lookupExact(const char *name, const WordTable &table, const QString &suffix)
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
    void moveAlias(const QString &alias, const QString &canonical, const QString &moved, const QString &alreadySet)
    {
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

    void aliasRow(const char *alias, const QStringList &kinds, const char *canonical, const QString &moved,
                  const QString &alreadySet)
    {
        if (!isKindIn(kinds) || !gate(QLatin1String(alias)))
            return;
        moveAlias(QLatin1String(alias), QLatin1String(canonical), moved, alreadySet);
    }

    void aliasRows()
    {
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
        aliasRow("foregroundColor", kButtonLikeKinds, "textColor",
                 QStringLiteral("aliased to textColor (%1 has no foregroundColor)").arg(kindText()),
                 QStringLiteral("dropped — use textColor (already set)"));
        aliasRow("color", kButtonLikeKinds, "textColor", QStringLiteral("aliased to textColor (%1 foreground field)").arg(kindText()),
                 QStringLiteral("dropped — use textColor (already set)"));
        if (isKind("text") && gateAny({"textColor", "foregroundColor"}))
            for (const char *alias : {"textColor", "foregroundColor"})
                moveAlias(QLatin1String(alias), QStringLiteral("color"), QStringLiteral("aliased to color (text foreground field)"),
                          QStringLiteral("dropped — use color (already set)"));
        aliasRow("text", kLabelTitleKinds, "label", QStringLiteral("aliased to label (%1 title field)").arg(kindText()),
                 QStringLiteral("dropped — %1 uses label (already set)").arg(kindText()));
        titleAliases();
        aliasRow("suffix", {"slider"}, "valueSuffix", QStringLiteral("aliased to valueSuffix"),
                 QStringLiteral("dropped — use valueSuffix (already set)"));
        displayLabel();
        orientation();
        for (const char *alias : {"gray", "grey"})
            grayscale(QLatin1String(alias));
        for (const char *alias : {"bg", "bgColor", "background"})
            if (gate(QLatin1String(alias)))
                moveAlias(QLatin1String(alias), QStringLiteral("backgroundColor"), QStringLiteral("aliased to backgroundColor"),
                          QStringLiteral("dropped — use backgroundColor (already set)"));
        if (isKindIn({"dropdownWithLabel", "slider"}) && gateAny({"textColor", "color", "foregroundColor"}))
            for (const char *alias : {"textColor", "color", "foregroundColor"})
                moveAlias(QLatin1String(alias), QStringLiteral("labelColor"),
                          QStringLiteral("aliased to labelColor (%1)").arg(kindText()),
                          QStringLiteral("dropped — use labelColor (already set)"));
    }

    void titleAliases()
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

    void displayLabel()
    {
        const QString key = QStringLiteral("displayLabel");
        if (!gate(key) || !has(key))
            return;
        if (!has(QStringLiteral("displayLabels"))) {
            const Json value = get(key);
            at(QStringLiteral("displayLabels")) = value.is_array() ? value : Json::array({value});
            note(key, QStringLiteral("aliased to displayLabels"));
        } else {
            note(key, QStringLiteral("dropped — use displayLabels (already set)"));
        }
        erase(key);
    }

    void orientation()
    {
        const QString key = QStringLiteral("orientation");
        if (!gate(key) || !has(key))
            return;
        const QString word = fieldTextOrEmpty(get(key)).toLower();
        const bool vertical = word == QLatin1String("vertical") || word == QLatin1String("portrait");
        const bool horizontal =
            word == QLatin1String("horizontal") || word == QLatin1String("landscape") || word == QLatin1String("row");
        erase(key);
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

    void grayscale(const QString &key)
    {
        if (!gate(key) || !has(key))
            return;
        const Json value = get(key);
        erase(key);
        if (isKind("image") && !has(QStringLiteral("grayscale"))) {
            at(QStringLiteral("grayscale")) = fieldCoerceBoolish(value).value_or(value == Json(true));
            note(key, QStringLiteral("aliased to grayscale"));
        } else {
            note(key, QStringLiteral("dropped — use grayscale"));
        }
    }

    void streamFields()
    {
        if (gateAny({"url", "streamUrl", "rtspUrl"})) {
            const Json existing = get(QStringLiteral("streamUrlByValue"));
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
                const bool whole = value == Json(true);
                at(QStringLiteral("tapTrigger")) = whole ? "fullArea" : "corner";
                note(fullArea, whole ? QStringLiteral("aliased to tapTrigger (fullArea)") : QStringLiteral("aliased to tapTrigger (corner)"));
            }
        }
        lookupAsIsThenLower("tapTrigger", kTapTriggerWords, QString());
        const QString byValue = QStringLiteral("streamUrlByValue");
        if (gate(byValue) && get(byValue).is_string()) {
            const QString trimmed = get(byValue).get<QString>().trimmed();
            if (!trimmed.isEmpty()) {
                at(byValue) = Json{{"0", trimmed}};
                note(byValue, QStringLiteral("coerced URL string to streamUrlByValue{\"0\": url}"));
            }
        }
    }

    void imagePathAliases()
    {
        if (!gateAny({"url", "assetPath", "src", "href", "path"}))
            return;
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
            if (!has(QStringLiteral("imageSource"))) {
                const bool network = key == QLatin1String("url") || key == QLatin1String("src") || key == QLatin1String("href");
                at(QStringLiteral("imageSource")) = layout::isLocalLayoutImageRef(candidate) ? "local" : network ? "online" : "asset";
            }
            note(key, QStringLiteral("aliased to imagePath (image)"));
        }
    }

    // Removes the flat key and notes it; its value as a real number when
    // it is one or reads as one.
    std::optional<double> readFlat(const char *flatKey, const char *cropField)
    {
        const QString key = QLatin1String(flatKey);
        if (!has(key))
            return std::nullopt;
        const Json value = get(key);
        erase(key);
        note(key, QStringLiteral("aliased to crop.") + QLatin1String(cropField));
        if (value.is_number() && std::isfinite(value.get<double>()))
            return value.get<double>();
        if (value.is_string())
            if (const std::optional<Json> number = fieldParseNumberText(value.get<QString>().trimmed()))
                return number->get<double>();
        return std::nullopt;
    }

    static double numOr(const Json &value, double fallback)
    {
        if (value.is_number())
            return std::isfinite(value.get<double>()) ? value.get<double>() : fallback;
        if (value.is_string())
            if (const std::optional<Json> number = fieldParseNumberText(value.get<QString>().trimmed()))
                return number->get<double>();
        return fallback;
    }

    void crop()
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
        const double x = std::clamp(numOr(rect->value("x", Json()), 0), 0.0, 1.0);
        const double y = std::clamp(numOr(rect->value("y", Json()), 0), 0.0, 1.0);
        double width = std::clamp(numOr(rect->value("width", Json()), 1), 0.0, 1.0);
        double height = std::clamp(numOr(rect->value("height", Json()), 1), 0.0, 1.0);
        if (x + width > 1)
            width = 1 - x;
        if (y + height > 1)
            height = 1 - y;
        if (width < 1e-4 || height < 1e-4) {
            erase(key);
            note(key, QStringLiteral("dropped — empty crop rect"));
        } else if (x <= 1e-6 && y <= 1e-6 && width >= 0.999999 && height >= 0.999999) {
            erase(key);
            note(key, QStringLiteral("omitted — full-frame crop is default"));
        } else {
            at(key) = Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}};
        }
    }

    void icon()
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

    void opacity()
    {
        const QString key = QStringLiteral("opacity");
        if (!gate(key) || !has(key))
            return;
        const Json value = get(key);
        if (value.is_string()) {
            const QString text = value.get<QString>().trimmed();
            if (!text.endsWith(QLatin1Char('%')))
                return;
            if (const std::optional<Json> number = fieldParseNumberText(text.chopped(1).trimmed())) {
                at(key) = std::clamp(number->get<double>() / 100.0, 0.0, 1.0);
                note(key, QStringLiteral("coerced percent string to 0–1"));
            }
        } else if (value.is_number()) {
            const double number = value.get<double>();
            if (number > 1 && number <= 100) {
                at(key) = number / 100.0;
                note(key, QStringLiteral("coerced 0–100 scale to 0–1"));
            }
        }
    }

    void numbers()
    {
        static const QStringList integerKeys = {"zIndex", "liveCommandDebounceMs", "valueDecimals"};
        for (const char *name : {"fontSize", "borderRadius", "opacity", "scale", "tintStrength", "aspectRatio", "focalX",
                                 "focalY", "min", "max", "step", "zIndex", "x", "y", "width", "height",
                                 "liveCommandDebounceMs", "valueDecimals"}) {
            const QString key = QLatin1String(name);
            if (!gate(key) || !has(key))
                continue;
            const Json value = get(key);
            const bool integer = integerKeys.contains(key);
            const QString dropped = QStringLiteral("dropped — %1 must be a number").arg(key);
            if (value.is_number_float()) {
                // A real that names no finite number never reaches the layout.
                const std::optional<qint64> whole = fieldIntegerPart(value.get<double>());
                if (!std::isfinite(value.get<double>()) || (integer && !whole)) {
                    erase(key);
                    note(key, dropped);
                } else if (integer) {
                    at(key) = *whole;
                    note(key, QStringLiteral("coerced to int"));
                }
            } else if (value.is_string()) {
                std::optional<Json> number = fieldParseNumberText(value.get<QString>().trimmed());
                if (number && integer && number->is_number_float()) {
                    const std::optional<qint64> whole = fieldIntegerPart(number->get<double>());
                    number = whole ? std::optional<Json>(Json(*whole)) : std::nullopt;
                }
                if (!number) {
                    erase(key);
                    note(key, dropped);
                } else {
                    at(key) = *number;
                    note(key, QStringLiteral("coerced string to number"));
                }
            }
        }
    }

    void colours()
    {
        for (const char *name : {"backgroundColor", "textColor", "borderColor", "color", "foregroundColor", "labelColor",
                                 "valueColor", "activeColor", "tintColor", "activeTrackColor", "inactiveTrackColor",
                                 "thumbColor"}) {
            const QString key = QLatin1String(name);
            if (!gate(key) || !has(key))
                continue;
            const Json value = get(key);
            if (value.is_null() || (value.is_number_integer() && fieldJsonInteger(value)))
                continue;
            const QString dropped = QStringLiteral("dropped — %1 must be ARGB int (or #RRGGBB / 0xAARRGGBB string)").arg(key);
            if (value.is_number_float()) {
                if (const std::optional<qint64> whole = fieldIntegerPart(value.get<double>())) {
                    at(key) = *whole;
                    note(key, QStringLiteral("coerced to int ARGB"));
                } else {
                    erase(key);
                    note(key, dropped);
                }
                continue;
            }
            if (const std::optional<qint64> argb = fieldCoerceArgb(value)) {
                at(key) = *argb;
                note(key, QStringLiteral("coerced color string to ARGB int"));
            } else {
                erase(key);
                note(key, dropped);
            }
        }
    }

    void stateColourLists()
    {
        for (const char *name : {"stateBackgroundArgb", "stateForegroundArgb"}) {
            const QString key = QLatin1String(name);
            if (!gate(key) || !has(key) || get(key).is_null())
                continue;
            const Json value = get(key);
            const Json items = value.is_array() ? value : Json::array({value});
            bool counted = !value.is_array();
            Json list = Json::array();
            for (const Json &item : items) {
                if (item.is_null()) {
                    list.push_back(nullptr);
                    continue;
                }
                if (item.is_number_integer() && fieldJsonInteger(item)) {
                    list.push_back(item);
                    continue;
                }
                counted = true;
                if (item.is_number_float()) {
                    const std::optional<qint64> whole = fieldIntegerPart(item.get<double>());
                    list.push_back(whole ? Json(*whole) : Json(nullptr));
                } else if (item.is_string() && (item.get<QString>().trimmed().isEmpty() || fieldIsNullWord(item.get<QString>().trimmed()))) {
                    list.push_back(nullptr);
                } else {
                    const std::optional<qint64> argb = fieldCoerceArgb(item);
                    list.push_back(argb ? Json(*argb) : Json(nullptr));
                }
            }
            if (counted) {
                at(key) = list;
                note(key, QStringLiteral("coerced to List<int?> of ARGB ints or nulls (hex strings converted, single value "
                                         "wrapped)"));
            }
        }
    }

    void actionLists()
    {
        for (const char *name : {"tapActions", "items", "actions"}) {
            const QString key = QLatin1String(name);
            if (!gate(key) || !has(key))
                continue;
            if (get(key).is_object()) {
                at(key) = Json::array({get(key)});
                note(key, QStringLiteral("coerced single action map to list"));
            }
            if (!get(key).is_array())
                continue;
            Json list = get(key);
            bool replaced = false;
            for (Json &item : list) {
                if (!item.is_object())
                    continue;
                Json copy = item;
                bool changed = false;
                for (const char *field : {"commandId", "macroId", "targetPageId", "setVariableId", "label"}) {
                    const Json fieldValue = copy.value(field, Json());
                    if (fieldValue.is_number() || fieldValue.is_boolean()) {
                        copy[field] = fieldTextForm(fieldValue);
                        changed = true;
                    }
                }
                const Json device = copy.value("openDeviceId", Json());
                if (device.is_string()) {
                    if (const std::optional<qint64> parsed = fieldParseIntegerText(device.get<QString>().trimmed())) {
                        copy["openDeviceId"] = *parsed;
                        changed = true;
                    }
                } else if (device.is_number_float()) {
                    const std::optional<qint64> whole = fieldIntegerPart(device.get<double>());
                    copy["openDeviceId"] = whole ? Json(*whole) : Json(nullptr);
                    changed = true;
                }
                if (changed) {
                    item = copy;
                    replaced = true;
                }
            }
            if (replaced) {
                at(key) = list;
                note(key, QStringLiteral("coerced action id fields to strings / openDeviceId to int"));
            }
        }
    }

    void groupIndexValues()
    {
        const QString key = QStringLiteral("groupIndexValues");
        if (!gate(key) || !get(key).is_object())
            return;
        const Json source = get(key);
        Json rebuilt = Json::object();
        bool counted = false;
        for (const auto &[name, value] : source.items()) {
            if (value.is_number_integer() && fieldJsonInteger(value)) {
                rebuilt[name] = value;
            } else if (value.is_number_float()) {
                counted = true;
                if (const std::optional<qint64> whole = fieldIntegerPart(value.get<double>()))
                    rebuilt[name] = *whole;
            } else if (value.is_string()) {
                counted = true;
                if (const std::optional<qint64> parsed = fieldParseIntegerText(value.get<QString>().trimmed()))
                    rebuilt[name] = *parsed;
            } else if (!value.is_null()) {
                counted = true;
            }
        }
        if (counted) {
            at(key) = rebuilt;
            note(key, QStringLiteral("coerced map values to int"));
        }
    }

    static Json urlMapFromList(const Json &list)
    {
        Json map = Json::object();
        for (size_t i = 0; i < list.size(); ++i) {
            const QString text = fieldTextOrEmpty(list[i]);
            if (!text.isEmpty())
                map[std::to_string(i)] = text;
        }
        return map;
    }

    void streamUrlLists()
    {
        const QString urls = QStringLiteral("streamUrls");
        const QString byValue = QStringLiteral("streamUrlByValue");
        if (gate(urls) && has(urls)) {
            const Json value = get(urls);
            erase(urls);
            if (has(byValue) || !value.is_array()) {
                note(urls, QStringLiteral("dropped — use streamUrlByValue (already set)"));
            } else {
                const Json map = urlMapFromList(value);
                if (!map.empty())
                    at(byValue) = map;
                note(urls, QStringLiteral("aliased to streamUrlByValue"));
            }
        }
        if (gate(byValue) && get(byValue).is_array()) {
            at(byValue) = urlMapFromList(get(byValue));
            note(byValue, QStringLiteral("coerced URL list to streamUrlByValue map"));
        }
    }

    void targetDeviceId()
    {
        const QString key = QStringLiteral("targetDeviceId");
        if (!gate(key) || !has(key))
            return;
        const Json value = get(key);
        if (value.is_string()) {
            if (const std::optional<qint64> parsed = fieldParseIntegerText(value.get<QString>().trimmed())) {
                at(key) = *parsed;
                note(key, QStringLiteral("coerced string to int"));
            }
        } else if (value.is_number_float()) {
            if (const std::optional<qint64> whole = fieldIntegerPart(value.get<double>()))
                at(key) = *whole;
            else
                erase(key);
        }
    }

    void booleans()
    {
        for (const char *name : {"bold", "italic", "underline", "strikethrough", "showValue", "vertical", "horizontal",
                                 "grayscale", "locked", "lockAspectRatio", "variableShowSelected", "commandOnDragEnd"}) {
            const QString key = QLatin1String(name);
            if (!gate(key) || !has(key))
                continue;
            const Json value = get(key);
            if (value.is_boolean())
                continue;
            if (const std::optional<bool> flag = fieldCoerceBoolish(value)) {
                at(key) = *flag;
                note(key, QStringLiteral("coerced to bool"));
            } else if (!value.is_null()) {
                erase(key);
                note(key, QStringLiteral("dropped — %1 must be a boolean").arg(key));
            }
        }
    }

    void honoredFilter()
    {
        if (!m_kind || m_kind->isEmpty())
            return;
        const std::optional<QStringList> honored = layoutHonoredFields(*m_kind);
        if (!honored)
            return;
        QStringList keys;
        if (m_only) {
            for (const QString &key : *m_only)
                if (has(key))
                    keys << key;
        } else {
            for (const auto &[name, value] : m_f.items())
                keys << QString::fromStdString(name);
        }
        for (const QString &key : keys) {
            if (honored->contains(key) || key == QLatin1String("type"))
                continue;
            erase(key);
            if (isKind("toggleButton") && key == QLatin1String("text"))
                note(key, QStringLiteral("toggleButton has no text — set stateLabels (default A/B/C)"));
            else if (isKind("toggleButton") && key == QLatin1String("textColor"))
                note(key, QStringLiteral("toggleButton has no textColor — use foregroundColor / stateForegroundArgb"));
            else
                note(key, QStringLiteral("not honored for type \"%1\" (see kelzo://kv2/layout-fields)").arg(*m_kind));
        }
    }
};

Json fieldTake2(const Json &value, const std::function<Json(size_t)> &fill)
{
    Json list = value.is_array() ? value : Json::array();
    while (list.size() > 2)
        list.erase(list.size() - 1);
    while (list.size() < 2)
        list.push_back(fill(list.size()));
    return list;
}

} // namespace

QString fieldKindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string: return QStringLiteral("string");
    case Json::value_t::boolean: return QStringLiteral("bool");
    case Json::value_t::array: return QStringLiteral("list");
    case Json::value_t::object: return QStringLiteral("map");
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::number_float: return QStringLiteral("double");
    default: return QStringLiteral("int");
    }
}

QString fieldTextForm(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    return QString::fromStdString(value.dump());
}

std::optional<qint64> fieldParseIntegerText(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9a-fA-F]+$"));
    bool ok = false;
    qint64 value = 0;
    if (decimal.match(text).hasMatch())
        value = text.toLongLong(&ok, 10);
    else if (hex.match(text).hasMatch())
        value = text.mid(2).toLongLong(&ok, 16);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<Json> fieldParseNumberText(const QString &text)
{
    if (const std::optional<qint64> integer = fieldParseIntegerText(text))
        return Json(*integer);
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!real.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return Json(value);
}

std::optional<qint64> fieldCoerceArgb(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return fieldJsonInteger(value);
    if (value.is_number_float())
        return fieldIntegerPart(value.get<double>());
    if (!value.is_string())
        return std::nullopt;
    const QString trimmed = value.get<QString>().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString rest = trimmed;
    bool prefixed = false;
    if (rest.startsWith(QLatin1Char('#'))) {
        rest = rest.mid(1);
        prefixed = true;
    } else if (rest.startsWith(QLatin1String("0x")) || rest.startsWith(QLatin1String("0X"))) {
        rest = rest.mid(2);
        prefixed = true;
    }
    if (rest.isEmpty())
        return std::nullopt;
    if (!fieldIsHexDigits(rest))
        return fieldParseIntegerText(trimmed);
    const qsizetype length = rest.size();
    if (!prefixed && (((length == 3 || length == 4) && !fieldHasHexLetter(rest)) || (length != 3 && length != 4 && length != 6 && length != 8)))
        return fieldParseIntegerText(rest);
    QString digits;
    if (length == 3 || length == 4) {
        for (const QChar c : rest)
            digits += QString(2, c);
        if (length == 3)
            digits.prepend(QStringLiteral("FF"));
    } else if (length == 6) {
        digits = QStringLiteral("FF") + rest;
    } else if (length == 8) {
        digits = rest;
    } else {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 argb = digits.toLongLong(&ok, 16);
    return ok ? std::optional<qint64>(argb) : std::nullopt;
}

std::optional<bool> fieldCoerceBoolish(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        const double number = value.get<double>();
        if (number == 1)
            return true;
        if (number == 0)
            return false;
        return std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    const QString word = value.get<QString>().trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("yes") || word == QLatin1String("1"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("no") || word == QLatin1String("0"))
        return false;
    return std::nullopt;
}

Json fieldSplitAgentStringList(const QString &text, StringListSplit options)
{
    const QString trimmed = text.trimmed();
    Json out = Json::array();
    if (trimmed.isEmpty())
        return out;
    const QStringList pieces = trimmed.contains(QLatin1Char('|'))   ? trimmed.split(QLatin1Char('|'))
                               : trimmed.contains(QLatin1Char(',')) ? trimmed.split(QLatin1Char(','))
                                                                    : QStringList{trimmed};
    for (const QString &piece : pieces) {
        const QString item = piece.trimmed();
        if (options.nullableSlots) {
            if (item.isEmpty() || fieldIsNullWord(item))
                out.push_back(nullptr);
            else
                out.push_back(item);
        } else if (!item.isEmpty() || !options.dropEmpty) {
            out.push_back(item);
        }
    }
    return out;
}

std::optional<bool> fieldFontWeightToBold(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number()) {
        const std::optional<qint64> whole = fieldWholeNumber(value);
        return whole ? std::optional<bool>(*whole > 599) : std::nullopt;
    }
    if (!value.is_string())
        return std::nullopt;
    const QString word = value.get<QString>().trimmed().toLower();
    static const QStringList heavy = {"bold", "bolder", "heavy", "black", "w600", "w700", "w800", "w900"};
    static const QStringList light = {"normal", "regular", "medium", "light", "thin", "w100", "w200", "w300", "w400", "w500"};
    if (heavy.contains(word))
        return true;
    if (light.contains(word))
        return false;
    const std::optional<qint64> parsed = fieldParseIntegerText(word);
    return parsed ? std::optional<bool>(*parsed > 599) : std::nullopt;
}

Json fieldStripComponentFootguns(Json &component)
{
    Json notes = Json::array();
    if (!component.is_object() || fieldTextForm(component.value("type", Json())) != QLatin1String("toggleButton"))
        return notes;
    if (component.contains("text")) {
        component.erase("text");
        notes.push_back(Json{{"key", "text"}, {"reason", "toggleButton has no text — set stateLabels (default A/B/C)"}});
    }
    if (component.contains("textColor")) {
        component.erase("textColor");
        notes.push_back(Json{{"key", "textColor"}, {"reason", "toggleButton has no textColor — use foregroundColor / stateForegroundArgb"}});
    }
    if (component.value("pressAndHold", Json()) == Json(true)) {
        const Json labels = component.value("stateLabels", Json());
        const size_t length = labels.is_array() ? labels.size() : 0;
        fieldClampTogglePressAndHold(component);
        if (length > 2)
            notes.push_back(Json{{"key", "stateLabels"}, {"reason", "pressAndHold requires exactly 2 states — truncated extras"}});
    }
    return notes;
}

void fieldClampTogglePressAndHold(Json &component)
{
    component["stateLabels"] = fieldTake2(component.value("stateLabels", Json()),
                                          [](size_t i) { return Json(i == 0 ? "Idle" : "Moving"); });
    component["stateValues"] = fieldTake2(component.value("stateValues", Json()), [](size_t i) { return Json(std::to_string(i)); });
    component["commandIdsOnEdge"] = fieldTake2(component.value("commandIdsOnEdge", Json()), [](size_t) { return Json(); });
    for (const char *key : {"stateBackgroundArgb", "stateForegroundArgb"})
        if (component.contains(key))
            component[key] = fieldTake2(component[key], [](size_t) { return Json(); });
}

void fieldNormalizeImageSource(Json &component)
{
    if (!component.is_object() || fieldTextForm(component.value("type", Json())) != QLatin1String("image"))
        return;
    const QString path = fieldTextOrEmpty(component.value("imagePath", Json()));
    component["imageSource"] = layout::imageSourceName(layout::parseImageSource(component.value("imageSource", Json()), path));
}

Json fieldDedupeIgnoredKeys(const Json &notes)
{
    Json out = Json::array();
    QStringList seen;
    for (const Json &entry : notes) {
        const QString key = fieldTextOrEmpty(entry.value("key", Json()));
        if (key.isEmpty())
            continue;
        const QString component = fieldTextOrEmpty(entry.value("componentId", Json()));
        const QString identity = component.isEmpty() ? key : component + QStringLiteral("::") + key;
        if (seen.contains(identity))
            continue;
        seen << identity;
        out.push_back(entry);
    }
    return out;
}

Json prepareComponentFields(Json &fields, const std::optional<QString> &knownType, const std::optional<QStringList> &onlyKeys)
{
    if (!fields.is_object())
        return Json::array();
    const Json typeValue = knownType ? Json(*knownType) : fields.value("type", Json());
    const std::optional<QString> kind = typeValue.is_null() ? std::nullopt : std::optional<QString>(fieldTextForm(typeValue));
    return FieldNormaliser(fields, kind, onlyKeys).run();
}

std::optional<QString> validateComponentJson(Json &component)
{
    fieldNormalizeImageSource(component);
    const Json type = component.value("type", Json());
    if (!type.is_string() || !layoutComponentKinds().contains(type.get<QString>()))
        return QStringLiteral("Component \"type\" must be one of: %1 (got: %2)")
            .arg(layoutComponentKinds().join(QStringLiteral(", ")), fieldTextForm(type));
    const QString kind = type.get<QString>();
    if (kind == QLatin1String("placeholder"))
        return QStringLiteral("type \"placeholder\" is rejected on add — it deserializes as an on-screen Broken control. Use "
                              "type \"text\" for static notes.");
    for (const char *key : {"x", "y", "width", "height"}) {
        const Json value = component.value(key, Json());
        if (!value.is_number())
            return QStringLiteral("Component \"%1\" must be a number (got: %2)").arg(QLatin1String(key), fieldKindName(value));
    }
    if (component["width"].get<double>() <= 0 || component["height"].get<double>() <= 0)
        return QStringLiteral("Component width/height must be > 0");
    if (kind == QLatin1String("dropdown") || kind == QLatin1String("dropdownWithLabel")) {
        const Json options = component.value("options", Json());
        if (!options.is_array() || options.empty())
            return QStringLiteral("Dropdown \"%1\" requires a non-empty \"options\" array (wire/command values). Prefer parallel "
                                  "\"displayLabels\" of the same length for friendly UI text.")
                .arg(kind);
        const Json labels = component.value("displayLabels", Json());
        if (!labels.is_null() && !labels.is_array())
            return QStringLiteral("Dropdown \"displayLabels\" must be an array parallel to options");
        if (labels.is_array() && labels.size() != options.size())
            return QStringLiteral("Dropdown \"displayLabels\" length (%1) must match options (%2)").arg(labels.size()).arg(options.size());
    }
    if (kind == QLatin1String("image") && component.value("imageSource", Json()) == Json("local")
        && !layout::isLocalLayoutImageRef(fieldTextOrEmpty(component.value("imagePath", Json()))))
        return QStringLiteral("Image imageSource local requires imagePath \"kv2local:<hash>\" (bytes live in the app Media "
                              "library). Ferry bytes via kv2_transfer_layout_media / kv2_push_layout_media_to_peer / UI "
                              "portable export, or paste imageAssets into kv2_save_layout, or use imageSource online with an "
                              "https URL.");
    return std::nullopt;
}

} // namespace kelzo
