#pragma once

// Sockets that reach devices on the LAN go straight to them: no proxy is
// asked for, a look-up that costs more than a command's send.
#include <QAbstractSocket>
#include <QNetworkProxy>

namespace kelzo {

inline void reachDirectly(QAbstractSocket &socket)
{
    socket.setProxy(QNetworkProxy::NoProxy);
}

} // namespace kelzo
