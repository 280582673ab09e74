#pragma once

// The page of a kind still in development: the record's name, a note that
// the feature is coming, and the way back to the home list.
#include "core/devices/framework/page_lifecycle.h"
#include "ui/devices/framework/device_page.h"

#include <memory>

class QLabel;
class QPushButton;

namespace kelzo::in_development {

class Device;

class MainPage : public DevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);
    ~MainPage() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *makeBody(QWidget *parent);
    void backToHome();

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::in_development
