/*
 * Turns a group's stored index mappings into the texts and titles its cards show, and turns edited
 * texts back into a mapping. Keys are built from group id and position and taken apart again from
 * their right-hand end. Field texts start from the stored mapping, and the writer falls back to
 * that mapping where a text gives no usable name or number. Nothing is kept between calls: label
 * mappings are added and removed by handing `copyWith` a changed copy of the list.
 */
#include "core/layout/editor/group_index_mapping_edits.h"

#include <QLocale>
#include <cmath>

namespace kelzo::layout {

namespace {

// None covers both a field that does not exist and a text that is no finite number, so callers
// have one fallback case. " 2.5 " gives 2.5; "", "abc" and "inf" give none.
std::optional<double> mappingFieldNumber(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString indexMappingEditKey(const QString &groupId, qsizetype position)
{
    return groupId + u'_' + QString::number(position);
}

QString labelIndexMappingEditKey(const QString &groupId, qsizetype position)
{
    return QStringLiteral("lim_") + indexMappingEditKey(groupId, position);
}

QString indexMappingFieldPrefix(const QString &groupId, qsizetype position, bool label)
{
    // Label keys already begin with "lim_", which keeps them apart from "im_", so they get no
    // second prefix.
    return label ? labelIndexMappingEditKey(groupId, position)
                 : QStringLiteral("im_") + indexMappingEditKey(groupId, position);
}

std::optional<IndexMappingKeyParts> parseIndexMappingEditKey(const QString &key)
{
    // The position follows the last underscore even when the group id holds underscores itself:
    // "lim_a_b_2" is cut before "2".
    const qsizetype cut = key.lastIndexOf(u'_');
    if (cut < 0)
        return std::nullopt;
    bool ok = false;
    const qlonglong position = key.mid(cut + 1).toLongLong(&ok);
    // `toLongLong` accepts a leading plus, which no built key has, so "g_+1" is refused by hand.
    // "g_" fails as a number and "g_-1" on its sign.
    if (!ok || position < 0 || key.mid(cut + 1).startsWith(u'+'))
        return std::nullopt;
    return IndexMappingKeyParts{key.startsWith(QLatin1String("lim_")), qsizetype(position)};
}

QString indexMappingDecimalText(double value)
{
    // 3 gives "3.0", while 0.25 stays "0.25". From 1e15 up, whole values take the shortest form
    // too, so 1e20 reads "1e+20" and not a long row of zeros.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

IndexMappingFieldTexts initialIndexMappingFieldTexts(const IndexMapping &mapping)
{
    IndexMappingFieldTexts texts;
    texts.placeholder = mapping.placeholderName;
    // The fallback is a real number, not a hint: fed back unchanged to `indexMappingFromFields`
    // with the offset source, a mapping without an offset is written with offset 1.
    texts.offset = mapping.offset ? indexMappingDecimalText(*mapping.offset)
                   : mapping.operationType == IndexOperationType::offset ? QStringLiteral("1")
                                                                          : QStringLiteral("0");
    // A missing value becomes an empty text, since none would mean that the card lacks the field.
    texts.list = mapping.listValues.value_or(QString());
    texts.multiplier = mapping.multiplier ? indexMappingDecimalText(*mapping.multiplier) : QString();
    texts.expression = mapping.expression.value_or(QString());
    return texts;
}

IndexMapping indexMappingFromFields(const IndexMapping &stored, IndexOperationType type,
                                    const std::optional<std::optional<QString>> &chosenLookupVariableId,
                                    const IndexMappingFieldTexts &fields)
{
    // The outer optional tells whether a choice was made at all; without one the stored variable
    // stays.
    const std::optional<QString> lookup = chosenLookupVariableId ? *chosenLookupVariableId : stored.lookupVariableId;
    // Clearing the field does not clear the number: "" or "abc" over a stored 2 keeps 2. The
    // multiplier below follows the same rule.
    const std::optional<double> offset = mappingFieldNumber(fields.offset) ? mappingFieldNumber(fields.offset)
                                                                           : stored.offset;
    const std::optional<double> multiplier = mappingFieldNumber(fields.multiplier)
                                                 ? mappingFieldNumber(fields.multiplier)
                                                 : stored.multiplier;
    // Starts blank instead of copying `stored`, so values of other sources drop out: a stored
    // offset of 3 is gone once the type is multiply.
    IndexMapping next;
    next.placeholderName = fields.placeholder && !fields.placeholder->trimmed().isEmpty() ? fields.placeholder->trimmed()
                                                                                          : stored.placeholderName;
    // These two have no field on the card and must be carried over by hand, or an edit would lose
    // them.
    next.indexName = stored.indexName;
    next.indexValue = stored.indexValue;
    next.operationType = type;
    if (type == IndexOperationType::lookup)
        next.lookupVariableId = lookup;
    if (type == IndexOperationType::offset)
        next.offset = offset;
    if (type == IndexOperationType::multiply)
        next.multiplier = multiplier;
    // Unlike the numbers, a blank expression does not fall back to the stored one; it leaves the
    // expression unset.
    if (type == IndexOperationType::expression && fields.expression && !fields.expression->trimmed().isEmpty())
        next.expression = fields.expression->trimmed();
    // The list is kept as typed, spaces included, and is set even when empty.
    if (type == IndexOperationType::listLookup)
        next.listValues = fields.list.value_or(QString());
    return next;
}

const QList<IndexValueSource> &indexValueSources()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<IndexValueSource> sources{
        {QStringLiteral("Direct (0, 1, 2, ...)"), IndexOperationType::direct},
        {QStringLiteral("Index + Offset (start index)"), IndexOperationType::offset},
        {QStringLiteral("List (pipe-separated values)"), IndexOperationType::listLookup},
        {QStringLiteral("Lookup (from variable list)"), IndexOperationType::lookup},
        {QStringLiteral("Multiply"), IndexOperationType::multiply},
        {QStringLiteral("Expression"), IndexOperationType::expression},
    };
    return sources;
}

QString indexMappingCardTitle(const ButtonGroup &group, const QString &placeholderName, qsizetype position)
{
    // Axis titles need a grid with at least two mappings. A grid with one mapping, or the third
    // mapping of a grid, gets the plain title.
    if (group.gridColumns && group.indexMappings.size() >= 2 && position < 2)
        return (position == 0 ? QStringLiteral("Row (Y) Axis: ") : QStringLiteral("Column (X) Axis: "))
               + placeholderName;
    return QStringLiteral("Index: ") + placeholderName;
}

QString labelIndexMappingCardTitle(const ButtonGroup &group, const QString &placeholderName, qsizetype position)
{
    if (group.gridColumns && group.labelIndexMappings.size() >= 2 && position < 2)
        return (position == 0 ? QStringLiteral("Label Row (Y): ") : QStringLiteral("Label Column (X): "))
               + placeholderName;
    // Not tied to a grid: a row with three label mappings gets this title too, provided the third
    // placeholder is exactly "index".
    if (group.labelIndexMappings.size() >= 3 && position == 2 && placeholderName == QLatin1String("index"))
        return QStringLiteral("Label (linear index): ") + placeholderName;
    return QStringLiteral("Label: ") + placeholderName;
}

ButtonGroup groupWithAddedLabelIndexMapping(const ButtonGroup &group)
{
    // `k` is the position the new mapping will take. It borrows the index name of the index
    // mapping at that position, or of the first when there are fewer: with two index mappings and
    // `k` = 2, the first one's name is used.
    const qsizetype k = group.labelIndexMappings.size();
    IndexMapping added;
    if (group.indexMappings.size() > k)
        added.indexName = group.indexMappings.at(k).indexName;
    else if (!group.indexMappings.isEmpty())
        added.indexName = group.indexMappings.first().indexName;
    else
        added.indexName = QStringLiteral("index");
    if (group.gridColumns && k == 0)
        added.placeholderName = QStringLiteral("rowLabelIndex");
    else if (group.gridColumns && k == 1)
        added.placeholderName = QStringLiteral("colLabelIndex");
    else
        added.placeholderName = QStringLiteral("labelIndex");
    added.indexValue = 0;
    added.operationType = IndexOperationType::direct;
    ButtonGroup::Changes changes;
    changes.labelIndexMappings = group.labelIndexMappings;
    changes.labelIndexMappings->append(added);
    return group.copyWith(changes);
}

ButtonGroup groupWithoutLabelIndexMapping(const ButtonGroup &group, qsizetype position)
{
    ButtonGroup::Changes changes;
    changes.labelIndexMappings = group.labelIndexMappings;
    // A position out of range removes nothing, and the caller still gets a copy.
    if (position >= 0 && position < changes.labelIndexMappings->size())
        changes.labelIndexMappings->removeAt(position);
    return group.copyWith(changes);
}

} // namespace kelzo::layout
