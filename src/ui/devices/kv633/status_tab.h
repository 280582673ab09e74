#pragma once

// The KV-633's Status tab: one row per output with its number and name, an
// arrow, and the input it shows with that input's number and name, or "No
// Data" when the matrix did not say.
#include "ui/devices/framework/routed_status_tab.h"

namespace kelzo::kv633 {

using StatusTab = RoutedStatusTab;

} // namespace kelzo::kv633
