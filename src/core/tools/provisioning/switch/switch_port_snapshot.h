#pragma once

// The ports of a switch as the provisioning engine sees them: a port that is
// not enabled is isolated on its own VLAN.
#include <QList>

namespace kelzo::provisioning {

struct SwitchPortState
{
    int portNumber = 0;
    bool enabled = true;
    int pvid = 1;
    bool operator==(const SwitchPortState &) const = default;
};

struct SwitchPortSnapshot
{
    QList<SwitchPortState> ports;
    bool operator==(const SwitchPortSnapshot &) const = default;
};

} // namespace kelzo::provisioning
