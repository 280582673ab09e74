#pragma once

// The KV-638's Status tab: one row per output with its number and name, an
// arrow, and the input it shows with that input's number and name.
#include "ui/devices/framework/routed_status_tab.h"

namespace kelzo::kv638 {

using StatusTab = RoutedStatusTab;

} // namespace kelzo::kv638
