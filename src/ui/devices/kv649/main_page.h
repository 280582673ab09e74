#pragma once

// The device page of a KV-649 matrix: Video (a drop-down per output), Audio
// (each input's audio source, each output's analog and S/PDIF outputs) and
// CEC (power of the displays on the first two outputs), and the menu with the
// manual, the port and preset names and storing or loading presets.
#include "core/devices/framework/matrix_capabilities.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/framework/matrix_device_page.h"
#include "ui/devices/framework/preset_choice_dialog.h"

namespace kelzo::kv649 {

class Device;

class MainPage : public MatrixDevicePage
{
    Q_OBJECT
public:
    // How long the poll stays held after a change was answered, so the
    // matrix has applied it before it is read again.
    static constexpr int kChangeHold_ms = 1000;

    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    Device *device() const { return m_device.get(); }

    // Sends a change and holds the poll until a second after its answer.
    QCoro::Task<void> change(QCoro::Task<Outcome> sending, QString what);
    QCoro::Task<void> openPortNames();
    QCoro::Task<void> openPresetChoice(PresetChoiceDialog::Action action);

protected:
    QList<MenuEntry> menuEntries() override;
    // Each tab polls under its own tag.
    void tabChanging(int index) override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    QWidget *videoTab(QWidget *parent);
    QWidget *audioTab(QWidget *parent);
    QWidget *cecTab(QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv649
