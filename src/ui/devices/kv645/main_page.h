#pragma once

// The device page of a KV-645 matrix: Routing (the input and the power over
// cable of outputs 1 to 4), Input (the input of each output beside the audio
// embedding of the input of the same number) and Output (the video and audio
// switches, HDMI beside HDBT), and the menu with the manual, the port and
// preset names and storing or loading presets.
#include "core/devices/framework/matrix_capabilities.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/framework/matrix_device_page.h"
#include "ui/devices/framework/preset_choice_dialog.h"

namespace kelzo::kv645 {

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

    // Sends a change, says whether the matrix took it, and holds the poll
    // until a second after its answer; each change holds on its own, so the
    // poll resumes a second after the last.
    QCoro::Task<void> change(QCoro::Task<Outcome> sending);
    // The menu's dialogs, opened over the page; each completes once it is closed.
    QCoro::Task<void> openPortNames();
    QCoro::Task<void> openPresetChoice(PresetChoiceDialog::Action action);

protected:
    QList<MenuEntry> menuEntries() override;

private:
    MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent);
    MatrixPortListLook routingLook();
    MatrixPortListLook inputLook();
    QWidget *powerOverCable(int output, QWidget *parent);
    QWidget *audioEmbed(int input, QWidget *parent);

    std::shared_ptr<Device> m_device;
};

} // namespace kelzo::kv645
