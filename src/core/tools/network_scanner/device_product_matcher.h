#pragma once

// Finds a catalog product by its product number.
#include "core/data/product_item.h"

#include <QList>
#include <optional>

namespace kelzo::scanner {

class DeviceProductMatcher
{
public:
    static std::optional<ProductItem> findByKvId(const QList<ProductItem> &products,
                                                 const std::optional<QString> &kvId);
};

} // namespace kelzo::scanner
