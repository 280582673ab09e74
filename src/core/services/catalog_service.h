#pragma once

// The product catalog of one running instance, read from its data folder.
namespace kelzo {

class ProductData;

class CatalogService
{
public:
    virtual ProductData &catalog() = 0;

protected:
    ~CatalogService() = default;
};

} // namespace kelzo
