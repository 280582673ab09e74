/*
 * Turns loose JSON values into strict ones, and offers the entry points that prepare and validate
 * a whole component. The small parsers return an empty optional when a value has no reading, and
 * leave it to the caller whether that means dropping the key, writing null or leaving it alone.
 * prepareComponentFields settles the component's kind and passes the fields to
 * ComponentFieldNormaliser. validateComponentJson checks strict types, so loose input needs
 * preparing first; it returns an error text, or nothing on success. Note lists are arrays of {key,
 * reason} objects, which fieldDedupeIgnoredKeys can thin out.
 */
#include "core/mcp/layout/component_fields.h"

#include "core/layout/model/image_component.h"
#include "core/mcp/layout/component_field_normaliser.h"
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

std::optional<qint64> fieldIntegerPart(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Cuts toward zero, so 2.7 gives 2 and -2.7 gives -2.
    const double whole = std::trunc(value);
    // The upper literal rounds to 2^63 as a double, one past the largest qint64, so the test has
    // to be >= there. The lower bound -2^63 is exact and valid, hence the strict <. Casting an
    // out-of-range double to an integer is undefined behaviour.
    if (whole >= 9223372036854775807.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> fieldJsonInteger(const Json &value)
{
    // The unsigned case goes first because is_number_integer() is true for unsigned values too,
    // and reading a large one as qint64 would wrap it to a negative number.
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

QString fieldTextOrEmpty(const Json &value)
{
    return value.is_null() ? QString() : fieldTextForm(value);
}

bool fieldIsNullWord(const QString &trimmed)
{
    return trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0
           || trimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0;
}

namespace {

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
    // Empty text passes the loop untested, so it is refused here.
    return !text.isEmpty();
}

// Lets fieldCoerceArgb tell a short colour such as "abc" from a plain number such as "123".
bool fieldHasHexLetter(const QString &text)
{
    for (const QChar c : text)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return true;
    return false;
}

// Returns a list of exactly two entries: extras are cut from the end, and missing ones come from
// fill, which receives the index of the slot. A value that isn't a list counts as empty, so both
// slots are filled.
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
    // Signed and unsigned integers both land here.
    default: return QStringLiteral("int");
    }
}

// Strings come back without quotes, other values as JSON text: 12 gives "12" and null gives
// "null". Use fieldTextOrEmpty where null has to read as empty.
QString fieldTextForm(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    return QString::fromStdString(value.dump());
}

// Accepts signed decimal or unsigned 0x-prefixed text, so "0x10" gives 16 and "-0x10" gives
// nothing. Callers trim first, as the patterns allow no leading spaces. A number too large for 64
// bits fails in toLongLong and gives nothing.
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

// Trying integers first keeps "10" an integer instead of 10.0, and also lets hex text through.
// Digits too long for 64 bits fall through to the real pattern, so "99999999999999999999" becomes
// the float 1e20.
std::optional<Json> fieldParseNumberText(const QString &text)
{
    if (const std::optional<qint64> integer = fieldParseIntegerText(text))
        return Json(*integer);
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!real.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Catches overflow such as "1e999", which matches the pattern but has no finite value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return Json(value);
}

// Integers pass through unchanged and floats lose their fraction. Text is read as a hex colour or
// a decimal number, depending on its prefix, length and digits.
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
    // Text with a non-hex character can still be a signed decimal: "-16777216" is parsed as that
    // number, while "red" gives nothing.
    if (!fieldIsHexDigits(rest))
        return fieldParseIntegerText(trimmed);
    const qsizetype length = rest.size();
    // Without a prefix, length decides. "123" has no hex letter and is decimal 123, "abc" is a
    // short colour, and six or eight digits are a colour even if all are decimal, as in "123456".
    // Other lengths, such as the ten digits of "4278190080", are parsed as decimal.
    if (!prefixed && (((length == 3 || length == 4) && !fieldHasHexLetter(rest)) || (length != 3 && length != 4 && length != 6 && length != 8)))
        return fieldParseIntegerText(rest);
    QString digits;
    if (length == 3 || length == 4) {
        // Doubles each digit, as in CSS short colours: "#F80" becomes FF8800 and then FFFF8800
        // with the alpha below. With four digits the first is the alpha, so "#8F80" becomes
        // 88FF8800.
        for (const QChar c : rest)
            digits += QString(2, c);
        if (length == 3)
            digits.prepend(QStringLiteral("FF"));
    } else if (length == 6) {
        // Six digits carry no alpha, so the colour is made opaque.
        digits = QStringLiteral("FF") + rest;
    } else if (length == 8) {
        digits = rest;
    } else {
        // Reached by prefixed text of an odd length, such as "#12345".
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
        // Compared as a double, so 1 and 1.0 both count as true. Other numbers, such as 2, have no
        // boolean reading.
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

// Splits one text into a list. For "a,,b" the result is ["a", null, "b"] with nullableSlots, ["a",
// "b"] with dropEmpty, and ["a", "", "b"] with neither. Blank text gives an empty list in all
// three cases.
Json fieldSplitAgentStringList(const QString &text, StringListSplit options)
{
    const QString trimmed = text.trimmed();
    Json out = Json::array();
    if (trimmed.isEmpty())
        return out;
    // A pipe wins over a comma, so items may contain commas: "a, b|c" gives "a, b" and "c".
    const QStringList pieces = trimmed.contains(QLatin1Char('|'))   ? trimmed.split(QLatin1Char('|'))
                               : trimmed.contains(QLatin1Char(',')) ? trimmed.split(QLatin1Char(','))
                                                                    : QStringList{trimmed};
    for (const QString &piece : pieces) {
        const QString item = piece.trimmed();
        // nullableSlots is tested first, so dropEmpty has no effect when both are set; each slot
        // keeps its position.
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

// Works on toggleButton components only and returns the notes; other components come back
// untouched with an empty list.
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
    // Matches only a real boolean true. Loose forms such as "true" or 1 must be converted before
    // this call.
    if (component.value("pressAndHold", Json()) == Json(true)) {
        const Json labels = component.value("stateLabels", Json());
        // Measured before the clamp, which cuts the list; afterwards the extras could no longer be
        // detected. Labels that were merely filled in produce no note.
        const size_t length = labels.is_array() ? labels.size() : 0;
        fieldClampTogglePressAndHold(component);
        if (length > 2)
            notes.push_back(Json{{"key", "stateLabels"}, {"reason", "pressAndHold requires exactly 2 states — truncated extras"}});
    }
    return notes;
}

// Gives a press-and-hold toggle two entries in each state list. With stateLabels ["Up"] and no
// other lists, the result is labels ["Up", "Moving"], values ["0", "1"] and two null command ids.
void fieldClampTogglePressAndHold(Json &component)
{
    component["stateLabels"] = fieldTake2(component.value("stateLabels", Json()),
                                          [](size_t i) { return Json(i == 0 ? "Idle" : "Moving"); });
    component["stateValues"] = fieldTake2(component.value("stateValues", Json()), [](size_t i) { return Json(std::to_string(i)); });
    component["commandIdsOnEdge"] = fieldTake2(component.value("commandIdsOnEdge", Json()), [](size_t) { return Json(); });
    // The colour lists are optional: they are resized when present but not created.
    for (const char *key : {"stateBackgroundArgb", "stateForegroundArgb"})
        if (component.contains(key))
            component[key] = fieldTake2(component[key], [](size_t) { return Json(); });
}

// Rewrites imageSource from its current value and the image path together, and so adds the key
// when it is missing.
void fieldNormalizeImageSource(Json &component)
{
    if (!component.is_object() || fieldTextForm(component.value("type", Json())) != QLatin1String("image"))
        return;
    const QString path = fieldTextOrEmpty(component.value("imagePath", Json()));
    component["imageSource"] = layout::imageSourceName(layout::parseImageSource(component.value("imageSource", Json()), path));
}

// Keeps the first note for each key and component pair, in the original order. Notes without a key
// are left out.
Json fieldDedupeIgnoredKeys(const Json &notes)
{
    Json out = Json::array();
    QStringList seen;
    for (const Json &entry : notes) {
        const QString key = fieldTextOrEmpty(entry.value("key", Json()));
        if (key.isEmpty())
            continue;
        const QString component = fieldTextOrEmpty(entry.value("componentId", Json()));
        // The component id is part of the identity, so the same key on two components keeps both
        // notes: "c1::text" and "c2::text" differ.
        const QString identity = component.isEmpty() ? key : component + QStringLiteral("::") + key;
        if (seen.contains(identity))
            continue;
        seen << identity;
        out.push_back(entry);
    }
    return out;
}

// A knownType overrides the "type" inside fields, which suits a partial update that carries no
// type of its own. Input that isn't an object is left alone and yields no notes.
Json prepareComponentFields(Json &fields, const std::optional<QString> &knownType, const std::optional<QStringList> &onlyKeys)
{
    if (!fields.is_object())
        return Json::array();
    const Json typeValue = knownType ? Json(*knownType) : fields.value("type", Json());
    // A null or missing type gives no kind at all, which makes honoredFilter() leave the fields
    // alone.
    const std::optional<QString> kind = typeValue.is_null() ? std::nullopt : std::optional<QString>(fieldTextForm(typeValue));
    return ComponentFieldNormaliser(fields, kind, onlyKeys).run();
}

// Stops at the first broken rule and returns its message. The component must be a JSON object, and
// its imageSource may have been rewritten even when an error is returned.
std::optional<QString> validateComponentJson(Json &component)
{
    // Has to come first, because the last check compares imageSource with the exact name "local".
    fieldNormalizeImageSource(component);
    const Json type = component.value("type", Json());
    if (!type.is_string() || !layoutComponentKinds().contains(type.get<QString>()))
        return QStringLiteral("Component \"type\" must be one of: %1 (got: %2)")
            .arg(layoutComponentKinds().join(QStringLiteral(", ")), fieldTextForm(type));
    const QString kind = type.get<QString>();
    if (kind == QLatin1String("placeholder"))
        return QStringLiteral("type \"placeholder\" is rejected on add — it deserializes as an on-screen Broken control. Use "
                              "type \"text\" for static notes.");
    // Numeric text such as "10" fails here, and a missing key is reported as null.
    for (const char *key : {"x", "y", "width", "height"}) {
        const Json value = component.value(key, Json());
        if (!value.is_number())
            return QStringLiteral("Component \"%1\" must be a number (got: %2)").arg(QLatin1String(key), fieldKindName(value));
    }
    // Both keys are known to exist and be numbers by now, so operator[] doesn't insert anything.
    if (component["width"].get<double>() <= 0 || component["height"].get<double>() <= 0)
        return QStringLiteral("Component width/height must be > 0");
    if (kind == QLatin1String("dropdown") || kind == QLatin1String("dropdownWithLabel")) {
        const Json options = component.value("options", Json());
        if (!options.is_array() || options.empty())
            return QStringLiteral("Dropdown \"%1\" requires a non-empty \"options\" array (wire/command values). Prefer parallel "
                                  "\"displayLabels\" of the same length for friendly UI text.")
                .arg(kind);
        const Json labels = component.value("displayLabels", Json());
        // Missing or null labels are accepted; any other non-list is refused.
        if (!labels.is_null() && !labels.is_array())
            return QStringLiteral("Dropdown \"displayLabels\" must be an array parallel to options");
        // Labels pair with options by index, so three options with two labels are refused.
        if (labels.is_array() && labels.size() != options.size())
            return QStringLiteral("Dropdown \"displayLabels\" length (%1) must match options (%2)").arg(labels.size()).arg(options.size());
    }
    // A local image is found through its reference, so a missing path or another kind of path is
    // refused here.
    if (kind == QLatin1String("image") && component.value("imageSource", Json()) == Json("local")
        && !layout::isLocalLayoutImageRef(fieldTextOrEmpty(component.value("imagePath", Json()))))
        return QStringLiteral("Image imageSource local requires imagePath \"kv2local:<hash>\" (bytes live in the app Media "
                              "library). Ferry bytes via kv2_transfer_layout_media / kv2_push_layout_media_to_peer / UI "
                              "portable export, or paste imageAssets into kv2_save_layout, or use imageSource online with an "
                              "https URL.");
    return std::nullopt;
}

} // namespace kelzo
