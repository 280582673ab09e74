#pragma once

// A kit as an agent reads its command surface: each template's payload, the
// {{tokens}} in it, and how every slice places it on a page.
#include "core/common/json.h"
#include "core/layout/kits/layout_kit_definition.h"

#include <optional>

namespace kelzo {

// A query (trimmed, any case) keeps the commands whose id, name, payload or
// tokens contain it.
Json layoutKitApiSurface(const layout::LayoutKitDefinition &definition, const std::optional<QString> &query);

} // namespace kelzo
