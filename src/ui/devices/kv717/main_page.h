#pragma once

// The device page of a KV-717 video-wall splicer: the Wall, Video, Audio and
// Settings tabs over the logged-in device, and the menu with the manual, the
// port names, an immediate read, the reboot and the about box. The frame
// owns the one poll; the tabs only redraw.
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/framework/matrix_device_page.h"
#include "ui/devices/kv717/splicer_change.h"

namespace kelzo::kv717 {

class Device;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    // How long the poll rests after "Refresh Data".
    static constexpr int kRefreshHold_ms = 3000;

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }

    // Holds the poll, then runs the action; a failure is logged, as the
    // next read shows what the splicer did.
    void change(int hold_ms, SplicerAction action, QString what);
    QCoro::Task<void> refreshData();
    QCoro::Task<void> openPortNames();

protected:
    QList<MenuEntry> menuEntries() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, bool loggedIn, QWidget *parent);
    // The first read; a device the route did not hand over logs in first, so
    // the commands that need the session carry its cookie.
    QCoro::Task<void> start(bool loggedIn);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv717
