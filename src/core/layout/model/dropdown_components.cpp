/*
 * Reads and writes the three dropdown kinds as JSON and parses the pipe-separated lists in which
 * their options are typed. Each kind has a fromJson and toJson pair plus a key list that the
 * component factory looks up, and these must change together when a field is added. The kinds
 * differ in strictness: the plain dropdown must have options, the labelled one falls back to
 * defaults, and the page jump ignores a page list of the wrong type.
 */
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

// A null value is refused like any other non-list, while an empty list is accepted. One entry that
// is not a text rejects the whole list, so no partial result reaches the caller.
QStringList requireTextList(const Json &object, const char *key)
{
    const Json &value = jsonMember(object, key);
    if (!value.is_array())
        throw LayoutTypeError(QStringLiteral("Layout key \"%1\" must be a list of texts").arg(QLatin1String(key)));
    QStringList list;
    for (const Json &entry : value) {
        if (!entry.is_string())
            throw LayoutTypeError(QStringLiteral("Layout key \"%1\" must hold texts only").arg(QLatin1String(key)));
        list.append(textOf(entry));
    }
    return list;
}

// Only null counts as absent. A value that is present but malformed still throws, as in
// requireTextList.
std::optional<QStringList> optionalTextList(const Json &object, const char *key)
{
    if (jsonMember(object, key).is_null())
        return std::nullopt;
    return requireTextList(object, key);
}

// The kind name given to the base is the one the factory table lists for this class; the two must
// stay the same.
DropdownComponent::DropdownComponent(QString id_, QStringList options_, double x_, double y_, double width_,
                                     double height_)
    : UIComponent(QStringLiteral("dropdown"), std::move(id_), x_, y_, width_, height_), options(std::move(options_))
{
}

// Options are required, so an object without them throws; the display labels and the ids may be
// missing.
DropdownComponent DropdownComponent::fromJson(const Json &object)
{
    DropdownComponent dropdown;
    dropdown.readCommonJson(object);
    dropdown.options = requireTextList(object, "options");
    dropdown.displayLabels = optionalTextList(object, "displayLabels");
    dropdown.variableId = optionalText(object, "variableId");
    dropdown.commandId = optionalText(object, "commandId");
    dropdown.overrideCommandId = optionalText(object, "overrideCommandId");
    dropdown.customValueMappings = objectOrEmpty(jsonMember(object, "customValueMappings"));
    return dropdown;
}

// Display labels are left out when there are none, whereas unset ids are still written, through
// nullable.
Json DropdownComponent::toJson() const
{
    Json object = commonJson();
    put(object, "options", options);
    if (displayLabels)
        put(object, "displayLabels", *displayLabels);
    put(object, "variableId", nullable(variableId));
    put(object, "commandId", nullable(commandId));
    put(object, "groupIndexValues", groupIndexValuesJson(groupIndexValues));
    put(object, "customValueMappings", customValueMappings);
    put(object, "overrideCommandId", nullable(overrideCommandId));
    return object;
}

DropdownWithLabelComponent::DropdownWithLabelComponent(QString id_, QString label_, QStringList options_, double x_,
                                                       double y_, double width_, double height_)
    : UIComponent(QStringLiteral("dropdownWithLabel"), std::move(id_), x_, y_, width_, height_),
      label(std::move(label_)), options(std::move(options_))
{
}

// Reads the shared fields itself instead of calling readCommonJson, with defaults of its own: an
// object without width and height becomes 100 by 50. Only id, x and y are required. A shared field
// added to readCommonJson does not reach this kind unless it is added here as well.
DropdownWithLabelComponent DropdownWithLabelComponent::fromJson(const Json &object)
{
    DropdownWithLabelComponent dropdown;
    dropdown.id = requireText(object, "id");
    dropdown.x = requireNumber(object, "x");
    dropdown.y = requireNumber(object, "y");
    dropdown.width = optionalReal(object, "width").value_or(100);
    dropdown.height = optionalReal(object, "height").value_or(50);
    dropdown.zIndex = optionalInt(object, "zIndex").value_or(0);
    dropdown.style = _safeCastMap(jsonMember(object, "style"));
    dropdown.label = optionalText(object, "label").value_or(QStringLiteral("Label"));
    // The default covers missing options only; a list with an entry that is not a text still
    // throws.
    dropdown.options = optionalTextList(object, "options").value_or(QStringList());
    dropdown.displayLabels = optionalTextList(object, "displayLabels");
    dropdown.variableId = optionalText(object, "variableId");
    dropdown.commandId = optionalText(object, "commandId");
    dropdown.macroId = optionalText(object, "macroId");
    dropdown.overrideCommandId = optionalText(object, "overrideCommandId");
    dropdown.groupIndexValues = groupIndexValuesFromJson(jsonMember(object, "groupIndexValues"));
    dropdown.customValueMappings = objectOrEmpty(jsonMember(object, "customValueMappings"));
    dropdown.shape = lenientButtonShape(jsonMember(object, "shape"));
    dropdown.labelColor = _colorFromJson(jsonMember(object, "labelColor"));
    dropdown.backgroundColor = _colorFromJson(jsonMember(object, "backgroundColor"));
    dropdown.valueColor = _colorFromJson(jsonMember(object, "valueColor"));
    dropdown.borderRadius = optionalReal(object, "borderRadius").value_or(4);
    // Reading and writing must pass the same Keys value, or a typography field could be saved and
    // not read back. This kind has its own label and value colours.
    dropdown.readTypography(object, Keys::withoutTextColor);
    return dropdown;
}

