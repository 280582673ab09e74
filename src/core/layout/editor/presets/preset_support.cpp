/*
 * Shared conversions for the builders: making an index mapping, listing component ids in order,
 * and turning a cell's name and value pairs into the form the label resolver takes.
 */
#include "core/layout/editor/presets/preset_support.h"

namespace kelzo::layout {

IndexMapping directIndexMapping(const QString &placeholder, const QString &indexName, qint64 indexValue)
{
    IndexMapping mapping;
    mapping.placeholderName = placeholder;
    mapping.indexName = indexName;
    mapping.indexValue = indexValue;
    return mapping;
}

QStringList componentIdsOf(const QList<ComponentPtr> &components)
{
    QStringList ids;
    // Each pointer is dereferenced, so the list must hold no null entry.
    for (const ComponentPtr &component : components)
        ids << component->id;
    return ids;
}

ComponentIndexValues indexValueHash(const GroupIndexValues &values)
{
    ComponentIndexValues hash;
    for (const auto &[name, value] : values)
        hash.insert(name, value);
    return hash;
}

} // namespace kelzo::layout
