#pragma once

// The device page of a KV-633 matrix: Operation (display switches above the
// shared routing chips, routed with an "Apply" button, and presets), Audio,
// EDID and Status, and the menu with the manual, the port and preset names
// and storing or loading presets.
#include "core/devices/kv633/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv633 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

private:
    QWidget *operationTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);
    QWidget *edidTab(QWidget *parent);
};

} // namespace kelzo::kv633
