#pragma once

// The device page of a KV-722: Routing (the outputs' inputs beside the
// presets area with the user presets and the factory layouts), IO Settings
// and Audio, and the menu with the manual, the port and preset names and
// storing or recalling the user presets.
#include "core/devices/framework/matrix_capabilities.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/framework/matrix_device_page.h"
#include "ui/devices/framework/preset_choice_dialog.h"

namespace kelzo::kv722 {

class Device;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }

    // Sends a change with the poll held until the matrix answered; a failure
    // is said on the page.
    QCoro::Task<void> change(QCoro::Task<Outcome> sending, QString what);
    QCoro::Task<void> openPortNames();
    QCoro::Task<void> openPresetChoice(PresetChoiceDialog::Action action);

protected:
    QList<MenuEntry> menuEntries() override;

private:
    MainPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *routingTab(QWidget *parent);
    QWidget *ioSettingsTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv722
