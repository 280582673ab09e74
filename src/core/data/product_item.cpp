#include "core/data/product_item.h"

#include "core/data/catalog_fields.h"

namespace kelzo {

ProductItem &ProductItem::toItem(const Json &map)
{
    using namespace catalog_fields;
    const QString idText = text(map, "id");
    bool ok = false;
    const qint64 parsed = idText.trimmed().toLongLong(&ok);
    if (!ok)
        throw KelzoException(QStringLiteral("Catalog entry id '%1' is not an integer").arg(idText));
    id = parsed;
    modelName = text(map, "modelName");
    kvId = text(map, "kvid");
    kvIdAlt = text(map, "kvidalt");
    displayName = text(map, "displayName");
    category = text(map, "category");
    haspass = boolean(map, "haspass");
    totalPortNum = integer(map, "totalportnum");
    totalModeNum = integer(map, "totalmodenum");
    mainActivity = text(map, "mainActivity");
    addActivity = text(map, "addActivity");
    editActivity = text(map, "editActivity");
    image = text(map, "image");
    data = text(map, "data");
    return *this;
}

} // namespace kelzo
