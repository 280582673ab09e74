#pragma once

// Places a page template onto one page of a layout: fresh ids for every
// component, group and variable, commands cleared, variable bindings moved
// to the fresh ids and seeded with the template's starting values, the
// layout switched to an infinite canvas with the template's design target.
// The caller runs it inside one document edit and saves.
#include "core/layout/design/templates/page_template_definition.h"
#include "core/layout/model/layout_model.h"

namespace kelzo::layout {

struct PageTemplateApplyResult
{
    QList<ButtonGroup> groups; // added to the layout, in template order
    qsizetype componentCount = 0;
};

// `page` must be one of the layout's pages; its earlier components are
// removed first, with their own variables and group memberships. Errors of
// the readers for a malformed template pass to the caller.
PageTemplateApplyResult applyPageTemplate(LayoutModel &layout, OperationPage &page,
                                          const PageTemplateDefinition &pageTemplate);

// {"id", "label", "width", "height"} for a known target, else {"id"}.
Json pageTemplateDesignTargetMetadata(const QString &designTargetId);

} // namespace kelzo::layout
