#pragma once

// The controls of one decoder in a KV-670 output dialog, top to bottom:
// "Input Settings" (the analog input level of the encoder whose audio the
// decoder takes), "Output Settings" (its own analog output level, stepped
// or set) and its display's power over CEC with a reboot after asking.
// Each part is absent while the user lock keeps it.
#include "core/devices/kinds/avip_controller/avip_controller.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::avip {
class LevelSlider;
}

namespace kelzo::kv670 {

class Device;

class DecoderControls : public QWidget
{
    Q_OBJECT
public:
    // `audioSource`: the encoder the decoder's audio comes from, if any.
    DecoderControls(ServiceProvider &services, Device &device, avip::Decoder decoder, std::optional<avip::Encoder> audioSource,
                    QWidget *parent = nullptr);

    // Null where the part is absent.
    avip::LevelSlider *inputSlider() const { return m_input; }
    avip::LevelSlider *outputSlider() const { return m_output; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *cecOnButton() const { return m_cecOn; }
    QToolButton *cecOffButton() const { return m_cecOff; }
    QToolButton *rebootButton() const { return m_reboot; }

    QCoro::Task<void> confirmReboot();

private:
    void addInputSettings();
    void addOutputSettings();
    void addCec();
    // The decoder as the device shows it now.
    avip::Decoder decoder() const;
    void showOutputLevel(int level);

    Device &m_device;
    avip::Decoder m_decoder;
    std::optional<avip::Encoder> m_source;
    avip::LevelSlider *m_input = nullptr;
    QLabel *m_inputValue = nullptr;
    avip::LevelSlider *m_output = nullptr;
    QLabel *m_outputValue = nullptr;
    QToolButton *m_down = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_cecOn = nullptr;
    QToolButton *m_cecOff = nullptr;
    QToolButton *m_reboot = nullptr;
};

} // namespace kelzo::kv670
