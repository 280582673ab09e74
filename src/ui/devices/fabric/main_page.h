#pragma once

// The KV-735/736's device page: the shared Operation, Inputs and Outputs
// tabs over the switches' ports, and a menu with Switch Setup, Input/Output
// Setup, the port filter and a reboot of every switch.
#include "ui/devices/framework/matrix_device_page.h"

namespace kelzo {
struct DevicePageArguments;
}

namespace kelzo::fabric {

class Device;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *fabric() const;

protected:
    QList<MenuEntry> menuEntries() override;
    QString rebootFailureText(const Outcome &outcome) const override;

private:
    QCoro::Task<void> openAboutHeld();
    QCoro::Task<void> openSwitchSetup();
    QCoro::Task<void> openPortSetup();
    QCoro::Task<void> openFilter();
    QCoro::Task<void> rebootAll();
};

} // namespace kelzo::fabric
