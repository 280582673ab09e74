#pragma once

// The web addresses a scanned host offers, from its open ports and findings.
#include "core/tools/network_scanner/scanned_host.h"

#include <QStringList>
#include <optional>

namespace kelzo::scanner {

class ScannedHostWebUrls
{
public:
    // https for 443 and 8443, http otherwise; the port is written unless 80 or 443.
    static QString uriForPort(const QString &ip, int port);
    static QStringList forHost(const ScannedHost &host);
    static std::optional<QString> primaryFor(const ScannedHost &host);
    // Scheme and host only for ports 80 and 443, otherwise the whole address.
    static QString labelFor(const QString &uri);
};

} // namespace kelzo::scanner
