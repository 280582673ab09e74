#pragma once

// What the group panel's index mapping cards compute: the keys of a card's
// fields and of its pending edit, the texts the fields start with, the card
// titles, the mapping a card writes from its fields, and the label mappings
// added and removed. Pure: groups are only read and new copies returned.
#include "core/layout/model/button_group.h"

#include <optional>

namespace kelzo::layout {

// "<group id>_<n>" and "lim_<group id>_<n>".
QString indexMappingEditKey(const QString &groupId, qsizetype position);
QString labelIndexMappingEditKey(const QString &groupId, qsizetype position);
// "im_<group id>_<n>" and, for label mappings, the edit key itself.
QString indexMappingFieldPrefix(const QString &groupId, qsizetype position, bool label);

// Where an edit key points; none when its position is no whole number of 0
// or more.
struct IndexMappingKeyParts
{
    bool label = false;
    qsizetype position = 0;
};
std::optional<IndexMappingKeyParts> parseIndexMappingEditKey(const QString &key);

// The five fields of a card, by their key suffix.
inline constexpr const char *kIndexMappingFieldSuffixes[] = {"_placeholder", "_offset", "_list", "_multiplier",
                                                             "_expression"};

// A card's field texts; none where the field does not exist.
struct IndexMappingFieldTexts
{
    std::optional<QString> placeholder, offset, list, multiplier, expression;
};
// The texts a card's fields are created with.
IndexMappingFieldTexts initialIndexMappingFieldTexts(const IndexMapping &mapping);
// A real number as decimal text that reads back to the same value; a whole
// one keeps one decimal ("1.0").
QString indexMappingDecimalText(double value);

// The mapping a card writes: the value source and lookup variable as chosen
// (a chosen none unbinds), the numbers parsed from the fields (else stored),
// the trimmed name when not blank (else stored), and only the field of the
// chosen source kept.
IndexMapping indexMappingFromFields(const IndexMapping &stored, IndexOperationType type,
                                    const std::optional<std::optional<QString>> &chosenLookupVariableId,
                                    const IndexMappingFieldTexts &fields);

// The entries of the "Value source" menu, in menu order.
struct IndexValueSource
{
    QString text;
    IndexOperationType type;
};
const QList<IndexValueSource> &indexValueSources();

QString indexMappingCardTitle(const ButtonGroup &group, const QString &placeholderName, qsizetype position);
QString labelIndexMappingCardTitle(const ButtonGroup &group, const QString &placeholderName, qsizetype position);

// The group with one more label mapping (its index name and placeholder
// chosen by its position), or with the one at `position` removed.
ButtonGroup groupWithAddedLabelIndexMapping(const ButtonGroup &group);
ButtonGroup groupWithoutLabelIndexMapping(const ButtonGroup &group, qsizetype position);

} // namespace kelzo::layout
