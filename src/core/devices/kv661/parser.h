#pragma once

// The only code that reads what the matrix sends: the page variables of the
// login reply, the caption page (names of scenes, inputs and outputs) and the
// routing list; and the caption form that writes the names back.
#include "core/common/json.h"

#include <QList>
#include <QString>

namespace kelzo::kv661 {

// A routing-list entry and an output's "in" text for an output that shows no input.
inline constexpr int kUnrouted = 65535;

// The settings entries, keyed by the request that fills them.
inline constexpr char kLoginKey[] = "login.php";
inline constexpr char kCaptionKey[] = "caption.php";
inline constexpr char kRoutingKey[] = "get_json_scene.php?id=0";
inline constexpr char kScenesKey[] = "get_json_scene.php";
inline constexpr char kPageKey[] = "settings";
// Where the routing stored with preset `number` (from 1) is kept.
std::string presetRoutingKey(int number);

// The page variables of a login reply ("var mx_port=18;"), a later one of a
// name replacing an earlier one. Throws KelzoException when one of the
// numeric variables is not a decimal number.
Json parseLoginVariables(const QString &body);
// The variables as they may be logged or stored: without the matrix's key.
Json withoutKey(const Json &variables);

// {"scenes": [...], "inputs": [...], "outputs": [...]}, one entry per field
// of the caption form in page order; a section whose title is missing is empty.
Json parseCaptionPage(const QString &html);
// A caption entry made without the matrix: "index" 001, "id", "name" and "value" the number.
Json defaultCaptionEntry(int number);

// The caption form as one body: every field of scenes, inputs and outputs,
// name and value form-encoded, with the save button's empty field before "input1".
QByteArray captionFormBody(const Json &caption);
// HTML form encoding: a space as "+", everything but letters, digits and "*-._" as %XX of its UTF-8 bytes.
QByteArray formEncode(const QString &text);

// The routing list of `settings` as ints; an entry that is not a number is kUnrouted.
QList<int> routingList(const Json &settings);
// An entry of the routing list that shows no input: null, empty text or kUnrouted.
bool isUnrouted(const Json &entry);

} // namespace kelzo::kv661
