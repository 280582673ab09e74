#pragma once

// The fixed guidance the layout domain gives agents: the design contract, the
// start guide, the playbook (with the component preset ids of the moment)
// and the group template grammar; each built anew on every call.
#include "core/common/json.h"

namespace kelzo {

namespace layout {
struct DesignTarget;
}

// id, label, targetClass, orientation, width, height, dimensions, safeInsets,
// minTouchTarget; sizes as reals.
Json kv2DesignTargetJson(const layout::DesignTarget &target);
Json kv2DesignContract();
Json kv2EasyModeGuide();
// presets: the catalogue entries; their ids become widgetGroups.ids.
Json kv2AgentPlaybook(const Json &presets);
Json kv2GroupTemplateGrammar();

} // namespace kelzo
