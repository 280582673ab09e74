#pragma once

// What the page-template catalog shows: the category labels, the categories
// of its bar, which entries the search and the target filters let through,
// the text of a row and the aspect of a preview.
#include "core/layout/design/templates/page_template_index_entry.h"

#include <QList>
#include <optional>

namespace kelzo::layout {

// "Video", "Audio", "IPTV", "Room", "Security"; "General" for none; any
// other category with its first character in upper case.
QString pageTemplateCategoryLabel(const QString &category);
// The distinct categories that are not blank, sorted by character code.
QStringList pageTemplateCategories(const QList<PageTemplateIndexEntry> &entries);
// "Video · iPad Air 10.9" · 1180×820"; the target id when no target has it.
QString pageTemplateRowSubtitle(const PageTemplateIndexEntry &entry);
// The target's width ÷ height, else the entry's canvas; 16 ÷ 9 when either
// is not positive.
double pageTemplatePreviewAspect(const PageTemplateIndexEntry &entry);

struct PageTemplateCatalogFilter
{
    QString search;
    std::optional<QString> category;
    std::optional<DesignTargetClass> targetClass;
    std::optional<DesignOrientation> orientation;

    // Every set filter holds; an entry without a known target fails a class
    // or orientation filter.
    bool matches(const PageTemplateIndexEntry &entry) const;
    QList<PageTemplateIndexEntry> apply(const QList<PageTemplateIndexEntry> &entries) const;
    // Pressing the value already set clears it.
    void toggleClass(DesignTargetClass value);
    void toggleOrientation(DesignOrientation value);
};

} // namespace kelzo::layout
