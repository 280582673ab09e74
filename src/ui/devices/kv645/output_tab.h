#pragma once

// The KV-645's Output tab: a row per output 1 to 4 with its name and five
// switches, video and audio of the HDMI output beside those of its HDBT twin
// (output n+4), and the de-embedded audio.
#include "core/devices/framework/matrix_capabilities.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QLabel;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::kv645 {

class Device;

class OutputTab : public QWidget
{
    Q_OBJECT
public:
    // `runChange` sends each switch's change to its end.
    OutputTab(Device *device, std::function<QCoro::Task<void>(QCoro::Task<Outcome>)> runChange, QWidget *parent = nullptr);

private:
    void sync();

    QPointer<Device> m_device;
    QList<QLabel *> m_names;
    // Per row: video HDMI, video HDBT, audio DEC, audio HDMI, audio HDBT.
    QList<std::array<ToggleSwitch *, 5>> m_switches;
};

} // namespace kelzo::kv645
