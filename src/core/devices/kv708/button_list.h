#pragma once

// Reads the presenter buttons a unit reports: the "#button" lines of its
// command line and the connected devices of its web interface, merged into
// the input list the pages draw and the sharing engine edits.
#include "core/common/json.h"

#include <QString>

namespace kelzo::kv708 {

// One "#button" line ("#button <timestamp> <hex ip>,<mac>,<version>,<reserved>,
// <connected>,<sharing>,<ready>,<name>[,...]") as a button record; the empty
// object, with a log line, when the line cannot be read.
Json parseButtonData(const QString &line);

// {"inputs": [...]}: one record per connected device, in the unit's order,
// with its address as dotted text, "sharing" as the sharing lines say and
// "position" (from 1, or null) in the sharing order. A record the unit sent
// unreadably is left out with a log line; the others still make the list.
Json parseInputs(const Json &settings);

} // namespace kelzo::kv708
