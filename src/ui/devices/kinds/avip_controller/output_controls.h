#pragma once

// The controls of one decoder in an AV-over-IP controller's output dialog:
// the source encoder's audio input, the decoder's output volume, and for
// either unit the LED (flash or solid) and a reboot after asking. Each acts
// at once; a unit whose number is unknown sends nothing.
#include "core/devices/kinds/avip_controller/avip_controller.h"
#include "ui/devices/kinds/avip_controller/level_slider.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo::avip {

// A flat 28-pixel icon button of the output controls, tinted when `colour` is valid.
QToolButton *controlIconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent,
                               const QColor &colour = QColor());
// A caption over a card, with room under them, in `column`; the card is returned.
QFrame *captionedCard(QVBoxLayout *column, const QString &caption, QWidget *parent);

// The decoder the controls work on, as the device shows it now.
using DecoderAccess = std::function<Decoder()>;

class UnitIdentifyTools : public QFrame
{
    Q_OBJECT
public:
    // Without a unit it shows nothing.
    UnitIdentifyTools(AvipController &controller, std::optional<Unit> unit, bool isEncoder, QWidget *parent = nullptr);

    QToolButton *identifyButton() const { return m_identify; }
    QToolButton *solidButton() const { return m_solid; }
    QToolButton *rebootButton() const { return m_reboot; }
    // Asks, then reboots the unit when the user confirms.
    QCoro::Task<void> confirmReboot();

private:
    QString unitWord() const;
    void sendLed(bool on);

    AvipController &m_controller;
    std::optional<Unit> m_unit;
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
    // Without an encoder it shows nothing.
    EncAudioSourceControls(AvipController &controller, std::optional<Encoder> encoder, QWidget *parent = nullptr);

    QPushButton *hdmiButton() const { return m_hdmi; }
    QPushButton *analogButton() const { return m_analog; }

private:
    void choose(AudioInput input);
    void showSource();

    AvipController &m_controller;
    std::optional<Encoder> m_encoder;
    QPushButton *m_hdmi = nullptr;
    QPushButton *m_analog = nullptr;
};

// "Output Settings": volume down, a slider 0 to 100 in steps of 10, volume up.
class OutputVolumeControls : public QWidget
{
    Q_OBJECT
public:
    OutputVolumeControls(AvipController &controller, DecoderAccess decoder, QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *upButton() const { return m_up; }
    QLabel *valueLabel() const { return m_value; }

    // Full volume before the decoder reported one.
    static int volumeOf(const Decoder &decoder) { return decoder.volume.value_or(100); }

private:
    void step(int delta);
    void sendVolume(int volume);

    AvipController &m_controller;
    DecoderAccess m_decoder;
    // The volume shown and last sent.
    int m_volume = 100;
    LevelSlider *m_slider;
    QToolButton *m_down;
    QToolButton *m_up;
    QLabel *m_value;
};

} // namespace kelzo::avip
