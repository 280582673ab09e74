#pragma once

// The device page of a KV-649 matrix: Video (a drop-down per output), Audio
// (each input's audio source, each output's analog and S/PDIF outputs) and
// CEC (power of the displays on the first two outputs), and the menu with the
// manual, the port and preset names and storing or loading presets.
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv649 {

class Device;

class MainPage : public sxmatrix::StatusMatrixPage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }

protected:
    // Each tab polls under its own tag.
    void tabChanging(int index) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *videoTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);
    QWidget *cecTab(QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv649
