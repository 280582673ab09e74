#include "core/remotes/remote_page_arguments.h"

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
    static const QHash<QString, QString> names{
        {QStringLiteral("-10"), QStringLiteral("Roku Remote")},
        {QStringLiteral("-11"), QStringLiteral("Samsung TV Remote")},
        {QStringLiteral("-12"), QStringLiteral("LG webOS Remote")},
        {QStringLiteral("-13"), QStringLiteral("Remote Hub")},
        {QStringLiteral("-14"), QStringLiteral("TCL Google TV Remote")},
        {QStringLiteral("-15"), QStringLiteral("Dante")},
        {QStringLiteral("-16"), QStringLiteral("Google TV / Android TV Remote")},
        {QStringLiteral("-17"), QStringLiteral("Apple TV Remote")},
        {QStringLiteral("-18"), QStringLiteral("KV-IP694TR")},
        {QStringLiteral("-19"), QStringLiteral("VLM-4417 K7LITE")},
        {QStringLiteral("-20"), QStringLiteral("VLM-581 QT4NDI")},
        {QStringLiteral("-21"), QStringLiteral("Vizio SmartCast Remote")},
    };
    return names.value(kind);
}

} // namespace kelzo
