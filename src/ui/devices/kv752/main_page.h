#pragma once

// The page of one KV-752 controller: the routing page under an app bar
// whose menu holds the manual, the preview and audio-routing options, the
// controller and name syncs, the unit names page and the filter. Polls every
// 15 s; the options and the filter are kept in the record.
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kinds/avip_controller/avip_controller.h"
#include "ui/devices/framework/device_page.h"

#include <memory>

namespace kelzo::avip {
class RoutingPage;
}

namespace kelzo::kv752 {

class Device;

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

    Device *device() const { return m_device.get(); }
    avip::RoutingPage *routingPage() const { return m_routing; }
    // Flips a page option, redraws and keeps it.
    void toggleOption(avip::Option option);

    static constexpr int kPollSeconds = 15;

protected:
    QList<MenuEntry> menuEntries() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QCoro::Task<bool> confirm(QString title, QString text);
    QCoro::Task<void> openFilter();
    QCoro::Task<void> openUnitNames();

    std::shared_ptr<Device> m_device;
    avip::RoutingPage *m_routing;
};

} // namespace kelzo::kv752
