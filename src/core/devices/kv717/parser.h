#pragma once

// The only code that reads what a KV-717 sends: each resource is a text of
// quoted pairs ("key":"value") anywhere in the reply.
#include "core/devices/kv717/splicer_state.h"

#include <QByteArray>
#include <optional>

namespace kelzo::kv717 {

// The pairs of one reply; nothing when it holds none (an HTML page, an
// empty body), so the section it was for keeps what it had.
std::optional<Section> readSection(const QByteArray &reply);

} // namespace kelzo::kv717
