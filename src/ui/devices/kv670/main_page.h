#pragma once

// The page of one KV-670 controller: the routing page under an app bar
// whose menu holds the manual, the group and preview options, the
// controller sync, the filter and audio routing. Polls every 15 s; the view
// options and the filter are kept in the record, and the controller's
// session closes when the page closes or the program leaves the foreground.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/device_page.h"

#include <memory>

namespace kelzo {
class ReachBanner;
}

namespace kelzo::kv670 {

class Device;
class RoutingPage;

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }
    RoutingPage *routingPage() const { return m_routing; }
    // Above the routing page while the controller does not answer.
    ReachBanner *reachBanner() const { return m_banner; }

    static constexpr int kPollSeconds = 15;
    static constexpr int kFilterHold_ms = 2000;

protected:
    QList<MenuEntry> menuEntries() override;
    QCoro::Task<void> enteredBackground(AppLifecycleState state) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QCoro::Task<void> openFilter();

    std::shared_ptr<Device> m_device;
    ReachBanner *m_banner;
    RoutingPage *m_routing;
};

} // namespace kelzo::kv670
