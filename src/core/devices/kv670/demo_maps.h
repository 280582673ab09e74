#pragma once

// The demo installation of the KV-670 family for one run of the program: its
// settings and port model, read from the family's resource on first use.
// The demo controller answers from them and writes the routes it is sent
// into them, so what the user changed in demo mode lasts until the program
// ends, whichever device object talks to the demo.
#include "core/common/json.h"
#include "core/devices/framework/family_objects.h"

namespace kelzo::kv670 {

class DemoMaps : public FamilyObject
{
public:
    Json &settings();
    Json &ports();
    // Back to the installation as the resource has it.
    void reset();

private:
    void load();

    bool m_loaded = false;
    Json m_settings;
    Json m_ports;
};

} // namespace kelzo::kv670
