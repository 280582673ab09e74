#pragma once

// The "show" flags of a matrix's ports, which its routing pages honour: the
// port filter dialog reads and writes them here, and families give every new
// port an explicit flag.
#include "core/common/json.h"

#include <QString>

namespace kelzo {

// Sets a missing or null "show" to true in every entry of "inputs" and
// "outputs"; nothing when either side is missing.
void addOrUpdateShowProperty(Json &portMap);

// The number of ports of one side ("inputs" or "outputs"), held as a map keyed
// "1".."N" or as a list; 0 for anything else.
int portLength(const Json &ports, const QString &kind);

// The entry of port index + 1 of one side, in place, or nullptr when there is
// none or it is not a map.
Json *portData(Json &ports, const QString &kind, int index);

} // namespace kelzo
