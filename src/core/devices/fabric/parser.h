#pragma once

// The only code that reads what the fabric switches answer: a reply body as
// the stored form of its path, the port views numbered across the switches,
// the edits of the views written back into the stored records, and the names
// of the ports routed to or from a port.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::fabric {

// The reply as a map; nothing (logged) for a blank body, one that is not
// JSON even after repair, or JSON that is not an object.
std::optional<Json> decodeReply(const QString &body);
// Every top-level value as a list of maps: a map becomes a one-element list,
// other elements and values are dropped, and null fields go at every depth.
Json transformResponse(const Json &reply);
// The entries of a map whose values are not null.
Json objectMapFrom(const Json &map);

// The views "inputs", "outputs", "switch" and "trunk" of the switch blocks
// of `settings`, in the order the blocks entered the map, each switch's
// ports by number (the raw lists are sorted in place). A port keeps the
// "show" flag it has in `previous`, whatever view it was in.
Json portViews(Json &settings, const Json &previous);
// Writes the name, mode, PVID, frame size and tagged VLANs of every entry of
// the views into its switch's stored record, adding the records missing.
void writeViewsIntoSettings(Json &settings, const Json &ports);
// An input's label and the labels of the shown outputs showing it, or an
// output's and the shown input it shows; empty for any other entry.
QStringList connectedPorts(const Json &entry, const Json &ports);
// The port's name, else "Input" or "Output" and its index.
QString portLabel(const Json &entry, bool input);

} // namespace kelzo::fabric
