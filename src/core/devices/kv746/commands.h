#pragma once

// The command texts of the audio matrix. "tcp" is the element syntax of the
// status stream (a whole mix row, a volume element); "rs232" is the short
// text language that adds or removes one input of an output's mix.
#include "core/common/json.h"

#include <QString>
#include <QStringList>

namespace kelzo::kv746 {

// The mix row of output `outputIndex` (0-based) as the matrix takes it: one
// In element per input of the output's "in" list, in ascending input order,
// each carrying the input's level from "routingVol"; inputs outside
// "routingVol" are left out. An output without an entry or its lists gives
// the empty row. No line end.
QString mixRow(const Json &ports, int outputIndex);

// The text for `kind` ("switch_source", "set_volume", "add_source",
// "remove_source") in `cmdSet` ("tcp" or "rs232"); empty for a pair the
// matrix has no command for. The "tcp" texts end in a line feed, the
// "rs232" ones have no line end. Arguments that are not whole numbers throw.
QString generateCommand(const Json &ports, const QStringList &arguments, const QString &kind, const QString &cmdSet);

} // namespace kelzo::kv746
