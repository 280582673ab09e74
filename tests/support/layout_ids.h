#pragma once

#include "core/layout/model/layout_model.h"

#include <QStringList>

namespace kelzo::test {

// The ids of the layout's pages, in their order.
inline QStringList pageIds(const layout::LayoutModel &layout)
{
    QStringList ids;
    for (const layout::PagePtr &page : layout.pages)
        ids << page->id;
    return ids;
}

} // namespace kelzo::test
