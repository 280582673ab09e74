#pragma once

// The live toggle button of a layout page: it steps through its states, and
// a tap sends the command of the edge that leaves the shown state, moving on
// only once that command succeeded. With exactly two states it may work as
// press-and-hold instead: the press sends the start command and shows the
// second state, the release (or a cancel, or the control going away) sends
// the stop command and shows the first.
#include "core/layout/model/toggle_button_component.h"
#include "ui/layout/runtime/control_runtime.h"
#include "ui/layout/runtime/label_text_style.h"
#include "ui/layout/runtime/pressable_control.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

struct LayoutToggleButtonInputs
{
    ToggleButtonComponent component;
    // One entry per edge; none where the edge sends nothing.
    QList<std::optional<LayoutCommand>> edgeCommands;
    std::shared_ptr<LayoutVariable> variable;
};

class LayoutToggleButton : public PressableControl
{
    Q_OBJECT
public:
    static constexpr int kHoldRadius = 20;

    LayoutToggleButton(LayoutToggleButtonInputs inputs, ControlRuntime runtime, QWidget *parent = nullptr);
    ~LayoutToggleButton() override;

    void setInputs(LayoutToggleButtonInputs inputs);

    int activeIndex() const;
    int stateCount() const { return int(m_inputs.component.stateValues.size()); }
    bool usesPressAndHold() const;
    bool isHolding() const { return m_holding; }
    QString label() const;
    QColor background() const;
    QColor foreground() const;
    // The button at its own size, before it is scaled down into the box.
    QSizeF naturalSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitArea(const QPoint &position) const override;

private:
    Json currentValue() const;
    QRectF buttonRect() const;
    LabelTextStyle labelStyle() const;
    void onTap();
    void onHoldDown();
    void onHoldUp();
    void fireHoldStop(bool feedback);
    void applyEdge(const std::optional<LayoutCommand> &command, const QString &value);
    void queueCommand(const std::optional<LayoutCommand> &command, bool feedback);
    void setStateValue(const QString &value);
    QCoro::Task<> sendEdge(LayoutCommand command, QString value);
    void showOutcome(bool success);

    LayoutToggleButtonInputs m_inputs;
    ControlRuntime m_runtime;
    VariableBinding m_binding;
    Json m_localValue;
    bool m_holding = false;
};

} // namespace kelzo::layout
