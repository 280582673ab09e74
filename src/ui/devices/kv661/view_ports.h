#pragma once

// The ports a view of the KV-661 family lists: taken once when the view
// opens (a port the filter hides later stays until the view opens again),
// and looked up by number at each redraw, so a new name or route shows.
#include "core/matrix/port_list.h"

#include <QList>

namespace kelzo::kv661 {

inline QList<int> shownPortNumbers(const PortList &ports)
{
    QList<int> numbers;
    for (const MatrixPort &port : ports)
        if (port.shown)
            numbers << port.port;
    return numbers;
}

inline const MatrixPort *portNumbered(const PortList &ports, int number)
{
    for (const MatrixPort &port : ports)
        if (port.port == number)
            return &port;
    return nullptr;
}

} // namespace kelzo::kv661
