#pragma once

// The product catalog: every model and category the application knows, read
// from the shipped files "source/json/productList.json" and
// "source/json/category.json". Process-wide, filled by getAllProduct.
#include "core/data/category_item.h"
#include "core/data/product_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <optional>

namespace kelzo {

class ProductData
{
public:
    // Sorted by kvId in text order; empty until the first successful load.
    static inline QList<ProductItem> allProducts;
    // In file order; empty until the first successful load.
    static inline QList<CategoryItem> allCategory;

    // True when both lists were loaded. Callers during a load share that load;
    // a failed load logs one line and leaves both lists as they were.
    static QCoro::Task<bool> getAllProduct();

    // Lookups over allProducts.
    static std::optional<ProductItem> byKvId(const QString &kvId);
    static std::optional<ProductItem> byModelId(qint64 modelId);

    // Reads both files and replaces the lists; false on any failure.
    static bool _loadAll();

private:
    struct Load;
    static inline std::shared_ptr<Load> s_inFlight;
};

} // namespace kelzo
