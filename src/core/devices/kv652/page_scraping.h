#pragma once

// Reads the switches' web pages: the variable declarations of a page's script
// block, the port masks of a VLAN page and the PoE summary's per-port lists.
// The only code that looks at what a switch sent.
#include "core/common/json.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

namespace kelzo::kv652 {

inline constexpr char kPoeSummaryPath[] = "/en/poe_summary.htm";
// Followed by the VLAN id.
inline constexpr char kVlanPathPrefix[] = "/en/vlan.cgi?act=modify&VID=";

// The script block of each kind of page: from its opening tag to "function init()".
const QString &poeSummaryPattern();
const QString &vlanPagePattern();

QString vlanPath(qint64 vid);

// The "var" declarations of the first script block `pattern` finds, by name:
// "new Array(...)" a list of texts as written, "true"/"false" a bool, a
// number a number, anything else the text without its first and last
// character. No block: an empty map.
Json parseData(const QString &text, const QString &pattern);

// The port numbers (ascending) a VLAN's two 32-bit masks name: bit 0 of `low`
// is port 1, bit 0 of `high` port 33. Both are read as decimal, or both as
// hexadecimal when either is not decimal; quotes around them are ignored.
QList<int> expandMsk(const QString &low, const QString &high);

// Turns a freshly read PoE summary into the stored form: the state list into
// integers, the power list into one bool per port (the switch's 30000, "no
// reading", is false in its own place so later ports keep theirs), and drops
// the page's bookkeeping variables.
void treatPoeSummary(Json &summary);

// A list element or value as bare text: numbers written out, white space and
// one pair of surrounding quotes removed.
QString bareText(const Json &value);
// A whole number as the switch's pages give it: a number, or decimal text,
// quoted or not.
std::optional<qint64> pageInteger(const Json &value);
inline qint64 pageInt(const Json &value, qint64 fallback = 0)
{
    return pageInteger(value).value_or(fallback);
}

// What a device of this family can have, for the counts a stored record
// gives (one an import or a sync brought may hold any number): one to four
// switches of 24 or 48 ports.
inline constexpr int kMaxSwitches = 4;
inline constexpr int kMaxSwitchPorts = 48;
// A stored count as a loop over switches or ports may take it: 0 for none or
// a negative one, at most `most`.
inline int boundedCount(const Json &value, int most)
{
    return int(std::clamp<qint64>(pageInt(value, 0), 0, most));
}

} // namespace kelzo::kv652
