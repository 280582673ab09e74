#pragma once

// The page of a KV-627 installation: the Devices and Groups tabs, the
// device-editing switch of the groups, the menu (manual, refreshes,
// settings) and the units discovery found, offered for adding. It starts
// the interface choice and the reply server, polls at the chosen interval
// and keeps the installation in its record when it leaves and closes.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/device_page.h"

#include <QPointer>
#include <memory>

class QPushButton;
class QToolButton;

namespace kelzo::kv627 {

class Device;
class DevicesPage;
class GroupsPage;

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }

    DevicesPage *devicesPage() const;
    GroupsPage *groupsPage() const;
    // The groups' device-editing switch; shown on the Groups tab only.
    QToolButton *editButton() const { return m_editButton; }
    // Opens the discovered units; shown while there are some, on the Devices tab.
    QPushButton *discoveredButton() const { return m_discovered; }
    void toggleDeviceEditing();
    // The poll's period now, in seconds.
    int pollPeriod() const;

protected:
    QList<MenuEntry> menuEntries() override;
    void tabChanging(int index) override;
    void returned() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    void updateBar();
    QCoro::Task<void> openSettings();
    void openDiscovered();

    std::shared_ptr<Device> m_device;
    QToolButton *m_editButton = nullptr;
    QPointer<QPushButton> m_discovered;
    int m_period_s = 5;
};

} // namespace kelzo::kv627
