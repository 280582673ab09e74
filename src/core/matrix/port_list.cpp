/*
 * Names port roles for display and picks out the shown ports as copies, leaving the given list as
 * it is.
 */
#include "core/matrix/port_list.h"

namespace kelzo {

QString portRoleText(PortRole role)
{
    switch (role) {
    case PortRole::input:
        return QStringLiteral("Input");
    case PortRole::output:
        return QStringLiteral("Output");
    case PortRole::trunk:
        return QStringLiteral("Trunk");
    case PortRole::management:
        // Management leaves the switch for the shared return below, which also serves any value
        // outside the enum.
        break;
    }
    return QStringLiteral("Mgmt");
}

PortList shownPorts(const PortList &ports)
{
    PortList shown;
    for (const MatrixPort &port : ports)
        if (port.shown)
            shown.append(port);
    return shown;
}

} // namespace kelzo
