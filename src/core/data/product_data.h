#pragma once

// The product catalog of one application instance: every model and category
// it knows, read from the shipped files "source/json/productList.json" and
// "source/json/category.json" of its data folder. Filled by getAllProduct.
#include "core/data/category_item.h"
#include "core/data/product_item.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>
#include <optional>

namespace kelzo {

class AppPaths;

class ProductData
{
public:
    explicit ProductData(const AppPaths &paths);
    ~ProductData();

    ProductData(const ProductData &) = delete;
    ProductData &operator=(const ProductData &) = delete;

    // Sorted by kvId in text order; empty until the first successful load.
    QList<ProductItem> allProducts;
    // In file order; empty until the first successful load.
    QList<CategoryItem> allCategory;

    // True when both lists were loaded. Callers during a load share that load;
    // a failed load logs one line and leaves both lists as they were.
    QCoro::Task<bool> getAllProduct();

    // Lookups over allProducts.
    std::optional<ProductItem> byKvId(const QString &kvId) const;
    std::optional<ProductItem> byModelId(qint64 modelId) const;

    // Reads both files and replaces the lists; false on any failure.
    bool _loadAll();

private:
    struct Load;
    const AppPaths &m_paths;
    std::shared_ptr<Load> m_inFlight;
    // A load that resumes after the catalog is gone must not touch it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace kelzo
