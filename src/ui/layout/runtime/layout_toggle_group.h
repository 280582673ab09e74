#pragma once

// The live toggle group of a layout page: a row of segments of which exactly
// one is selected, the one whose state value the bound variable holds. A tap
// on another segment sends its select command and selects it once that
// succeeded. From the keyboard, Left and Right move between the segments and
// Space or Enter selects.
#include "core/layout/model/choice_group_components.h"
#include "ui/layout/runtime/control_runtime.h"
#include "ui/layout/runtime/pressable_control.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

struct LayoutToggleGroupInputs
{
    ToggleGroupComponent component;
    // One entry per segment; none where selecting sends nothing.
    QList<std::optional<LayoutCommand>> selectCommands;
    std::shared_ptr<LayoutVariable> variable;
};

class LayoutToggleGroup : public PressableControl
{
    Q_OBJECT
public:
    static constexpr qreal kRadius = 6;
    static constexpr qreal kSegmentPadding = 8;
    static constexpr qreal kMinSegmentHeight = 32;

    LayoutToggleGroup(LayoutToggleGroupInputs inputs, ControlRuntime runtime, QWidget *parent = nullptr);

    void setInputs(LayoutToggleGroupInputs inputs);

    int segmentCount() const { return int(m_inputs.component.labels.size()); }
    int selectedIndex() const;
    // The segment the keyboard is on.
    int keyboardIndex() const { return m_keyboardIndex; }
    // Segment i within the control; empty for an index outside the row.
    QRectF segmentRect(int index) const;
    QSizeF naturalSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitArea(const QPoint &position) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QList<qreal> naturalWidths() const;
    qreal scale() const;
    QPointF origin() const;
    int segmentAt(const QPointF &position) const;
    void onTapped();
    void onSegmentTapped(int index);
    void applySelect(const std::optional<LayoutCommand> &command, const QString &value);
    void setStateValue(const QString &value);
    QCoro::Task<> sendSelect(LayoutCommand command, QString value);

    LayoutToggleGroupInputs m_inputs;
    ControlRuntime m_runtime;
    VariableBinding m_binding;
    Json m_localValue;
    int m_keyboardIndex = 0;
};

} // namespace kelzo::layout
