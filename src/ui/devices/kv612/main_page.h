#pragma once

// The device page of a KV-612 or KV-613 matrix: Operation, Inputs, Outputs
// and Status from the shared matrix tabs, and the menu of the switch. It logs
// out and keeps the switch's state in the record when the program leaves the
// foreground and when it closes.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/matrix_device_page.h"


namespace kelzo::kv612 {

class Device;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }

protected:
    QList<MenuEntry> menuEntries() override;
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv612
