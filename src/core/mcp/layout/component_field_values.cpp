/*
 * Converts numbers, colours, action lists, index maps, stream URLs and flags to their strict JSON
 * types, and removes keys the component's kind doesn't honor. A step skips a key that is gated out
 * or missing, copies its value, branches on the JSON type and then writes a converted value or
 * erases the key. The text parsing itself sits in the shared fieldParse and fieldCoerce functions,
 * whose empty result means the text had no reading. Order matters: opacity() has to run before
 * numbers(), which would drop "50%" as no number, and honoredFilter() judges keys by their current
 * names, so renaming steps must come before it.
 */
#include "core/mcp/layout/component_field_normaliser.h"

#include "core/mcp/layout/component_fields.h"
#include "core/mcp/layout/honored_fields.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kelzo {

void ComponentFieldNormaliser::opacity()
{
    const QString key = QStringLiteral("opacity");
    if (!gate(key) || !has(key))
        return;
    const Json value = get(key);
    if (value.is_string()) {
        const QString text = value.get<QString>().trimmed();
        // Text without a percent sign is left for numbers() to parse.
        if (!text.endsWith(QLatin1Char('%')))
            return;
        // "50%" and "50 %" both give 0.5, and "150%" is clamped to 1. Text such as "abc%" has no
        // number and stays unchanged here.
        if (const std::optional<Json> number = fieldParseNumberText(text.chopped(1).trimmed())) {
            at(key) = std::clamp(number->get<double>() / 100.0, 0.0, 1.0);
            note(key, QStringLiteral("coerced percent string to 0–1"));
        }
    } else if (value.is_number()) {
        const double number = value.get<double>();
        // Exactly 1 already means full opacity and is not rescaled, while 40 becomes 0.4. Values
        // above 100 or below 0 are left as they are.
        if (number > 1 && number <= 100) {
            at(key) = number / 100.0;
            note(key, QStringLiteral("coerced 0–100 scale to 0–1"));
        }
    }
}

