#pragma once

// The device page of a KV-708 or KV-709 presentation system: the Control and
// Input tabs over a device object of its own, polled every 3 s, and a menu
// with the product manual, a reboot of the unit and About.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/device_page.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace kelzo::kv708 {

class Device;
class ControlPage;
class InputPage;

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    // `typeId` is the model's, "708" or "709".
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, const QString &typeId, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }
    ControlPage *controlPage() const;
    InputPage *inputPage() const;

protected:
    QList<MenuEntry> menuEntries() override;
    void tabChanging(int index) override;
    // The unit keeps this family's state: nothing is stored when the program leaves.
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QCoro::Task<void> reboot();

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv708
