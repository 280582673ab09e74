#pragma once

// The labels of well-known service ports shown with a host's open ports.
#include <QList>
#include <QString>

namespace kelzo::scanner {

class ServiceNames
{
public:
    // "ssh", "telnet", ... ; "tcp/<port>" for a port without a name.
    static QString labelForPort(int port);
    // The labels of the ports, ascending, joined with ", "; empty for none.
    static QString summarizePorts(QList<int> ports);
};

} // namespace kelzo::scanner
