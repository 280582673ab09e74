/*
 * Fills a category from a catalog object; the first bad key throws, leaving the fields before it
 * set.
 */
#include "core/data/category_item.h"

#include "core/data/catalog_fields.h"

namespace kelzo {

CategoryItem &CategoryItem::toItem(const Json &map)
{
    using namespace catalog_fields;
    id = integer(map, "id");
    title = text(map, "title");
    image = text(map, "image");
    description = text(map, "description");
    return *this;
}

} // namespace kelzo
