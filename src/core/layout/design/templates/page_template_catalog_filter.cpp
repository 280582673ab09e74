/*
 * Turns catalog entries into what a browser of templates displays: labels, row texts, preview
 * proportions and the filtered list. The functions work only on the entries passed in, and the
 * filter's state is its four public fields, which matches reads and the toggles change.
 */
#include "core/layout/design/templates/page_template_catalog_filter.h"

#include <algorithm>

namespace kelzo::layout {

QString pageTemplateCategoryLabel(const QString &category)
{
    if (category == QLatin1String("video"))
        return QStringLiteral("Video");
    if (category == QLatin1String("audio"))
        return QStringLiteral("Audio");
    if (category == QLatin1String("iptv"))
        return QStringLiteral("IPTV");
    if (category == QLatin1String("room"))
        return QStringLiteral("Room");
    if (category == QLatin1String("security"))
        return QStringLiteral("Security");
    if (category.isEmpty())
        return QStringLiteral("General");
    // Raises only the first character: "lighting" becomes "Lighting". The known names are compared
    // case-sensitively, so "IPTV" also ends up here and comes out unchanged.
    return category.left(1).toUpper() + category.mid(1);
}

QStringList pageTemplateCategories(const QList<PageTemplateIndexEntry> &entries)
{
    QStringList categories;
    // Trimming serves only the blank test; the category is kept as written, so "video" and "
    // video" count as two.
    for (const PageTemplateIndexEntry &entry : entries)
        if (!entry.category.trimmed().isEmpty() && !categories.contains(entry.category))
            categories << entry.category;
    std::sort(categories.begin(), categories.end());
    return categories;
}

QString pageTemplateRowSubtitle(const PageTemplateIndexEntry &entry)
{
    const std::optional<DesignTarget> target = entry.designTarget();
    return QStringList{pageTemplateCategoryLabel(entry.category), target ? target->label : entry.designTargetId,
                       entry.dimensions()}
        .join(QStringLiteral(" \u00B7 "));
}

double pageTemplatePreviewAspect(const PageTemplateIndexEntry &entry)
{
    const std::optional<DesignTarget> target = entry.designTarget();
    const double width = target ? target->width : entry.canvasWidth;
    const double height = target ? target->height : entry.canvasHeight;
    // A known target with a zero size leads to 16:9, not to the entry's canvas.
    return width > 0 && height > 0 ? width / height : 16.0 / 9.0;
}

bool PageTemplateCatalogFilter::matches(const PageTemplateIndexEntry &entry) const
{
    // A set but empty category is still a filter and lets through only entries without one.
    if (category && entry.category != *category)
        return false;
    const std::optional<DesignTarget> target = entry.designTarget();
    if (targetClass && (!target || target->targetClass != *targetClass))
        return false;
    if (orientation && (!target || target->orientation != *orientation))
        return false;
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // The search text is matched as one substring of the joined fields, so "matrix eight" finds a
    // title ending in "matrix" followed by a description starting with "Eight".
    const QString haystack = (QStringList{entry.title, entry.description, entry.id, entry.designTargetId, entry.category}
                              + entry.tags)
                                 .join(QLatin1Char(' '))
                                 .toLower();
    return haystack.contains(needle);
}

QList<PageTemplateIndexEntry> PageTemplateCatalogFilter::apply(const QList<PageTemplateIndexEntry> &entries) const
{
    QList<PageTemplateIndexEntry> shown;
    for (const PageTemplateIndexEntry &entry : entries)
        if (matches(entry))
            shown << entry;
    return shown;
}

void PageTemplateCatalogFilter::toggleClass(DesignTargetClass value)
{
    // An unset optional never equals a value, so the first press sets the filter and a second
    // press of the same value clears it.
    if (targetClass == value)
        targetClass.reset();
    else
        targetClass = value;
}

void PageTemplateCatalogFilter::toggleOrientation(DesignOrientation value)
{
    if (orientation == value)
        orientation.reset();
    else
        orientation = value;
}

} // namespace kelzo::layout
