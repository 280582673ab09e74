#pragma once

// How the port filter of an AV-over-IP controller names the lists of its
// port model and their entries: by the entry's name, else by the list's
// title and the entry's place.
#include "core/common/json.h"
#include "core/devices/framework/port_filtering.h"

#include <QList>
#include <QString>
#include <functional>

namespace kelzo::avip {

// The key of the side's list in the port model ("inputs", "videoWalls").
const char *portListKey(PortSide side);
// The key with its first letter upper-cased ("VideoWalls").
QString portListTitle(PortSide side);
// The row label of entry `index` of the side's list.
QString filterLabel(PortSide side, const Json &entry, int index);

// The filter's rows of the side's list in `ports`, keyed by their place;
// `shown` reads an entry's flag, `offered` (when given) leaves entries out.
// A missing list or an entry that is no record is logged with `logPrefix`.
QList<PortEntry> filterEntries(const Json &ports, PortSide side, const QString &logPrefix,
                               const std::function<bool(const Json &entry)> &shown,
                               const std::function<bool(const Json &entry)> &offered = {});
// The entry a filter row's key names; nullptr when it is gone.
Json *filterEntry(Json &ports, PortSide side, const QString &key);

} // namespace kelzo::avip
