#pragma once

// The device page of a KV-722: Routing (the outputs' inputs beside the
// presets area with the user presets and the factory layouts), IO Settings
// and Audio, and the menu with the manual, the port and preset names and
// storing or recalling the user presets.
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv722 {

class Device;

class MainPage : public sxmatrix::StatusMatrixPage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *routingTab(QWidget *parent);
    QWidget *ioSettingsTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv722
