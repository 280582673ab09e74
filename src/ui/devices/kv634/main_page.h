#pragma once

// The device page of a KV-634 matrix: Operation (output and input chips,
// routed with an "Apply" button) and Status, and the menu with the manual,
// the port and preset names and saving or loading presets.
#include "core/devices/kv634/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv634 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

private:
};

} // namespace kelzo::kv634
