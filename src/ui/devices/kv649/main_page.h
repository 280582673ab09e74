#pragma once

// The device page of a KV-649 matrix: Video (a drop-down per output), Audio
// (each input's audio source, each output's analog and S/PDIF outputs) and
// CEC (power of the displays on the first two outputs), and the menu with the
// manual, the port and preset names and storing or loading presets.
#include "core/devices/kv649/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv649 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

protected:
    // Each tab polls under its own tag.
    void tabChanging(int index) override;

private:
    QWidget *videoTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);
    QWidget *cecTab(QWidget *parent);
};

} // namespace kelzo::kv649
