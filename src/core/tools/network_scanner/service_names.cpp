#include "core/tools/network_scanner/service_names.h"

#include <QStringList>
#include <algorithm>

namespace kelzo::scanner {

QString ServiceNames::labelForPort(int port)
{
    switch (port) {
    case 22:
        return QStringLiteral("ssh");
    case 23:
        return QStringLiteral("telnet");
    case 80:
        return QStringLiteral("http");
    case 443:
        return QStringLiteral("https");
    case 8080:
        return QStringLiteral("http-alt");
    case 8443:
        return QStringLiteral("https-alt");
    case 9002:
        return QStringLiteral("kelzo-udp");
    default:
        return QStringLiteral("tcp/%1").arg(port);
    }
}

QString ServiceNames::summarizePorts(QList<int> ports)
{
    std::sort(ports.begin(), ports.end());
    QStringList labels;
    for (int port : std::as_const(ports))
        labels.append(labelForPort(port));
    return labels.join(QStringLiteral(", "));
}

} // namespace kelzo::scanner
