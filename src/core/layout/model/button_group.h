#pragma once

// A row or grid of like controls that share one command template: the index
// mappings turn each member's index values into placeholder values, and the
// group's transport settings say where the filled command goes.
#include "core/layout/model/layout_command.h"
#include "core/layout/model/ui_component.h"

#include <QList>

namespace kelzo::layout {

enum class GroupChildType { button, toggleButton, dropdown, dropdownWithLabel };
enum class IndexOperationType { direct, lookup, offset, multiply, expression, listLookup };

QString groupChildTypeName(GroupChildType value);
QString indexOperationTypeName(IndexOperationType value);

class IndexMapping
{
public:
    QString placeholderName;
    QString indexName;
    qint64 indexValue = 0;
    IndexOperationType operationType = IndexOperationType::direct;
    std::optional<QString> lookupVariableId;
    std::optional<double> offset;
    std::optional<double> multiplier;
    std::optional<QString> expression;
    std::optional<QString> listValues;

    bool operator==(const IndexMapping &other) const = default;

    static IndexMapping fromJson(const Json &object);
    Json toJson() const;
    IndexMapping copyWith(qint64 newIndexValue) const;

    static std::optional<IndexOperationType> tryParseIndexOperationType(const Json &value);
    static IndexOperationType parseIndexOperationType(const Json &value);
};

// Member id -> {"x", "y", "width", "height"} as decimals.
using OriginalLayouts = Json;

class ButtonGroup
{
public:
    QString id;
    QString name;
    QStringList componentIds;
    GroupChildType childType = GroupChildType::button;
    QString commandTemplate;
    QList<IndexMapping> indexMappings;
    QList<IndexMapping> labelIndexMappings;
    std::optional<QString> sharedCommandId;
    std::optional<QString> sharedMacroId;
    std::optional<QString> sharedVariableId;
    bool sharedVariableShowSelected = true;
    std::optional<qint64> gridColumns;
    std::optional<OriginalLayouts> originalLayouts;
    Json customValueMappings = Json::object();
    QString labelTemplate;
    QStringList customLabelIds;
    std::optional<QStringList> optionsList;
    std::optional<QStringList> optionsDisplayLabels;
    Protocol protocol = Protocol::tcp;
    std::optional<ConnectionStrategy> connectionStrategy;
    std::optional<HttpMethod> httpMethod;
    std::optional<QString> target;
    std::optional<qint64> port;
    std::optional<bool> appendCrlf;
    std::optional<QString> udpFrame; // lower-case
    JsonOrigin origin;

    bool operator==(const ButtonGroup &other) const = default;

    static ButtonGroup fromJson(const Json &object);
    Json toJson() const;

    // A field given replaces the old one; the child type stays.
    struct Changes
    {
        std::optional<QString> id{}, name{};
        std::optional<QStringList> componentIds{};
        std::optional<QString> commandTemplate{};
        std::optional<QList<IndexMapping>> indexMappings{}, labelIndexMappings{};
        std::optional<QString> sharedCommandId{}, sharedMacroId{}, sharedVariableId{};
        std::optional<bool> sharedVariableShowSelected{};
        std::optional<qint64> gridColumns{};
        std::optional<OriginalLayouts> originalLayouts{};
        std::optional<Json> customValueMappings{};
        std::optional<QString> labelTemplate{};
        std::optional<QStringList> customLabelIds{}, optionsList{}, optionsDisplayLabels{};
        std::optional<Protocol> protocol{};
        std::optional<ConnectionStrategy> connectionStrategy{};
        std::optional<HttpMethod> httpMethod{};
        std::optional<QString> target{};
        std::optional<qint64> port{};
        std::optional<bool> appendCrlf{};
        std::optional<QString> udpFrame{};
        bool clearSharedVariableId = false;
        bool clearAppendCrlf = false;
        bool clearUdpFrame = false;
    };
    ButtonGroup copyWith(const Changes &changes) const;

    bool containsComponent(const QString &componentId) const { return componentIds.contains(componentId); }
    bool hasDuplicateComponentIds() const;
    // Repairs the member list from the controls of the group's page, in page
    // order; true when the list was replaced.
    bool rebuildComponentIds(const QList<ComponentPtr> &pageComponents);
    void storeOriginalLayouts(const QList<ComponentPtr> &controls);
};

// The command's own target when set and not empty, else the group's (even
// empty), else the device address.
QString resolveGroupExecutionTarget(const std::optional<QString> &commandTarget,
                                    const std::optional<QString> &groupTarget, const QString &deviceAddress);

} // namespace kelzo::layout
