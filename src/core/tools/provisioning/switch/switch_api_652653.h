#pragma once

// The KV-652/653 switches: not driven by provisioning yet.
#include "core/tools/provisioning/switch/simulated_switch_api.h"

namespace kelzo::provisioning {

class SwitchApi652653 : public SimulatedSwitchApi
{
public:
    using SimulatedSwitchApi::SimulatedSwitchApi;
};

} // namespace kelzo::provisioning
