#pragma once

// The KV-634's Status tab: one row per output with its number and name, an
// arrow, and the input it shows with that input's number and name, or "No
// Data" when the matrix did not say.
#include "ui/devices/framework/routed_status_tab.h"

namespace kelzo::kv634 {

using StatusTab = RoutedStatusTab;

} // namespace kelzo::kv634
