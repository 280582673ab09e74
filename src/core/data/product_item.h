#pragma once

// One model of the product catalog, as read from "source/json/productList.json".
#include "core/common/json.h"

#include <QString>

namespace kelzo {

class ProductItem
{
public:
    qint64 id = 0;
    QString modelName;
    QString kvId;
    QString kvIdAlt;
    QString displayName;
    QString category;
    bool haspass = false;
    qint64 totalPortNum = 0;
    qint64 totalModeNum = 0;
    QString mainActivity;
    QString addActivity;
    QString editActivity;
    QString image;
    QString data;

    // Fills every field from one decoded catalog object; throws KelzoException
    // for a missing key or a value of the wrong type ("id" must be text holding
    // an integer).
    ProductItem &toItem(const Json &map);
    static ProductItem fromMap(const Json &map) { return ProductItem().toItem(map); }

    bool operator==(const ProductItem &other) const = default;
};

} // namespace kelzo
