#pragma once

// Suggests catalog products for hosts at the documented factory and bench
// addresses of the target sweep profiles.
#include "core/tools/network_scanner/scanned_host.h"

#include <QList>

namespace kelzo::scanner {

class CatalogIpMatcher
{
public:
    // Replaces catalogHints with the labels of every profile listing the
    // address; sets kvId (only while it is unset) to the first model of the
    // best-ranked such profile.
    static void applyTo(ScannedHost &host);
    static void applyAll(const QList<ScannedHostPtr> &hosts);
};

} // namespace kelzo::scanner
