/*
 * Sorts a layout's variables into nested lists, and turns ids and values into the texts the tab
 * draws. VariableGrouping::of walks the variables once; its blocks hold shared pointers to the
 * layout's own variables, so a value set later shows through, while an added or removed variable
 * needs a new grouping. orderedGroupKeys then gives the drawing order, and the title and label
 * functions look the ids up in the layout again. The value functions work in both directions:
 * variableValueFieldText fills an edit field and coerceVariableValue reads such text back by type.
 */
#include "ui/layout/variables/variable_grouping.h"

#include "core/layout/model/button_component.h"
#include "core/layout/model/choice_group_components.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/image_component.h"
#include "core/layout/model/rtsp_component.h"
#include "core/layout/model/text_component.h"
#include "core/layout/model/toggle_button_component.h"

#include <QRegularExpression>
#include <cmath>

namespace kelzo::layout {

// Joins the columns in their stored order; a section's count and the ids for its bulk menu come
// from this list.
VariableList VariableGroupBlock::variables() const
{
    VariableList all;
    for (const VariableComponentColumn &column : columns)
        all += column.variables;
    return all;
}

VariableList VariablePageBlock::variables() const
{
    VariableList all;
    for (const VariableGroupBlock &block : groups)
        all += block.variables();
    return all;
}

// The result points into groups, so it holds only while this block lives and that list is not
// changed. A key the page does not have gives null.
const VariableGroupBlock *VariablePageBlock::group(const QString &key) const
{
    for (const VariableGroupBlock &block : groups)
        if (block.key == key)
            return &block;
    return nullptr;
}

// Each variable is filed by finding its page, group and column, or appending the missing one.
// Blocks are therefore made only when a variable needs them, so none is empty and their order is
// that of the first variable met for each.
VariableGrouping VariableGrouping::of(const LayoutModel &layout)
{
    VariableGrouping grouping;
    const QString ungrouped = QString::fromLatin1(kUngroupedKey);
    for (const std::shared_ptr<LayoutVariable> &variable : layout.variables) {
        const QString componentId = variable->componentId.value_or(QString());
        const QString pageId = variable->pageId.value_or(QString());
        // Both ids are needed to place a variable: one with a component but no page, or the
        // reverse, is ungrouped for the whole layout.
        if (componentId.isEmpty() || pageId.isEmpty()) {
            grouping.ungrouped << variable;
            continue;
        }
        // This is the second use of the key: a variable that names a page and a component, but
        // whose page is gone or whose component is in no button group, stays under its page in a
        // block keyed "_ungrouped". It does not join grouping.ungrouped.
        QString key = ungrouped;
        if (layout.getPageById(pageId))
            if (const ButtonGroup *group = layout.getGroupByComponentId(componentId))
                key = group->id;
        auto pageIt = std::find_if(grouping.pages.begin(), grouping.pages.end(),
                                   [&](const VariablePageBlock &each) { return each.pageId == pageId; });
        // An insert may move the list's storage, so the iterator it returns replaces the old one.
        // The inserts further down change only the inner lists and leave pageIt valid.
        if (pageIt == grouping.pages.end())
            pageIt = grouping.pages.insert(grouping.pages.end(), VariablePageBlock{pageId, {}});
        auto groupIt = std::find_if(pageIt->groups.begin(), pageIt->groups.end(),
                                    [&](const VariableGroupBlock &each) { return each.key == key; });
        if (groupIt == pageIt->groups.end())
            groupIt = pageIt->groups.insert(pageIt->groups.end(), VariableGroupBlock{key, {}});
        auto columnIt = std::find_if(groupIt->columns.begin(), groupIt->columns.end(),
                                     [&](const VariableComponentColumn &each) { return each.componentId == componentId; });
        if (columnIt == groupIt->columns.end())
            columnIt = groupIt->columns.insert(groupIt->columns.end(), VariableComponentColumn{componentId, {}});
        columnIt->variables << variable;
    }
    return grouping;
}

// Returns each key of the page once and no other, so a caller may look up every result with
// page.group(). With blocks met as g2, "_ungrouped", g1 and a layout order of g1, g2, the result
// is g1, g2, "_ungrouped".
QStringList orderedGroupKeys(const LayoutModel &layout, const VariablePageBlock &page)
{
    QStringList mapOrder;
    for (const VariableGroupBlock &block : page.groups)
        mapOrder << block.key;
    if (!layout.getPageById(page.pageId))
        return mapOrder;
    QStringList ordered;
    for (const ButtonGroup &group : layout.buttonGroups)
        if (mapOrder.contains(group.id) && !ordered.contains(group.id))
            ordered << group.id;
    const QString ungrouped = QString::fromLatin1(kUngroupedKey);
    if (mapOrder.contains(ungrouped))
        ordered << ungrouped;
    // Catches keys that match no group of the layout, so that a block is never dropped from the
    // drawing.
    for (const QString &key : mapOrder)
        if (!ordered.contains(key))
            ordered << key;
    return ordered;
}

QString variablePageName(const LayoutModel &layout, const QString &pageId)
{
    const PagePtr page = layout.getPageById(pageId);
    return page ? page->name : pageId;
}

// A key without a matching group gets the same title as "_ungrouped" itself, and a real group that
// happened to have that id would too.
QString variableGroupTitle(const LayoutModel &layout, const QString &key)
{
    for (const ButtonGroup &group : layout.buttonGroups)
        if (group.id == key && key != QLatin1String(kUngroupedKey))
            return (group.gridColumns ? QStringLiteral("Grid") : QStringLiteral("Row")) + QStringLiteral(": ") + group.name;
    return QStringLiteral("Ungrouped");
}

namespace {

QString listOr(const QStringList &items, const QString &separator, const QString &fallback)
{
    return items.isEmpty() ? fallback : items.join(separator);
}

} // namespace

// Falls back to the bare component id when the page or the component cannot be found, so variables
// left behind by a removed component still get a label. For a known component the first matching
// cast decides.
QString componentDisplayLabel(const LayoutModel &layout, const QString &pageId, const QString &componentId)
{
    const PagePtr page = layout.getPageById(pageId);
    if (!page)
        return componentId;
    ComponentPtr component;
    for (const ComponentPtr &each : page->components)
        if (each->id == componentId) {
            component = each;
            break;
        }
    if (!component)
        return componentId;
    const UIComponent *c = component.get();
    if (const auto *stream = dynamic_cast<const RTSPComponent *>(c)) {
        // A stream with three mapped values and a variable reads "3 value→URL (variable)"; without
        // any mapping there is no number to show.
        if (stream->streamUrlByValue.isEmpty())
            return QStringLiteral("Stream preview");
        return QString::number(stream->streamUrlByValue.size())
            + (stream->variableId ? QStringLiteral(" value→URL (variable)") : QStringLiteral(" value→URL"));
    }
    if (const auto *image = dynamic_cast<const ImageComponent *>(c))
        return image->imagePath;
    if (const auto *text = dynamic_cast<const TextComponent *>(c))
        return text->text;
    if (const auto *labelled = dynamic_cast<const DropdownWithLabelComponent *>(c))
        return labelled->label;
    if (const auto *toggles = dynamic_cast<const ToggleGroupComponent *>(c))
        return listOr(toggles->labels, QStringLiteral(" | "), QStringLiteral("Toggle group"));
    if (const auto *toggle = dynamic_cast<const ToggleButtonComponent *>(c))
        return listOr(toggle->stateLabels, QStringLiteral(" → "), QStringLiteral("Cyclic toggle"));
    if (const auto *radio = dynamic_cast<const RadioGroupComponent *>(c))
        return listOr(radio->options, QStringLiteral(", "), QStringLiteral("Radio group"));
    if (const auto *dropdown = dynamic_cast<const DropdownComponent *>(c))
        return dropdown->options.isEmpty() ? QStringLiteral("Dropdown") : dropdown->options.first();
    if (const auto *button = dynamic_cast<const ButtonComponent *>(c)) {
        const QString text = button->text.value_or(QString()).trimmed();
        return text.isEmpty() ? QStringLiteral("Button") : text;
    }
    return c->type;
}

QString variableDisplayName(const LayoutVariable &variable)
{
    const QString name = variable.name.trimmed();
    return name.isEmpty() || name == variable.id ? variable.id : name;
}

namespace {

// The order of the tests matters: is_number() is also true for integers, and 15 significant digits
// would turn 1234567890123456789 into "1.23456789012346e+18". Integers are therefore printed on
// their own path first.
QString scalarText(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>(), 'g', 15);
    // What is left, such as an object or a null inside a list, is shown as its JSON text.
    return QString::fromStdString(value.dump());
}

QStringList itemTexts(const Json &list)
{
    QStringList items;
    for (const Json &item : list)
        items << scalarText(item);
    return items;
}

} // namespace

