#pragma once

// Whether a model's control page is part of this build, for the lists that
// mark the models without one (home, catalog, demo). The route table
// (ui/app/app_pages.cpp) answers it; the lists stand below the table and see
// only this.
#include <QString>

namespace kelzo {

class ProductItem;

bool hasControlPage(const ProductItem &product);
// What the lists say of a model without one.
inline const QString kNoControlPageText = QStringLiteral("No control page in this version");

} // namespace kelzo
