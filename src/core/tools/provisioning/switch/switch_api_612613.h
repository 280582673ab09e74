#pragma once

// The KV-612/613 switches: not driven by provisioning yet.
#include "core/tools/provisioning/switch/simulated_switch_api.h"

namespace kelzo::provisioning {

class SwitchApi612613 : public SimulatedSwitchApi
{
public:
    using SimulatedSwitchApi::SimulatedSwitchApi;
};

} // namespace kelzo::provisioning
