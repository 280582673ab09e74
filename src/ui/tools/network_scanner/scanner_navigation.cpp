#include "ui/tools/network_scanner/scanner_navigation.h"

#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/data/device_list_order.h"
#include "core/tools/network_scanner/device_list_importer.h"
#include "ui/base/navigator.h"

namespace kelzo::scanner {

void ScannerNavigation::openAvBulkProvision(QWidget *from, const QString &switchIp)
{
    if (Navigator *navigator = Navigator::of(from))
        navigator->pushNamed(kAvBulkProvisionRoute, {{QStringLiteral("switchIp"), switchIp}});
}

QVariantMap ScannerNavigation::addDeviceArguments(AppContext &context, const ScannedHost &host,
                                                  const ProductItem &product)
{
    const qint64 order = DeviceListOrder::nextListOrder(context.devices().allDevices);
    const DeviceItem item = DeviceListImporter::buildDeviceItem(host, order, product);
    return {{QStringLiteral("item"), QVariant::fromValue(item)},
            {QStringLiteral("product"), QVariant::fromValue(product)},
            {QStringLiteral("mode"), QStringLiteral("add")},
            {QStringLiteral("hasPass"), !product.addActivity.contains(QStringLiteral("Nopass"))}};
}

void ScannerNavigation::openAddDeviceEditor(QWidget *from, AppContext &context, const ScannedHost &host,
                                            const ProductItem &product)
{
    if (Navigator *navigator = Navigator::of(from))
        navigator->pushNamed(product.addActivity, addDeviceArguments(context, host, product));
}

} // namespace kelzo::scanner
