#pragma once

// The JSON that the KV-735/736 switches' switch.cgi answers. The units write
// a comma after the last member of an object or list; strict JSON is tried
// first and the commas are repaired only when that fails (never inside
// quoted text).
#include "core/common/json.h"

#include <QList>
#include <QString>

namespace kelzo::fabric {

// A blank body is an empty object. Throws KelzoException when the body is
// not JSON even after the repair.
Json decodeCgiData(const QString &body);
// The records of a decoded reply's list `member` ("ports", "vlans", "poe"):
// its elements that are objects; none when the reply holds no such list.
QList<Json> cgiRecords(const Json &reply, const char *member);

} // namespace kelzo::fabric
