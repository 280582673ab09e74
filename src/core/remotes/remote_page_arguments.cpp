#include "core/remotes/remote_page_arguments.h"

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
        if (item.canConvert<DeviceItem>() && item.metaType() == QMetaType::fromType<DeviceItem>())
            return item.value<DeviceItem>();
    }
    if (!readLoggedInItem)
        return std::nullopt;
    try {
        return readLoggedInItem();
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("Remote page: no record from the device object: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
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
    item.id = -2;
    return item;
}

QString placeholderRemoteName(const QString &kind)
{
    const RemoteKindDescriptor *descriptor = remoteKindOf(kind);
    return descriptor ? descriptor->pageTitle : QString();
}

} // namespace kelzo
