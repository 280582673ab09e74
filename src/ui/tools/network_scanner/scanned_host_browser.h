#pragma once

// Opens a scanned host's web interface in the system's browser.
#include "core/tools/network_scanner/scanned_host.h"

class QWidget;

namespace kelzo {
class AppContext;
}

namespace kelzo::scanner {

class ScannedHostBrowser
{
public:
    // The host's first web address, when it has one.
    static void openPrimary(QWidget *context, AppContext &app, const ScannedHost &host);
    // A launcher that fails gives "Could not open <address>" while the page is there.
    static void open(QWidget *context, AppContext &app, const QString &uri);
};

} // namespace kelzo::scanner
