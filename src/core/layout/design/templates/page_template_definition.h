#pragma once

// A whole page template: its catalog entry, one page of components and the
// button groups over them. Read-only once built; ids inside are the
// template's own.
#include "core/layout/design/templates/page_template_index_entry.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/operation_page.h"

namespace kelzo::layout {

class PageTemplateDefinition
{
public:
    PageTemplateIndexEntry entry;
    std::shared_ptr<const OperationPage> page;
    QList<ButtonGroup> buttonGroups;

    QString id() const { return entry.id; }

    // The entry keys at the top level, "page" and optional "buttonGroups".
    // Throws LayoutFormatError ("page template <id>: missing page") and the
    // readers' errors.
    static PageTemplateDefinition fromAssetJson(const Json &object);
    // The same form, for a template file.
    Json toAssetJson() const;
};

} // namespace kelzo::layout