// Writes the fields that fromJson reads one by one, with the shape stored by name and the colours
// through colorJson.
Json DropdownWithLabelComponent::toJson() const
{
    Json object = commonJson();
    put(object, "label", label);
    put(object, "options", options);
    if (displayLabels)
        put(object, "displayLabels", *displayLabels);
    put(object, "variableId", nullable(variableId));
    put(object, "commandId", nullable(commandId));
    put(object, "macroId", nullable(macroId));
    put(object, "groupIndexValues", groupIndexValuesJson(groupIndexValues));
    put(object, "customValueMappings", customValueMappings);
    put(object, "overrideCommandId", nullable(overrideCommandId));
    put(object, "labelColor", colorJson(labelColor));
    put(object, "backgroundColor", colorJson(backgroundColor));
    put(object, "valueColor", colorJson(valueColor));
    put(object, "shape", buttonShapeName(shape));
    put(object, "borderRadius", borderRadius);
    putTypography(object, Keys::withoutTextColor);
    return object;
}

PageJumpDropdownComponent::PageJumpDropdownComponent(QString id_, std::optional<QString> label_, double x_, double y_,
                                                     double width_, double height_)
    : UIComponent(QStringLiteral("pageJumpDropdown"), std::move(id_), x_, y_, width_, height_),
      label(std::move(label_))
{
}

// Lenient about pages: a value that is not a list leaves pageIds empty, and entries that give no
// text are dropped, so ["p1", ""] yields just "p1". As an empty list offers every page, a list
// whose entries are all dropped does so too.
PageJumpDropdownComponent PageJumpDropdownComponent::fromJson(const Json &object)
{
    PageJumpDropdownComponent dropdown;
    dropdown.readCommonJson(object);
    if (const Json &ids = jsonMember(object, "pageIds"); ids.is_array())
        for (const Json &id : ids)
            if (const QString text = valueText(id); !text.isEmpty())
                dropdown.pageIds.append(text);
    dropdown.label = optionalText(object, "label");
    dropdown.macroId = optionalText(object, "macroId");
    return dropdown;
}

// An empty label is left out like an absent one, so a label of "" comes back as none after saving
// and loading. An empty page list is left out as well and is read back as empty.
Json PageJumpDropdownComponent::toJson() const
{
    Json object = commonJson();
    if (label && !label->isEmpty())
        put(object, "label", *label);
    put(object, "macroId", nullable(macroId));
    if (!pageIds.isEmpty())
        put(object, "pageIds", pageIds);
    putGroupIndexValues(object);
    return object;
}

// For example, " a | |b" gives "a" and "b". Positions shift when an entry is dropped, so use
// splitPipeTrimmed for lists that are matched by index.
QStringList parsePipeSeparatedValues(const QString &text)
{
    QStringList values;
    for (const QString &segment : text.split(QLatin1Char('|')))
        if (const QString trimmed = segment.trimmed(); !trimmed.isEmpty())
            values.append(trimmed);
    return values;
}

// For example, "a||b" gives "a", "" and "b". An empty text gives one empty entry, not an empty
// list, because split keeps empty parts.
QStringList splitPipeTrimmed(const QString &text)
{
    QStringList values;
    for (const QString &segment : text.split(QLatin1Char('|')))
        values.append(segment.trimmed());
    return values;
}

// Blank text shows a dash. Otherwise empty entries keep their place and count towards the five:
// "1|2|3|4|5|6" gives "Values: 1, 2, 3, 4, 5...", and "a||b" gives "Values: a, , b".
QString previewPipeSeparatedHead(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Values: —");
    const QStringList segments = text.split(QLatin1Char('|'));
    QStringList head;
    for (qsizetype i = 0; i < segments.size() && i < 5; ++i)
        head.append(segments[i].trimmed());
    return QStringLiteral("Values: ") + head.join(QStringLiteral(", "))
        + (segments.size() > 5 ? QStringLiteral("...") : QString());
}

// The factory table points to this function and joins the list to the common keys. The list is
// built on the first call and then shared by reference.
const QStringList &DropdownComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("options"), QStringLiteral("displayLabels")};
    return keys;
}

// Includes the typography keys next to the kind's own, since readTypography takes them from the
// same object. There is no text colour key, in line with Keys::withoutTextColor.
const QStringList &DropdownWithLabelComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("options"), QStringLiteral("displayLabels"), QStringLiteral("label"),
        QStringLiteral("labelColor"), QStringLiteral("backgroundColor"), QStringLiteral("valueColor"),
        QStringLiteral("shape"), QStringLiteral("borderRadius"), QStringLiteral("fontSize"), QStringLiteral("bold"),
        QStringLiteral("italic"), QStringLiteral("underline"), QStringLiteral("labelOutline"),
        QStringLiteral("labelOutlineColor")};
    return keys;
}

const QStringList &PageJumpDropdownComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("label"), QStringLiteral("pageIds")};
    return keys;
}

// These defaulted comparisons cover the base classes and every member, so a new field takes part
// without a change here. Doubles are compared exactly, with no tolerance.
bool DropdownComponent::operator==(const DropdownComponent &) const = default;
bool DropdownWithLabelComponent::operator==(const DropdownWithLabelComponent &) const = default;
bool PageJumpDropdownComponent::operator==(const PageJumpDropdownComponent &) const = default;

} // namespace kelzo::layout
