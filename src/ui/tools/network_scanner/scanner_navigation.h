#pragma once

// Where the scanner hands a host on: the bulk-provisioning wizard with the
// host as its switch, or the add page of the host's product, filled for it.
#include "core/data/product_item.h"
#include "core/tools/network_scanner/scanned_host.h"

#include <QVariantMap>

class QWidget;

namespace kelzo {
class AppContext;
}

namespace kelzo::scanner {

class ScannerNavigation
{
public:
    static inline const QString kAvBulkProvisionRoute = QStringLiteral("/tools/av-bulk-provision");

    static void openAvBulkProvision(QWidget *from, const QString &switchIp);
    static void openAddDeviceEditor(QWidget *from, AppContext &context, const ScannedHost &host,
                                    const ProductItem &product);
    // The add page's arguments: "item", "product", "mode" "add" and "hasPass".
    static QVariantMap addDeviceArguments(AppContext &context, const ScannedHost &host, const ProductItem &product);
};

} // namespace kelzo::scanner
