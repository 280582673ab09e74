#pragma once

// The device page of a KV-645 matrix: Routing (the input and the power over
// cable of outputs 1 to 4), Input (the input of each output beside the audio
// embedding of the input of the same number) and Output (the video and audio
// switches, HDMI beside HDBT), and the menu with the manual, the port and
// preset names and storing or loading presets.
#include "core/devices/kv645/device.h"
#include "ui/devices/framework/family_pages.h"
#include "ui/devices/kinds/status_matrix/status_matrix_page.h"

namespace kelzo::kv645 {

class MainPage : public sxmatrix::StatusMatrixPageOf<Device>
{
    Q_OBJECT
public:
    MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent = nullptr);

private:
    MatrixPortListLook routingLook();
    MatrixPortListLook inputLook();
    QWidget *powerOverCable(int output, QWidget *parent);
    QWidget *audioEmbed(int input, QWidget *parent);
};

} // namespace kelzo::kv645
