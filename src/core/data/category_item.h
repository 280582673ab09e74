#pragma once

// One category of the product catalog, as read from "source/json/category.json".
#include "core/common/json.h"

#include <QString>

namespace kelzo {

class CategoryItem
{
public:
    qint64 id = 0;
    QString title;
    QString image;
    QString description;

    // Throws KelzoException for a missing key or a value of the wrong type.
    CategoryItem &toItem(const Json &map);
    static CategoryItem fromMap(const Json &map) { return CategoryItem().toItem(map); }

    bool operator==(const CategoryItem &other) const = default;
};

} // namespace kelzo
