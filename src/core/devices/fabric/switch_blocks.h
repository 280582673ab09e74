#pragma once

// The blocks of the settings map that hold what one switch answered on each
// read path, and the blocks the family makes itself: a demo switch's and the
// placeholder a new device starts with.
#include "core/common/json.h"

#include <QString>

namespace kelzo::fabric {

// The one CGI of these switches, for texts that name it.
inline const QString kCgiName = QStringLiteral("switch.cgi");
inline const QString kPortsPath = QStringLiteral("/switch.cgi?cmd=get&target=ports&select=all");
inline const QString kVlanPath = QStringLiteral("/switch.cgi?cmd=get&target=vlan&select=all");
inline const QString kPoePath = QStringLiteral("/switch.cgi?cmd=get&target=poe&select=all");
inline const QString kFlowPath = QStringLiteral("/switch.cgi?cmd=get&target=flow&select=all");

// Both read paths with empty lists: a switch that was never read.
Json emptySwitchBlock();
// Inputs on the first (ports - 4) / 2 ports, outputs showing them on as many
// more, four management ports; switch n's VLANs start at (n - 1) * 100 + 2.
Json buildDemoSwitchSettings(int portCount, int switchId);
// The 24 ports a new device holds until `init` replaces them.
Json placeholderSwitchBlock();
// The block's port records, or nullptr when it holds no list of them.
const Json *portListOf(const Json &block);

} // namespace kelzo::fabric
