#pragma once

// What the command grid inserter is given and the rules by which it binds,
// labels, maps and styles each cell: the parameters, the cell types, the
// result, the group's command binding, the index mappings of groups and
// labels, the toggle cell and the kit styling.
#include "core/layout/exec/templates/template_resolver.h"
#include "core/layout/model/variable_manager.h"
#include "core/layout/model/button_component.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_command.h"
#include "core/layout/model/toggle_button_component.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

enum class InsertCommandCellType { button, toggle, dropdown, dropdownWithLabel };

struct InsertGridParams
{
    QString pageId;
    QList<LayoutCommand> commands;
    qint64 columns = 1;
    double cellWidth = 100;
    double cellHeight = 50;
    double hGap = 10;
    double vGap = 10;
    double originX = 0;
    double originY = 0;
    InsertCommandCellType cellType = InsertCommandCellType::button;
    QList<InsertCommandCellType> cellTypes;
    bool groupButtons = false;
    std::optional<QStringList> dropdownOptions;
    std::optional<QStringList> dropdownDisplayLabels;
    std::optional<QString> initialValue;
    std::optional<QString> labelTemplate;
    bool labelIndexStartAtOne = false;
    std::optional<QString> sharedVariableId;
    std::optional<QString> buttonLabelTemplate;
    std::optional<QList<IndexMapping>> kitIndexMappings;
    std::optional<Json> groupCustomValueMappings;
    bool indexedCells = false;
    bool applyKitTheme = false;
    std::optional<QStringList> toggleStateLabels;
    std::optional<QStringList> toggleStateValues;
    std::optional<OptionalTexts> toggleCommandIds;
    bool togglePressAndHold = false;
    std::optional<QString> toggleLabelTemplate;
    bool commandsInLibrary = false;

    bool hasKitIndexMappings() const { return kitIndexMappings && !kitIndexMappings->isEmpty(); }
    bool synthesizeGridAxes() const { return indexedCells && !hasKitIndexMappings(); }
};

// A rectangle by its edges.
struct LayoutKitBounds
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const LayoutKitBounds &other) const = default;
};

struct LayoutCommandGridInsertResult
{
    LayoutKitBounds bounds;
    QList<ComponentPtr> components;
    QList<ButtonGroup> groups;
};

struct KitGroupCommandBinding
{
    std::optional<QString> sharedCommandId;
    QString commandTemplate;
    bool bound = false;
};

// The kit styling.
inline constexpr quint32 kKitThemeBackgroundArgb = 0xFF22304A;
inline constexpr quint32 kKitThemeTextArgb = 0xFFFFFFFF;
inline constexpr double kKitThemeCornerRadius = 12;
inline constexpr double kKitThemeFontSize = 13;

QList<InsertCommandCellType> _effectiveCellTypes(const InsertGridParams &params);
ComponentIndexValues _cellIndexValues(qint64 row, qint64 column, qint64 k);
// The same values in their order {"rowIndex", "colIndex", "index"}, as a
// group member stores them.
GroupIndexValues _cellGroupIndexValues(qint64 row, qint64 column, qint64 k);
QList<IndexMapping> _zeroedIndexMappings(const QList<IndexMapping> &mappings);
IndexMapping _directIndexMapping(const QString &placeholder, const QString &indexName);
QList<IndexMapping> _dropdownLabelIndexMappings(bool labelIndexStartAtOne, const std::optional<QList<IndexMapping>> &kitMappings,
                                                bool withLabel);
QList<IndexMapping> _dropdownCommandIndexMappings(const InsertGridParams &params, bool includeLinear);
Json _kitGroupCustomValueMappings(const InsertGridParams &params);
bool _commandsShareSingleId(const QList<LayoutCommand> &commands);
QString _commandTemplateString(const LayoutCommand &command);
KitGroupCommandBinding _kitGroupCommandBinding(const InsertGridParams &params, const QList<LayoutCommand> &commands);
// The command a control names for itself: the cell's command when the
// commands are in the library and the group does not bind one.
std::optional<QString> _commandOverride(const InsertGridParams &params, const KitGroupCommandBinding &binding,
                                        const LayoutCommand &command);

// Resolves a label template as labels are previewed: no variables.
QString _resolveLabel(const QString &templateText, const QList<IndexMapping> &mappings, const Json &customValues,
                      const ComponentIndexValues &indexValues);

QString _resolveToggleAxisCaption(const InsertGridParams &params, qint64 row, qint64 column, qint64 k);
QStringList _toggleFaceLabels(const InsertGridParams &params, qint64 row, qint64 column, qint64 k);
Json _toggleCellValues(const InsertGridParams &params, qint64 row, qint64 column, qint64 k);
std::shared_ptr<ToggleButtonComponent> _toggleCell(const LayoutCommand &command, qint64 column, const QString &id,
                                                   qint64 k, const InsertGridParams &params, qint64 row,
                                                   double height, double width, double x, double y, qint64 z);
void _applyKitInsertTheme(const InsertGridParams &params, const QList<ComponentPtr> &controls);

} // namespace kelzo::layout
