#include "core/catalog/catalog_order.h"

#include "core/devices/framework/family_descriptor.h"

#include <algorithm>

namespace kelzo {

qint64 kvIdNumber(const QString &kvId, qint64 fallback)
{
    bool ok = false;
    const qint64 value = kvId.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

void sortProductsByKvIdNumber(QList<ProductItem> &products)
{
    std::stable_sort(products.begin(), products.end(), [](const ProductItem &a, const ProductItem &b) {
        return kvIdNumber(a.kvId) < kvIdNumber(b.kvId);
    });
}

void sortDemoDevices(QList<DeviceItem> &records)
{
    std::stable_sort(records.begin(), records.end(), [](const DeviceItem &a, const DeviceItem &b) {
        return kvIdNumber(a.kvId.get(), -1) < kvIdNumber(b.kvId.get(), -1);
    });
}

bool isUnlistedDecoderKind(const QString &kvId)
{
    return kindOffers(kvId, FamilyOffer::unlisted);
}

QList<ProductItem> categoryProducts(const QList<ProductItem> &catalog, const QString &category)
{
    QList<ProductItem> shown;
    for (const ProductItem &p : catalog)
        if (p.category == category && !isUnlistedDecoderKind(p.kvId))
            shown.append(p);
    sortProductsByKvIdNumber(shown);
    return shown;
}

bool isMakerModel(const QString &kvId)
{
    bool ok = false;
    const qint64 value = kvId.toLongLong(&ok);
    return ok && value >= 0;
}

DeviceItem newRecordFor(const ProductItem &product)
{
    return DeviceItem::staticToItem(Json{{"id", -1},
                                         {"tag", ""},
                                         {"kvid", product.kvId},
                                         {"kvidalt", product.kvIdAlt},
                                         {"displayName", product.displayName},
                                         {"ipaddr", ""},
                                         {"username", ""},
                                         {"password", ""},
                                         {"modelid", product.id},
                                         {"modenamelist", ""},
                                         {"portnamelist", ""},
                                         {"savemodelist", ""},
                                         {"data", ""}});
}

} // namespace kelzo
