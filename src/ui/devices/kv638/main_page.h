#pragma once

// The device page of a KV-638 matrix: Operation (output and input chips,
// routed with an "Apply" button) and Status, and the menu with the manual,
// the audio decoder, the port and preset names and saving or loading presets.
#include "core/devices/kv638/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv638 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

    // The audio decoder's dialog, opened over the page; completes once it is closed.
    QCoro::Task<void> openAudioDec();

protected:
    QList<MenuEntry> menuEntries() override;

private:
};

} // namespace kelzo::kv638
