#pragma once

// The component palette of the layout editor's left sidebar, in a vertically
// scrolling list: thirteen entries that are dragged onto the canvas, each
// making one new component of its kind; "Row" and "Grid", which ask for a
// row or grid of like controls in the group dialogs; and the "Presets"
// section (collapsed at first) with the layout kits and the ready-made
// presets. Everything it makes reaches the layout page: a dragged component
// through the drop pointer and the canvas, the others through the add-many
// callback. It holds no layout data of its own.
#include "core/layout/editor/canvas_drop_pointer.h"
#include "core/layout/editor/presets/component_preset_definition.h"
#include "core/layout/model/button_group.h"
#include "core/layout/model/layout_command.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

namespace kelzo::layout {

class LayoutDocument;
class PaletteEntry;
class PaletteIds;
struct RowGridDialogResult;

class ComponentPalette : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 200;

    using ComponentsAdded =
        std::function<void(const QList<ComponentPtr> &components, const std::optional<ButtonGroup> &group,
                           const std::optional<LayoutCommand> &command, const std::optional<QString> &placementLabel)>;

    struct Inputs
    {
        ComponentsAdded onComponentsAdded = {};
        // None while no layout is loaded: dragging still works, taps add nothing.
        std::shared_ptr<LayoutDocument> document = {};
        // None while this version has no layout kit catalog: the entry is disabled.
        std::function<QCoro::Task<>()> onOpenLayoutKitCatalog = {};
        QPointer<CanvasDropPointer> dropPointer = {};
        PaletteIds *ids = nullptr;
    };

    explicit ComponentPalette(Inputs inputs, QWidget *parent = nullptr);

    // The labels of the draggable entries, top to bottom.
    static QStringList draggableLabels();
    // What the draggable entry of that label makes, with a new id; none for another label.
    ComponentPtr createComponent(const QString &label) const;

    PaletteEntry *entry(const QString &label) const;
    PaletteEntry *presetsHeader() const { return m_presetsHeader; }
    PaletteEntry *layoutKitsEntry() const { return m_kits; }
    QList<PaletteEntry *> presetEntries() const { return m_presetEntries; }
    bool presetsOpen() const;
    QScrollArea *scrollArea() const { return m_scroll; }

private:
    QCoro::Task<> addRowOrGrid(bool isGrid);
    QCoro::Task<> addPreset(qsizetype index);
    QCoro::Task<> openLayoutKits();
    void placeRowOrGrid(const RowGridDialogResult &result);
    void setPresetsOpen(bool open);
    IdGenerator idGenerator() const;
    std::optional<QString> pageJumpTarget() const;

    Inputs m_inputs;
    QList<ComponentPresetDefinition> m_presets;
    QScrollArea *m_scroll;
    QWidget *m_presetsBody;
    PaletteEntry *m_presetsHeader;
    PaletteEntry *m_kits;
    QList<PaletteEntry *> m_presetEntries;
};

} // namespace kelzo::layout
