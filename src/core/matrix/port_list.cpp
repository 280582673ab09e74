#include "core/matrix/port_list.h"

namespace kelzo {

PortList shownPorts(const PortList &ports)
{
    PortList shown;
    for (const MatrixPort &port : ports)
        if (port.shown)
            shown.append(port);
    return shown;
}

} // namespace kelzo
