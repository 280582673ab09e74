#pragma once

// The device page of a KV-719 matrix: its Operation tab of output cards
// that fill the room, the shared matrix tabs in the KV-719's looks (chips and
// rows with live previews), the Status tab while the matrix has a single
// switch, and the management pages in its overflow menu. It
// logs out and keeps the device's state in the record when the application
// leaves the foreground and when it closes.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/matrix_device_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

namespace kelzo {
struct FilterDialogLook;
}

namespace kelzo::vlanswitch {
struct SwitchManagementLook;
}

namespace kelzo::kv719 {

class Device;
class StreamCache;

// The look of the KV-719's "Filter Ports" dialog.
FilterDialogLook portFilterLook();
// Switch Management of the KV-719: no switch is removed there, and an
// address is checked when the list is saved.
vlanswitch::SwitchManagementLook switchManagementLook();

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
    void returned() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    void offerTabs();
    QCoro::Task<void> openPortCards();
    QCoro::Task<void> openPresetNames();
    QCoro::Task<void> openStreamSettings();
    QCoro::Task<void> openSwitchManagement();

    std::shared_ptr<Device> m_device;
    StreamCache *m_cache;
    bool m_single = true;
};

} // namespace kelzo::kv719
