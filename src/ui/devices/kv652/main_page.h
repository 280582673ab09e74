#pragma once

// The device page of a KV-652/653: PoE Control and, once routing is set up,
// Status in the bottom bar; the menu with the manual, the port names, the
// routing wizard and reboot. Leaving the foreground logs out, stores the record and makes every
// switch save its configuration; coming back logs in to every switch.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/device_page.h"
#include "ui/devices/framework/family_pages.h"

#include <memory>

namespace kelzo::kv652 {

class Device;

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }

    QCoro::Task<void> openPortNames();
    QCoro::Task<void> openRoutingWizard();
    QCoro::Task<void> rebootSwitches();

protected:
    QList<MenuEntry> menuEntries() override;
    void tabChanging(int index) override;
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;
    void returned() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    void buildTabs();

    std::shared_ptr<Device> m_device;
    QStringList m_tabNames;
};

} // namespace kelzo::kv652
