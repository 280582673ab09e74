#include "core/matrix/port_list.h"

namespace kelzo {

QString portRoleText(PortRole role)
{
    switch (role) {
    case PortRole::Input:
        return QStringLiteral("Input");
    case PortRole::Output:
        return QStringLiteral("Output");
    case PortRole::Trunk:
        return QStringLiteral("Trunk");
    case PortRole::Management:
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
