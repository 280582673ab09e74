#pragma once

// The device page of a KV-722: Routing (the outputs' inputs beside the
// presets area with the user presets and the factory layouts), IO Settings
// and Audio, and the menu with the manual, the port and preset names and
// storing or recalling the user presets.
#include "core/devices/kv722/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv722 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
};

} // namespace kelzo::kv722
