#pragma once

// One slice of a layout kit: a group of templates laid out as a grid of
// controls, with the cell kind, the grid and where it goes on the page.
#include "core/common/json.h"
#include "core/layout/model/button_group.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

enum class LayoutKitCellType { button, toggle, dropdown, dropdownWithLabel };

// Trimmed and compared exactly: "toggle", "dropdown", "dropdownWithLabel";
// any other text is a button.
LayoutKitCellType parseLayoutKitCellType(const QString &text);
QString layoutKitCellTypeName(LayoutKitCellType type);

// IndexMapping::fromJson of each object element; not an array: empty.
QList<IndexMapping> parseLayoutKitIndexMappings(const Json &value);

class LayoutKitGridSpec
{
public:
    qint64 columns = 1;
    std::optional<qint64> rows;
    double width = 100;
    double height = 50;
    double hGap = 10;
    double vGap = 10;

    bool operator==(const LayoutKitGridSpec &other) const = default;
    static LayoutKitGridSpec fromJson(const Json &object);
};

class LayoutKitOrigin
{
public:
    double x = 0;
    double y = 0;

    bool operator==(const LayoutKitOrigin &other) const = default;
    static LayoutKitOrigin fromJson(const Json &object);
};

class LayoutKitSlice
{
public:
    QString id;
    QList<std::optional<QString>> commandIds; // none: an empty toggle edge
    LayoutKitCellType cell = LayoutKitCellType::button;
    LayoutKitGridSpec grid;
    std::optional<LayoutKitOrigin> origin;
    std::optional<QStringList> dropdownOptions;
    std::optional<QStringList> dropdownDisplayLabels;
    std::optional<QString> initialValue;
    std::optional<QString> labelTemplate;
    bool labelIndexStartAtOne = false;
    std::optional<QString> sharedVariableId;
    std::optional<QString> buttonLabelTemplate;
    QList<IndexMapping> indexMappings;
    bool expandSingleCommandToGrid = false;
    Json groupCustomValueMappings = Json::object();
    QStringList stateLabels;
    QStringList stateValues;
    bool skipStyle = false;
    bool pressAndHold = false;

    bool operator==(const LayoutKitSlice &other) const = default;

    static LayoutKitSlice fromJson(const Json &object);
    LayoutKitSlice copyWith(QList<std::optional<QString>> newCommandIds) const;
    // The entries that name a template, in order.
    QStringList presentCommandIds() const;
};

} // namespace kelzo::layout
