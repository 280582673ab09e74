#pragma once

// Agent input for layout components, taken loosely: colours, flags, font
// weights and lists in the forms agents send them converted to the layout
// JSON's types; aliases from other vocabularies moved to the canonical key;
// what the runtime ignores for the kind removed. Every move, conversion and
// removal is reported as a key note {key, reason}. Then the check that turns
// away what would show as a broken control.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo {

// A value as the notes and labels show it: text as it is, "null", "true",
// decimal integers, reals with ".0" when whole.
QString fieldTextForm(const Json &value);
// An optional sign and decimal digits, or 0x/0X and hex digits; 64-bit.
std::optional<qint64> fieldParseIntegerText(const QString &text);
// An integer text (an integer) or a decimal number (a real). Texts that name
// no finite number ("NaN", "Infinity", "1e999") do not parse.
std::optional<Json> fieldParseNumberText(const QString &text);

std::optional<qint64> fieldCoerceArgb(const Json &value);
std::optional<bool> fieldCoerceBoolish(const Json &value);
struct StringListSplit {
    bool dropEmpty = false;
    bool nullableSlots = false;
};
// Split at "|" when there is one, else at ",".
Json fieldSplitAgentStringList(const QString &text, StringListSplit options = {});
std::optional<bool> fieldFontWeightToBold(const Json &value);
// A toggle button's text and textColor go; press-and-hold keeps two states.
Json fieldStripComponentFootguns(Json &component);
void fieldClampTogglePressAndHold(Json &component);
// An image's imageSource set to the source its path and stored source give.
void fieldNormalizeImageSource(Json &component);
// The first note per key (per component and key when notes name one).
Json fieldDedupeIgnoredKeys(const Json &notes);

// Rewrites the field map in place and returns its key notes. knownType is
// the kind of a patch that carries none; onlyKeys, the keys a patch gave:
// steps for other keys leave them alone.
Json prepareComponentFields(Json &fields, const std::optional<QString> &knownType = std::nullopt,
                            const std::optional<QStringList> &onlyKeys = std::nullopt);

// The message of the first problem, or none. An image's imageSource is
// normalised on the way.
std::optional<QString> validateComponentJson(Json &component);

// The name of a JSON value's kind in messages: string, int, double, bool,
// list, map, null.
QString fieldKindName(const Json &value);

} // namespace kelzo
