#include "core/layout/model/button_group.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/dropdown_components.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/toggle_button_component.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace kelzo::layout {

namespace {

const char *const operationNames[] = {"direct", "lookup", "offset", "multiply", "expression", "listLookup"};

[[noreturn]] void groupError(const char *key, const char *expected)
{
    throw LayoutTypeError(
        QStringLiteral("Button group key \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(expected)));
}

QList<IndexMapping> mappingsFromJson(const Json &object, const char *key)
{
    QList<IndexMapping> mappings;
    const Json &value = jsonMember(object, key);
    if (value.is_null())
        return mappings;
    if (!value.is_array())
        groupError(key, "a list of objects");
    for (const Json &item : value) {
        if (!item.is_object())
            groupError(key, "a list of objects");
        mappings.append(IndexMapping::fromJson(item));
    }
    return mappings;
}

Json mappingsJson(const QList<IndexMapping> &mappings)
{
    Json array = Json::array();
    for (const IndexMapping &mapping : mappings)
        array.push_back(mapping.toJson());
    return array;
}

std::optional<QStringList> textFormList(const Json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList list;
    for (const Json &item : value)
        list.append(valueText(item));
    return list;
}

std::optional<GroupIndexValues> indexValuesOf(const UIComponent &control)
{
    if (const auto *button = dynamic_cast<const ButtonComponent *>(&control))
        return button->groupIndexValues;
    if (const auto *dropdown = dynamic_cast<const DropdownComponent *>(&control))
        return dropdown->groupIndexValues;
    if (const auto *labelled = dynamic_cast<const DropdownWithLabelComponent *>(&control))
        return labelled->groupIndexValues;
    return std::nullopt;
}

bool fitsIndexNames(const UIComponent &control, const QSet<QString> &indexNames)
{
    const auto values = indexValuesOf(control);
    if (!values || values->isEmpty())
        return false;
    if (indexNames.isEmpty())
        return true;
    for (const auto &entry : *values)
        if (indexNames.contains(entry.first))
            return true;
    return false;
}

bool same(const std::optional<QString> &shared, const std::optional<QString> &own)
{
    return shared && own == shared;
}

} // namespace

QString groupChildTypeName(GroupChildType value)
{
    switch (value) {
    case GroupChildType::toggleButton:
        return QStringLiteral("toggleButton");
    case GroupChildType::dropdown:
        return QStringLiteral("dropdown");
    case GroupChildType::dropdownWithLabel:
        return QStringLiteral("dropdownWithLabel");
    case GroupChildType::button:
        break;
    }
    return QStringLiteral("button");
}

QString indexOperationTypeName(IndexOperationType value)
{
    return QLatin1String(operationNames[int(value)]);
}

std::optional<IndexOperationType> IndexMapping::tryParseIndexOperationType(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString name = valueText(value).trimmed().toLower();
    if (name.isEmpty())
        return std::nullopt;
    if (name == QLatin1String("multiplier"))
        return IndexOperationType::multiply;
    for (int i = 0; i < int(std::size(operationNames)); ++i)
        if (name == QString::fromLatin1(operationNames[i]).toLower())
            return IndexOperationType(i);
    return std::nullopt;
}

IndexOperationType IndexMapping::parseIndexOperationType(const Json &value)
{
    return tryParseIndexOperationType(value).value_or(IndexOperationType::direct);
}

IndexMapping IndexMapping::fromJson(const Json &object)
{
    IndexMapping mapping;
    mapping.placeholderName = requireText(object, "placeholderName");
    mapping.indexName = requireText(object, "indexName");
    const Json &index = jsonMember(object, "indexValue");
    if (!index.is_number_integer())
        throw LayoutTypeError(QStringLiteral("Index mapping key \"indexValue\" must be an integer"));
    mapping.indexValue = index.get<qint64>();
    mapping.operationType = parseIndexOperationType(jsonMember(object, "operationType"));
    mapping.lookupVariableId = optionalText(object, "lookupVariableId");
    mapping.offset = optionalReal(object, "offset");
    mapping.multiplier = optionalReal(object, "multiplier");
    mapping.expression = optionalText(object, "expression");
    mapping.listValues = optionalText(object, "listValues");
    return mapping;
}

Json IndexMapping::toJson() const
{
    Json object = Json::object();
    put(object, "placeholderName", placeholderName);
    put(object, "indexName", indexName);
    put(object, "indexValue", indexValue);
    put(object, "operationType", indexOperationTypeName(operationType));
    put(object, "lookupVariableId", nullable(lookupVariableId));
    put(object, "offset", nullable(offset));
    put(object, "multiplier", nullable(multiplier));
    put(object, "expression", nullable(expression));
    put(object, "listValues", nullable(listValues));
    return object;
}

IndexMapping IndexMapping::copyWith(qint64 newIndexValue) const
{
    IndexMapping copy = *this;
    copy.indexValue = newIndexValue;
    return copy;
}

ButtonGroup ButtonGroup::fromJson(const Json &object)
{
    ButtonGroup group;
    group.id = requireText(object, "id");
    group.name = requireText(object, "name");
    group.componentIds = requireTextList(object, "componentIds");
    const auto childType = optionalText(object, "childType");
    if (childType == QStringLiteral("dropdown"))
        group.childType = GroupChildType::dropdown;
    else if (childType == QStringLiteral("dropdownWithLabel"))
        group.childType = GroupChildType::dropdownWithLabel;
    else if (childType == QStringLiteral("toggleButton"))
        group.childType = GroupChildType::toggleButton;
    group.commandTemplate = requireText(object, "commandTemplate");
    group.indexMappings = mappingsFromJson(object, "indexMappings");
    group.labelIndexMappings = mappingsFromJson(object, "labelIndexMappings");
    group.sharedCommandId = optionalText(object, "sharedCommandId");
    group.sharedMacroId = optionalText(object, "sharedMacroId");
    group.sharedVariableId = optionalText(object, "sharedVariableId");
    group.sharedVariableShowSelected = optionalBool(object, "sharedVariableShowSelected").value_or(true);
    group.gridColumns = optionalInt(object, "gridColumns");
    if (const Json &layouts = jsonMember(object, "originalLayouts"); !layouts.is_null()) {
        if (!layouts.is_object())
            groupError("originalLayouts", "an object");
        Json read = Json::object();
        for (auto it = layouts.begin(); it != layouts.end(); ++it) {
            if (!it->is_object())
                continue;
            Json entry = Json::object();
            for (auto inner = it->begin(); inner != it->end(); ++inner) {
                if (!inner->is_number())
                    groupError("originalLayouts", "an object of numbers");
                entry[inner.key()] = inner->get<double>();
            }
            // The keys of an object are distinct already: appended without a search.
            read.get_ref<Json::object_t &>().emplace_back(it.key(), std::move(entry));
        }
        group.originalLayouts = read;
    }
    if (const Json &mappings = jsonMember(object, "customValueMappings"); !mappings.is_null()) {
        if (!mappings.is_object())
            groupError("customValueMappings", "an object");
        group.customValueMappings = mappings;
    }
    group.labelTemplate = optionalText(object, "labelTemplate").value_or(QString());
    group.customLabelIds = optionalTextList(object, "customLabelIds").value_or(QStringList());
    group.optionsList = textFormList(jsonMember(object, "optionsList"));
    group.optionsDisplayLabels = textFormList(jsonMember(object, "optionsDisplayLabels"));
    const QString protocol = optionalText(object, "protocol").value_or(QString()).toLower();
    for (Protocol candidate : {Protocol::http, Protocol::udp, Protocol::remote, Protocol::wol})
        if (protocol == protocolName(candidate))
            group.protocol = candidate;
    if (const auto strategy = optionalText(object, "connectionStrategy")) {
        const QString lower = strategy->toLower();
        if (lower == QLatin1String("httppersistent") || lower == QLatin1String("httpwithcookies")
            || lower == QLatin1String("httpwithbasicauth"))
            group.connectionStrategy = ConnectionStrategy::httpManaged;
        else
            group.connectionStrategy = connectionStrategyFromName(*strategy);
    }
    if (const auto method = optionalText(object, "httpMethod"))
        group.httpMethod = httpMethodFromName(*method);
    group.target = optionalText(object, "target");
    group.port = optionalTruncatedInt(object, "port");
    group.appendCrlf = optionalBool(object, "appendCrlf");
    if (const Json &frame = jsonMember(object, "udpFrame"); !frame.is_null()) {
        const QString name = valueText(frame).trimmed().toLower();
        if (!name.isEmpty() && name != QLatin1String("none"))
            group.udpFrame = name;
    }
    return group;
}

Json ButtonGroup::toJson() const
{
    Json object = Json::object();
    put(object, "id", id);
    put(object, "name", name);
    put(object, "componentIds", componentIds);
    put(object, "childType", groupChildTypeName(childType));
    put(object, "commandTemplate", commandTemplate);
    put(object, "indexMappings", mappingsJson(indexMappings));
    put(object, "labelIndexMappings", mappingsJson(labelIndexMappings));
    put(object, "sharedCommandId", nullable(sharedCommandId));
    put(object, "sharedMacroId", nullable(sharedMacroId));
    put(object, "sharedVariableId", nullable(sharedVariableId));
    put(object, "sharedVariableShowSelected", sharedVariableShowSelected);
    put(object, "gridColumns", nullable(gridColumns));
    put(object, "originalLayouts", originalLayouts ? *originalLayouts : Json());
    put(object, "customValueMappings", customValueMappings);
    put(object, "labelTemplate", labelTemplate);
    put(object, "customLabelIds", customLabelIds);
    put(object, "optionsList", optionsList ? Json(*optionsList) : Json());
    if (optionsDisplayLabels)
        put(object, "optionsDisplayLabels", *optionsDisplayLabels);
    put(object, "protocol", protocolName(protocol));
    put(object, "connectionStrategy", connectionStrategy ? Json(connectionStrategyName(*connectionStrategy)) : Json());
    put(object, "httpMethod", httpMethod ? Json(httpMethodName(*httpMethod)) : Json());
    put(object, "target", nullable(target));
    put(object, "port", nullable(port));
    if (appendCrlf)
        put(object, "appendCrlf", *appendCrlf);
    if (udpFrame && !udpFrame->trimmed().isEmpty())
        put(object, "udpFrame", *udpFrame);
    return object;
}

ButtonGroup ButtonGroup::copyWith(const Changes &c) const
{
    ButtonGroup copy = *this;
    copy.id = c.id.value_or(id);
    copy.name = c.name.value_or(name);
    copy.componentIds = c.componentIds.value_or(componentIds);
    copy.commandTemplate = c.commandTemplate.value_or(commandTemplate);
    copy.indexMappings = c.indexMappings.value_or(indexMappings);
    copy.labelIndexMappings = c.labelIndexMappings.value_or(labelIndexMappings);
    if (c.sharedCommandId)
        copy.sharedCommandId = c.sharedCommandId;
    if (c.sharedMacroId)
        copy.sharedMacroId = c.sharedMacroId;
    if (c.sharedVariableId)
        copy.sharedVariableId = c.sharedVariableId;
    if (c.clearSharedVariableId)
        copy.sharedVariableId.reset();
    copy.sharedVariableShowSelected = c.sharedVariableShowSelected.value_or(sharedVariableShowSelected);
    if (c.gridColumns)
        copy.gridColumns = c.gridColumns;
    if (c.originalLayouts)
        copy.originalLayouts = c.originalLayouts;
    copy.customValueMappings = c.customValueMappings.value_or(customValueMappings);
    copy.labelTemplate = c.labelTemplate.value_or(labelTemplate);
    copy.customLabelIds = c.customLabelIds.value_or(customLabelIds);
    if (c.optionsList)
        copy.optionsList = c.optionsList;
    if (c.optionsDisplayLabels)
        copy.optionsDisplayLabels = c.optionsDisplayLabels;
    copy.protocol = c.protocol.value_or(protocol);
    if (c.connectionStrategy)
        copy.connectionStrategy = c.connectionStrategy;
    if (c.httpMethod)
        copy.httpMethod = c.httpMethod;
    if (c.target)
        copy.target = c.target;
    if (c.port)
        copy.port = c.port;
    if (c.appendCrlf)
        copy.appendCrlf = c.appendCrlf;
    if (c.clearAppendCrlf)
        copy.appendCrlf.reset();
    if (c.udpFrame)
        copy.udpFrame = c.udpFrame;
    if (c.clearUdpFrame)
        copy.udpFrame.reset();
    return copy;
}

bool ButtonGroup::hasDuplicateComponentIds() const
{
    return QSet<QString>(componentIds.begin(), componentIds.end()).size() != componentIds.size();
}

bool ButtonGroup::rebuildComponentIds(const QList<ComponentPtr> &pageComponents)
{
    QSet<QString> indexNames;
    for (const IndexMapping &mapping : indexMappings)
        indexNames.insert(mapping.indexName);
    const bool noButtonShare = !sharedCommandId && !sharedMacroId && !sharedVariableId;
    const bool noShare = !sharedCommandId && !sharedVariableId;
    QStringList collected;
    for (const ComponentPtr &control : pageComponents) {
        bool qualifies = false;
        switch (childType) {
        case GroupChildType::button:
            if (const auto *b = dynamic_cast<const ButtonComponent *>(control.get()))
                qualifies = fitsIndexNames(*b, indexNames)
                    && (noButtonShare || same(sharedCommandId, b->commandId) || same(sharedMacroId, b->macroId)
                        || same(sharedVariableId, b->variableId));
            break;
        case GroupChildType::dropdown:
            if (const auto *d = dynamic_cast<const DropdownComponent *>(control.get()))
                qualifies = fitsIndexNames(*d, indexNames)
                    && (noShare || same(sharedCommandId, d->commandId) || same(sharedVariableId, d->variableId));
            break;
        case GroupChildType::dropdownWithLabel:
            if (const auto *d = dynamic_cast<const DropdownWithLabelComponent *>(control.get()))
                qualifies = fitsIndexNames(*d, indexNames)
                    && (noShare || same(sharedCommandId, d->commandId) || same(sharedVariableId, d->variableId));
            break;
        case GroupChildType::toggleButton:
            if (const auto *t = dynamic_cast<const ToggleButtonComponent *>(control.get()))
                qualifies = noShare || (sharedCommandId && t->commandIdsOnEdge.contains(sharedCommandId))
                    || same(sharedVariableId, t->variableId);
            break;
        }
        if (qualifies && !collected.contains(control->id))
            collected.append(control->id);
    }
    if (!collected.isEmpty()) {
        componentIds = collected;
        return true;
    }
    if (!originalLayouts || originalLayouts->empty())
        return false;
    QSet<QString> pageIds;
    for (const ComponentPtr &control : pageComponents)
        pageIds.insert(control->id);
    QStringList retained;
    for (const QString &memberId : std::as_const(componentIds))
        if ((originalLayouts->contains(memberId.toStdString()) || pageIds.contains(memberId))
            && !retained.contains(memberId))
            retained.append(memberId);
    if (retained.isEmpty())
        return false;
    componentIds = retained;
    return true;
}

void ButtonGroup::storeOriginalLayouts(const QList<ComponentPtr> &controls)
{
    // Linear in the controls: a row or grid may hold 2,000 cells.
    const QSet<QString> members(componentIds.begin(), componentIds.end());
    QHash<QString, qsizetype> placed;
    Json layouts = Json::object();
    Json::object_t &entries = layouts.get_ref<Json::object_t &>();
    for (const ComponentPtr &control : controls) {
        if (!members.contains(control->id))
            continue;
        Json entry = {{"x", control->x}, {"y", control->y}, {"width", control->width}, {"height", control->height}};
        if (const auto at = placed.constFind(control->id); at != placed.constEnd()) {
            (entries.begin() + *at)->second = std::move(entry); // a later control of the same id wins, in the first one's place
            continue;
        }
        placed.insert(control->id, qsizetype(entries.size()));
        entries.emplace_back(control->id.toStdString(), std::move(entry));
    }
    originalLayouts = layouts;
}

QString resolveGroupExecutionTarget(const std::optional<QString> &commandTarget,
                                    const std::optional<QString> &groupTarget, const QString &deviceAddress)
{
    if (commandTarget && !commandTarget->isEmpty())
        return *commandTarget;
    if (groupTarget)
        return *groupTarget;
    return deviceAddress;
}

} // namespace kelzo::layout
