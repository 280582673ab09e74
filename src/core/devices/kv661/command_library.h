#pragma once

// The matrix's named commands for the command handler: the requests of its
// web interface ("http") and the text commands of its command line ("tcp"),
// with the parameters each takes. Fixed data, version "1.0.0".
#include "core/common/json.h"

namespace kelzo::kv661 {

Json commandLibrary();

} // namespace kelzo::kv661
