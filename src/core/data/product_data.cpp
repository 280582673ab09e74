#include "core/data/product_data.h"

#include "core/common/error_text.h"
#include "core/data/shared_load.h"
#include "platform/app_paths.h"
#include "platform/kelzo_exception.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QFile>
#include <algorithm>
#include <chrono>

namespace kelzo {

struct ProductData::Load : SharedRun<bool> {
};

namespace {

Json readJsonArray(const AppPaths &paths, const QString &name)
{
    QFile file(paths.dataFile(name));
    if (!file.open(QIODevice::ReadOnly))
        throw KelzoException(QStringLiteral("cannot read %1: %2").arg(name, file.errorString()));
    Json decoded = parseJson(file.readAll());
    if (!decoded.is_array())
        throw KelzoException(QStringLiteral("%1 does not hold a list").arg(name));
    return decoded;
}

const std::string &kvidOf(const Json &object)
{
    if (!object.is_object())
        throw KelzoException(QStringLiteral("a catalog entry is not an object"));
    auto it = object.find("kvid");
    if (it == object.end() || !it->is_string())
        throw KelzoException(QStringLiteral("a catalog entry has no text \"kvid\""));
    return it->get_ref<const std::string &>();
}

} // namespace

ProductData::ProductData(const AppPaths &paths) : m_paths(paths) {}

ProductData::~ProductData() = default;

bool ProductData::_loadAll()
{
    try {
        Json products = readJsonArray(m_paths, QStringLiteral("source/json/productList.json"));
        // Byte order of UTF-8 equals code point order: "-19" sorts before "-2".
        std::stable_sort(products.begin(), products.end(),
                         [](const Json &a, const Json &b) { return kvidOf(a) < kvidOf(b); });
        QList<ProductItem> newProducts;
        newProducts.reserve(qsizetype(products.size()));
        for (const Json &object : products)
            newProducts.append(ProductItem::fromMap(object));

        const Json categories = readJsonArray(m_paths, QStringLiteral("source/json/category.json"));
        QList<CategoryItem> newCategories;
        for (const Json &object : categories)
            newCategories.append(CategoryItem::fromMap(object));

        allProducts = std::move(newProducts);
        allCategory = std::move(newCategories);
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("Failed to load products: ") + errorText(e);
        return false;
    }
}

QCoro::Task<bool> ProductData::getAllProduct()
{
    if (auto running = m_inFlight)
        co_return co_await running->wait();
    auto load = std::make_shared<Load>();
    m_inFlight = load;
    const std::weak_ptr<const bool> alive = m_alive;
    // Let callers that arrive in the same turn of the loop join this load.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (alive.expired()) {
        // The instance closed meanwhile: whoever waits learns the load failed.
        load->finish(false);
        co_return false;
    }
    const bool ok = _loadAll();
    m_inFlight.reset();
    load->finish(ok);
    co_return ok;
}

std::optional<ProductItem> ProductData::byKvId(const QString &kvId) const
{
    for (const ProductItem &p : allProducts)
        if (p.kvId == kvId)
            return p;
    return std::nullopt;
}

std::optional<ProductItem> ProductData::byModelId(qint64 modelId) const
{
    for (const ProductItem &p : allProducts)
        if (p.id == modelId)
            return p;
    return std::nullopt;
}

} // namespace kelzo
