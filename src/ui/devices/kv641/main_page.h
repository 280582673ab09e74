#pragma once

// The device page of a KV-641: the outputs' inputs beside the presets area
// with the user presets and the factory layouts, and the menu with the
// manual, the port and preset names and storing or recalling a user preset.
#include "core/devices/kv641/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

#include <optional>

namespace kelzo::kv641 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    // How long the page stays covered once a layout went out: the unit redraws its outputs.
    static constexpr int kLayoutOverlaySeconds = 3;

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    // Sends the layout, then covers the page while the unit switches.
    QCoro::Task<Outcome> applyLayout(int number, std::optional<int> input);

private:
    QWidget *videoTab(QWidget *parent);
};

} // namespace kelzo::kv641
