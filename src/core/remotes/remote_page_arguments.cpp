/*
 * Settles which record a remote page works on and packs it, with the device object and the
 * embedded flag, into the argument map for the screen. A record in the arguments wins over the
 * device's own, and if neither is usable the route's record stays empty.
 */
#include "core/remotes/remote_page_arguments.h"

#include "core/common/error_text.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/remotes/remote_brand.h"

#include "core/common/json.h"

#include <QDebug>
#include <QHash>
#include <exception>

namespace kelzo {

std::optional<DeviceItem> resolveRemoteDeviceItem(const std::optional<QVariantMap> &args,
                                                  const std::function<std::optional<DeviceItem>()> &readLoggedInItem)
{
    if (args) {
        const QVariant item = args->value(QStringLiteral("deviceItem"));
        // The exact type is required as well, so a value that could merely be converted to a
        // DeviceItem is passed over.
        if (item.canConvert<DeviceItem>() && item.metaType() == QMetaType::fromType<DeviceItem>())
            return item.value<DeviceItem>();
    }
    if (!readLoggedInItem)
        return std::nullopt;
    try {
        return readLoggedInItem();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Remote page: no record from the device object: ") + errorText(e);
        return std::nullopt;
    }
}

RemotePageRoute resolveRemotePageRoute(const DevicePageArguments &arguments, const std::shared_ptr<DeviceObject> &device)
{
    RemotePageRoute route;
    QVariantMap &routeArgs = route.routeArgs;
    if (arguments.deviceItem)
        routeArgs.insert(QStringLiteral("deviceItem"), QVariant::fromValue(*arguments.deviceItem));
    // Without a reader, this first pass can find only the record from the arguments.
    route.record = resolveRemoteDeviceItem(routeArgs);
    // The device is asked second, and its record is taken only if ipaddr is set. The lambda holds
    // its own shared pointer to the device.
    if (!route.record && device)
        route.record = resolveRemoteDeviceItem(routeArgs, [device]() -> std::optional<DeviceItem> {
            if (!device->item.ipaddr.isSet())
                return std::nullopt;
            return device->item;
        });
    // Puts a record found through the device into the map too, so the screen gets the same one as
    // route.record.
    if (route.record && !arguments.deviceItem)
        routeArgs.insert(QStringLiteral("deviceItem"), QVariant::fromValue(*route.record));
    if (device)
        routeArgs.insert(QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device)));
    if (arguments.embedded)
        routeArgs.insert(QStringLiteral("embedded"), true);
    return route;
}

DeviceItem placeholderRemoteItem(const QString &name, const QString &kind)
{
    Json map = Json::object();
    map["tag"] = name;
    map["kvid"] = kind;
    map["kvidalt"] = QString();
    map["displayName"] = name;
    map["ipaddr"] = QStringLiteral("127.0.0.1");
    map["username"] = QString();
    map["password"] = QString();
    map["modelid"] = 0;
    map["data"] = QString();
    DeviceItem item = DeviceItem::staticToItem(map);
    // Set after the conversion, since the map carries no id.
    item.id = -2;
    return item;
}

QString placeholderRemoteName(const QString &kind)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kind);
    return descriptor ? descriptor->pageTitle : QString();
}

} // namespace kelzo
