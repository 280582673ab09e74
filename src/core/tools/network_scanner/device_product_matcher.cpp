#include "core/tools/network_scanner/device_product_matcher.h"

namespace kelzo::scanner {

std::optional<ProductItem> DeviceProductMatcher::findByKvId(const QList<ProductItem> &products,
                                                            const std::optional<QString> &kvId)
{
    if (!kvId)
        return std::nullopt;
    for (const ProductItem &product : products)
        if (product.kvId == *kvId)
            return product;
    return std::nullopt;
}

} // namespace kelzo::scanner