// Looks only at floats and strings; a JSON integer is already in its final form and gets no note.
void ComponentFieldNormaliser::numbers()
{
    // These keys must end up as integers; the other names below may keep a fraction.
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
            // The range test applies to integer keys only: 1e30 is dropped for zIndex but kept for
            // width. A zIndex of 2.9 goes on to the next branch and becomes 2.
            if (!std::isfinite(value.get<double>()) || (integer && !whole)) {
                erase(key);
                note(key, dropped);
            } else if (integer) {
                at(key) = *whole;
                note(key, QStringLiteral("coerced to int"));
            }
        } else if (value.is_string()) {
            std::optional<Json> number = fieldParseNumberText(value.get<QString>().trimmed());
            // The parser returns an integer for "5" but a float for "2.7" or "1e3", so integer
            // keys need this second cut, giving 2 and 1000. A float outside 64 bits empties the
            // optional and takes the drop path below.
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

// Leaves each listed colour as a 64-bit integer or null, or removes it. The value is held in 64
// bits because an opaque ARGB colour such as 0xFF000000 (4278190080) exceeds a signed 32-bit
// integer.
void ComponentFieldNormaliser::colours()
{
    for (const char *name : {"backgroundColor", "textColor", "borderColor", "color", "foregroundColor", "labelColor",
                             "valueColor", "activeColor", "tintColor", "activeTrackColor", "inactiveTrackColor",
                             "thumbColor"}) {
        const QString key = QLatin1String(name);
        if (!gate(key) || !has(key))
            continue;
        const Json value = get(key);
        // Null stays as it is. An unsigned integer beyond the signed 64-bit range fails the second
        // test, gets no result from fieldCoerceArgb below and is dropped.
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
        // "#FF0000" becomes 4294901760, which is 0xFFFF0000. A boolean, list or map has no colour
        // reading and ends in the drop branch.
        if (const std::optional<qint64> argb = fieldCoerceArgb(value)) {
            at(key) = *argb;
            note(key, QStringLiteral("coerced color string to ARGB int"));
        } else {
            erase(key);
            note(key, dropped);
        }
    }
}

// Entries are matched to states by position, so an unreadable entry becomes null rather than being
// removed, which would shift the later colours to the wrong state. For example, ["#FFF", "none",
// 5] becomes [4294967295, null, 5].
void ComponentFieldNormaliser::stateColourLists()
{
    for (const char *name : {"stateBackgroundArgb", "stateForegroundArgb"}) {
        const QString key = QLatin1String(name);
        if (!gate(key) || !has(key) || get(key).is_null())
            continue;
        const Json value = get(key);
        // A lone value becomes a one-entry list, so the loop below handles both shapes.
        const Json items = value.is_array() ? value : Json::array({value});
        // Tracks whether the stored value has to be rewritten. A list that already holds just
        // nulls and fitting integers is neither replaced nor noted.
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

// Wraps a lone action map in a list, then fixes the id types inside each action. Entries that
// aren't maps are passed over unchanged.
void ComponentFieldNormaliser::actionLists()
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
        // A working copy: the loop edits it through references, and it is stored back only if an
        // action changed.
        Json list = get(key);
        bool replaced = false;
        for (Json &item : list) {
            if (!item.is_object())
                continue;
            Json copy = item;
            bool changed = false;
            for (const char *field : {"commandId", "macroId", "targetPageId", "setVariableId", "label"}) {
                // An absent field reads as null and is skipped, so no new members appear in the
                // action.
                const Json fieldValue = copy.value(field, Json());
                if (fieldValue.is_number() || fieldValue.is_boolean()) {
                    // The id 12 becomes "12"; ids are text in the layout JSON.
                    copy[field] = fieldTextForm(fieldValue);
                    changed = true;
                }
            }
            const Json device = copy.value("openDeviceId", Json());
            if (device.is_string()) {
                // Text that isn't a whole integer leaves openDeviceId unchanged.
                if (const std::optional<qint64> parsed = fieldParseIntegerText(device.get<QString>().trimmed())) {
                    copy["openDeviceId"] = *parsed;
                    changed = true;
                }
            } else if (device.is_number_float()) {
                const std::optional<qint64> whole = fieldIntegerPart(device.get<double>());
                // 3.0 becomes 3; a float with no 64-bit integer part becomes null.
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

// Rebuilds the map with integer values, leaving out entries that have no integer reading. For
// example, {"a": "2", "b": 1.9, "d": true} becomes {"a": 2, "b": 1}. A map that is already all
// fitting integers is not rewritten.
void ComponentFieldNormaliser::groupIndexValues()
{
    const QString key = QStringLiteral("groupIndexValues");
    if (!gate(key) || !get(key).is_object())
        return;
    // Needs a named copy: items() refers to the object it is called on, so calling it on the
    // temporary from get() would leave the loop with a dangling reference.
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

// Uses the list position as the map key. Empty and null entries are skipped without renumbering
// the rest, so ["u0", "", "u2"] becomes {"0": "u0", "2": "u2"}.
Json ComponentFieldNormaliser::urlMapFromList(const Json &list)
{
    Json map = Json::object();
    for (size_t i = 0; i < list.size(); ++i) {
        const QString text = fieldTextOrEmpty(list[i]);
        if (!text.isEmpty())
            map[std::to_string(i)] = text;
    }
    return map;
}

// Folds the alias streamUrls into streamUrlByValue, then turns a list found directly under
// streamUrlByValue into a map.
void ComponentFieldNormaliser::streamUrlLists()
{
    const QString urls = QStringLiteral("streamUrls");
    const QString byValue = QStringLiteral("streamUrlByValue");
    if (gate(urls) && has(urls)) {
        const Json value = get(urls);
        // The alias is removed on every path below; the copy taken above keeps its value
        // available.
        erase(urls);
        // An existing streamUrlByValue wins over the alias and is not merged with it.
        if (has(byValue) || !value.is_array()) {
            note(urls, QStringLiteral("dropped — use streamUrlByValue (already set)"));
        } else {
            const Json map = urlMapFromList(value);
            // A list of nothing but empty entries creates no streamUrlByValue, rather than an
            // empty map.
            if (!map.empty())
                at(byValue) = map;
            note(urls, QStringLiteral("aliased to streamUrlByValue"));
        }
    }
    // A map written by the block above is an object, so it isn't converted a second time.
    if (gate(byValue) && get(byValue).is_array()) {
        at(byValue) = urlMapFromList(get(byValue));
        note(byValue, QStringLiteral("coerced URL list to streamUrlByValue map"));
    }
}

void ComponentFieldNormaliser::targetDeviceId()
{
    const QString key = QStringLiteral("targetDeviceId");
    if (!gate(key) || !has(key))
        return;
    const Json value = get(key);
    if (value.is_string()) {
        // "42" and "0x2A" both become 42; other text keeps its place as a string.
        if (const std::optional<qint64> parsed = fieldParseIntegerText(value.get<QString>().trimmed())) {
            at(key) = *parsed;
            note(key, QStringLiteral("coerced string to int"));
        }
    } else if (value.is_number_float()) {
        // 7.9 becomes 7, and a float that doesn't fit 64 bits is erased.
        if (const std::optional<qint64> whole = fieldIntegerPart(value.get<double>()))
            at(key) = *whole;
        else
            erase(key);
    }
}

void ComponentFieldNormaliser::booleans()
{
    for (const char *name : {"bold", "italic", "underline", "strikethrough", "showValue", "vertical", "horizontal",
                             "grayscale", "locked", "lockAspectRatio", "variableShowSelected", "commandOnDragEnd"}) {
        const QString key = QLatin1String(name);
        if (!gate(key) || !has(key))
            continue;
        const Json value = get(key);
        if (value.is_boolean())
            continue;
        // 1 and "yes" become true, 0 and "no" become false. Something like 2 or "maybe" is erased,
        // while null is kept.
        if (const std::optional<bool> flag = fieldCoerceBoolish(value)) {
            at(key) = *flag;
            note(key, QStringLiteral("coerced to bool"));
        } else if (!value.is_null()) {
            erase(key);
            note(key, QStringLiteral("dropped — %1 must be a boolean").arg(key));
        }
    }
}

// Removes keys that the component's kind doesn't honor. With no known kind, or a kind without a
// list, the fields are kept, since there is nothing to judge them by.
void ComponentFieldNormaliser::honoredFilter()
{
    if (!m_kind || m_kind->isEmpty())
        return;
    const std::optional<QStringList> honored = layoutHonoredFields(*m_kind);
    if (!honored)
        return;
    // Names are gathered before erasing, because erasing a member while iterating over the object
    // would invalidate the iterator.
    QStringList keys;
    // With a key list, only the listed keys are judged, so other fields of the component survive a
    // partial update.
    if (m_only) {
        for (const QString &key : *m_only)
            if (has(key))
                keys << key;
    } else {
        for (const auto &[name, value] : m_f.items())
            keys << QString::fromStdString(name);
    }
    for (const QString &key : keys) {
        // "type" stays even if the honored list doesn't name it.
        if (honored->contains(key) || key == QLatin1String("type"))
            continue;
        erase(key);
        // These two hints use the same wording as fieldStripComponentFootguns, so change both
        // together.
        if (isKind("toggleButton") && key == QLatin1String("text"))
            note(key, QStringLiteral("toggleButton has no text — set stateLabels (default A/B/C)"));
        else if (isKind("toggleButton") && key == QLatin1String("textColor"))
            note(key, QStringLiteral("toggleButton has no textColor — use foregroundColor / stateForegroundArgb"));
        else
            note(key, QStringLiteral("not honored for type \"%1\" (see kelzo://kv2/layout-fields)").arg(*m_kind));
    }
}

} // namespace kelzo
