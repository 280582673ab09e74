#pragma once

// The device page of a KV-746 or KV-737 audio matrix: the Matrix page (the
// mix-point grid and output levels) and one page per port group, chosen in
// the bottom navigation. It reads the matrix when it opens and polls it
// every 5 s while "Auto Refresh" is on. Its menu holds the manual, port
// names, input volumes, the command syntax, matrix details, the port
// filter, the group editor, auto refresh and a manual refresh, each offered
// only while the device's user lock allows it.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/matrix_device_page.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace kelzo::kv746 {

class Device;
class RoutingPage;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }
    RoutingPage *routingPage() const;
    // Completes once the first read of the matrix is done.
    bool firstPullDone() const { return m_firstPullDone; }

protected:
    QList<MenuEntry> menuEntries() override;
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;
    void returned() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QCoro::Task<> firstPull();
    QCoro::Task<> pullNow();
    void syncTabs();
    void storePageIndex();

    std::shared_ptr<Device> m_device;
    bool m_firstPullDone = false;
};

} // namespace kelzo::kv746
