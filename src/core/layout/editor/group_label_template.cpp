/*
 * Picks a group's label template and fills it with one member's index values. Both functions use
 * the same mapping fallback, so the placeholders a default template names are those the resolver
 * is given. Filling takes two passes: the mappings first, then plain replacement of index names
 * still in braces.
 */
#include "core/layout/editor/group_label_template.h"

#include "core/layout/exec/templates/placeholder_resolution.h"
#include "core/layout/exec/templates/template_resolver.h"

namespace kelzo::layout {

namespace {

// The reference points into `group` and must not outlive it.
const QList<IndexMapping> &labelMappings(const ButtonGroup &group)
{
    return group.labelIndexMappings.isEmpty() ? group.indexMappings : group.labelIndexMappings;
}

} // namespace

QString effectiveLabelTemplateString(const ButtonGroup &group)
{
    if (!group.labelTemplate.isEmpty())
        return group.labelTemplate;
    const QList<IndexMapping> &mappings = labelMappings(group);
    if (group.gridColumns) {
        // One mapping cannot name both axes, so the index names are used and left for the last
        // pass to fill.
        if (mappings.size() < 2)
            return QStringLiteral("R{{rowIndex}} C{{colIndex}}");
        return QStringLiteral("R{{") + mappings[0].placeholderName + QStringLiteral("}} C{{")
               + mappings[1].placeholderName + QStringLiteral("}}");
    }
    if (mappings.isEmpty())
        return QStringLiteral("Button {{index}}");
    return QStringLiteral("Button {{") + mappings[0].placeholderName + QStringLiteral("}}");
}

QString resolveGroupLabelForChild(const ButtonGroup &group, const std::optional<GroupIndexValues> &indexValues)
{
    const QString labelTemplate = effectiveLabelTemplateString(group);
    // Only a group's own template of mere spaces ends here; an empty one was replaced by a
    // default.
    if (labelTemplate.trimmed().isEmpty())
        return {};
    QList<IndexMapping> mappings = labelMappings(group);
    QStringList names;
    for (const IndexMapping &m : mappings)
        names << m.placeholderName;
    // A placeholder named in both lists keeps its label mapping. When the label mappings fell back
    // to the index mappings, nothing is added.
    for (const IndexMapping &m : group.indexMappings)
        if (!names.contains(m.placeholderName))
            mappings.append(m);
    ComponentIndexValues values;
    for (const auto &entry : indexValues.value_or(GroupIndexValues{}))
        values.insert(entry.first, entry.second);
    QString label = resolveLabelTemplatePreview(values, group.customValueMappings, mappings, labelTemplate);
    // A group without mappings fills nothing, yet its default template names
    // the index values themselves.
    for (const auto &entry : indexValues.value_or(GroupIndexValues{}))
        label.replace(QStringLiteral("{{") + entry.first + QStringLiteral("}}"), QString::number(entry.second));
    return label;
}

} // namespace kelzo::layout
