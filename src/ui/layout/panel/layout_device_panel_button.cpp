/*
 * Turns a layout component into a pressable surface and carries a press through to the opening of
 * a device panel. The constructor sets the look and wires the tap; handlePress filters out edit
 * mode and a button without a target, then starts press as a detached coroutine that reports the
 * outcome on the button.
 */
#include "ui/layout/panel/layout_device_panel_button.h"

#include "core/common/detach.h"
#include "ui/layout/runtime/button_feedback.h"
#include "ui/layout/runtime/layout_action_menu.h"

namespace kelzo::layout {

ButtonSurfaceLook LayoutDevicePanelButton::lookOf(const DevicePanelButtonComponent &component)
{
    ButtonSurfaceLook look;
    look.shape = component.shape;
    look.borderRadius = component.borderRadius;
    look.backgroundColor = component.backgroundColor;
    look.text = component.text;
    look.icon = component.icon;
    look.typography = component;
    return look;
}

// The base is built first, so lookOf still reads a full component; the move that follows empties
// the parameter, which is why the body uses m_component.
LayoutDevicePanelButton::LayoutDevicePanelButton(DevicePanelButtonComponent component, ControlRuntime runtime,
                                                 QWidget *parent)
    : ButtonSurface(lookOf(component), parent), m_component(std::move(component)), m_runtime(std::move(runtime))
{
    setObjectName(QStringLiteral("dpb_") + m_component.id);
    setInteractive(!m_runtime.isEditMode);
    connect(this, &PressableControl::tapped, this, &LayoutDevicePanelButton::handlePress);
}

void LayoutDevicePanelButton::handlePress()
{
    if (m_runtime.isEditMode)
        return;
    if (!m_component.targetDeviceId) {
        ButtonFeedback::showFailure(this, m_runtime.showFeedbackBubbles);
        return;
    }
    detach(press(this, m_runtime, *m_component.targetDeviceId), QStringLiteral("Opening a device panel"));
}

QCoro::Task<> LayoutDevicePanelButton::press(QPointer<LayoutDevicePanelButton> self, ControlRuntime runtime,
                                             qint64 deviceId)
{
    QCoro::Task<bool> opening = openLayoutDevicePanel(runtime, self.data(), deviceId);
    const bool opened = co_await std::move(opening);
    // The button may be destroyed while the panel opens, so self is tested again after the wait;
    // runtime is the coroutine's own copy.
    if (self)
        ButtonFeedback::showOutcome(self, runtime.showFeedbackBubbles, opened);
}

} // namespace kelzo::layout
