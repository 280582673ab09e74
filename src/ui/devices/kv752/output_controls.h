#pragma once

// The controls of one KV-752 decoder in its output dialog: the source
// encoder's audio input, the decoder's output volume, and for either unit
// the LED (flash or solid) and a reboot after asking. Each sends its KVY
// command at once; a unit whose number cannot be found sends nothing.
#include "core/common/json.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace kelzo::kv752 {

class Device;

// The encoder or decoder record the controls work on, where the caller keeps it.
using UnitAccess = std::function<Json &()>;

class UnitIdentifyTools : public QFrame
{
    Q_OBJECT
public:
    // An empty `unit` shows nothing.
    UnitIdentifyTools(Device &device, Json unit, bool isEncoder, QWidget *parent = nullptr);

    QToolButton *identifyButton() const { return m_identify; }
    QToolButton *solidButton() const { return m_solid; }
    QToolButton *rebootButton() const { return m_reboot; }
    // Asks, then reboots the unit when the user confirms.
    QCoro::Task<void> confirmReboot();

private:
    QString unitWord() const;
    void sendLed(bool on);

    QPointer<Device> m_device;
    Json m_unit;
    bool m_encoder;
    QToolButton *m_identify = nullptr;
    QToolButton *m_solid = nullptr;
    QToolButton *m_reboot = nullptr;
};

// "Input Audio": the encoder's HDMI or analog audio input.
class EncAudioSourceControls : public QWidget
{
    Q_OBJECT
public:
    // An empty `encoder` shows nothing.
    EncAudioSourceControls(Device &device, Json encoder, QWidget *parent = nullptr);

    QPushButton *hdmiButton() const { return m_hdmi; }
    QPushButton *analogButton() const { return m_analog; }

private:
    void choose(const QString &source);
    void showSource();

    QPointer<Device> m_device;
    Json m_encoder;
    QPushButton *m_hdmi = nullptr;
    QPushButton *m_analog = nullptr;
};

// "Output Settings": volume down, a slider 0 to 100 in steps of 10, volume up.
class OutputVolumeControls : public QWidget
{
    Q_OBJECT
public:
    OutputVolumeControls(Device &device, UnitAccess decoder, QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *upButton() const { return m_up; }
    QLabel *valueLabel() const { return m_value; }

    static int volumeOf(const Json &decoder);

private:
    void step(int delta);
    void sendVolume(int volume);
    void markTouched();

    QPointer<Device> m_device;
    UnitAccess m_decoder;
    QSlider *m_slider;
    QToolButton *m_down;
    QToolButton *m_up;
    QLabel *m_value;
    bool m_touched = false;
};

} // namespace kelzo::kv752
