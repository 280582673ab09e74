#pragma once

// The device panel button of a layout: a button surface that opens the
// panel of its target device beside the page and frames itself green when
// the panel is open, grey when it is not (no target, no such device, an
// error panel). Inert in edit mode.
#include "core/layout/model/action_button_components.h"
#include "ui/layout/runtime/button_surface.h"
#include "ui/layout/runtime/control_runtime.h"

#include <QCoro/QCoroTask>

namespace kelzo::layout {

class LayoutDevicePanelButton : public ButtonSurface
{
    Q_OBJECT
public:
    LayoutDevicePanelButton(DevicePanelButtonComponent component, ControlRuntime runtime, QWidget *parent = nullptr);

    static ButtonSurfaceLook lookOf(const DevicePanelButtonComponent &component);
    void handlePress();

private:
    static QCoro::Task<> press(QPointer<LayoutDevicePanelButton> self, ControlRuntime runtime, qint64 deviceId);

    DevicePanelButtonComponent m_component;
    ControlRuntime m_runtime;
};

} // namespace kelzo::layout