QString variableValueText(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("—");
    if (value.is_array())
        return QStringLiteral("[") + itemTexts(value).join(QStringLiteral(", ")) + QStringLiteral("]");
    return scalarText(value);
}

// Null gives an empty field, which coerceVariableValue reads as null again, so saving an unset
// variable untouched leaves it unset.
QString variableValueFieldText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_array())
        return itemTexts(value).join(QStringLiteral(", "));
    return scalarText(value);
}

// Text that does not fit the type gives null, the same result as an empty field; no error is
// reported. For a string the outer spaces are dropped.
Json coerceVariableValue(const QString &text, VariableType type)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Json();
    switch (type) {
    case VariableType::string:
        return Json(trimmed);
    case VariableType::number: {
        const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
        const QRegularExpression hex(QStringLiteral("^0[xX][0-9a-fA-F]+$"));
        const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
        bool ok = false;
        // A whole number too large for 64 bits does not end here: 9223372036854775808 fails
        // toLongLong, matches the real pattern below and is kept as a double. A hex number that is
        // too large matches neither and gives null.
        if (decimal.match(trimmed).hasMatch()) {
            const qint64 whole = trimmed.toLongLong(&ok, 10);
            if (ok)
                return Json(whole);
        }
        if (hex.match(trimmed).hasMatch()) {
            // The two characters of the prefix are cut off before reading, so "0x1F" is read as
            // "1F" and gives 31.
            const qint64 whole = trimmed.mid(2).toLongLong(&ok, 16);
            if (ok)
                return Json(whole);
        }
        if (real.match(trimmed).hasMatch()) {
            const double number = trimmed.toDouble(&ok);
            // The layout is JSON: an overflow to infinity is no value.
            if (ok && std::isfinite(number))
                return Json(number);
        }
        return Json();
    }
    case VariableType::boolean: {
        const QString lower = trimmed.toLower();
        if (lower == QLatin1String("true") || lower == QLatin1String("1"))
            return Json(true);
        if (lower == QLatin1String("false") || lower == QLatin1String("0"))
            return Json(false);
        return Json();
    }
    case VariableType::list: {
        // Items stay strings and blank ones are skipped: "a, ,b" gives ["a","b"]. A lone "," gives
        // an empty list, which is a value, unlike the null of an empty field.
        Json items = Json::array();
        for (const QString &part : trimmed.split(QLatin1Char(',')))
            if (!part.trimmed().isEmpty())
                items.push_back(part.trimmed());
        return items;
    }
    }
    return Json();
}

} // namespace kelzo::layout
